#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRgb>
#include <QString>
#include <optional>

class QWidget;

namespace frame {

// A place in twips relative to the container's inner area.
struct Place {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

struct FontSpec {
    QString family;
    double points = 8.25;
    bool bold = false;
};

// How a control looks; what is not given is the platform's default or the container's font.
struct Look {
    std::optional<QRgb> back;
    std::optional<QRgb> fore;
    std::optional<FontSpec> font;
    bool visible = true;
};

QFont makeFont(const FontSpec& wanted);

// Gives a control the system's colours, then the back and fore colours given, on the roles that
// this kind of control paints with; nothing is inherited from its container.
void setColours(QWidget* widget, std::optional<QRgb> back, std::optional<QRgb> fore);

// Whether a text box holds one line or several.
enum class TextLines { Single, Multiple };

// A text box. Its text is the program's text: line ends are CR LF, as the programs write them.
// A one-line box passes Enter on to the window, so that the default button takes it.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    TextBox(QWidget* parent, TextLines lines);

    QString text() const;
    void setText(const QString& text);
    bool isMultiLine() const { return multiLine_; }
    // The width in pixels that a line of text has in sight, the caret after it included.
    int lineRoom() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool multiLine_;
};

// A picture box that sizes itself to its picture, with the default single border.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent);
    // Loads a picture file (Windows form); "" clears. Throws Failure when it cannot be read.
    void loadPicture(const QString& path);
};

// An image that stretches its picture to its own size; no border and no background of its own.
class Image : public QWidget {
    Q_OBJECT
public:
    explicit Image(QWidget* parent);
    // Loads a picture file (Windows form); "" clears. Throws Failure when it cannot be read.
    void loadPicture(const QString& path);
    const QPixmap& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

} // namespace frame
