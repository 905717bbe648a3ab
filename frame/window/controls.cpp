#include "frame/window/controls.h"

#include "frame/failure.h"
#include "frame/files/paths.h"
#include "oslib/regular_file.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <cerrno>

namespace frame {

QFont makeFont(const FontSpec& wanted) {
    QFont font(wanted.family);
    font.setPointSizeF(wanted.points);
    font.setBold(wanted.bold);
    return font;
}

namespace {

// The system's palette for this kind of control, with every role its own: a role the control
// holds is never taken from its container, so a container's colours stay on the container.
QPalette ownPalette(const QWidget* widget) {
    QPalette palette = QApplication::palette(widget);
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            palette.setBrush(g, r, palette.brush(g, r));
        }
    }
    return palette;
}

} // namespace

void setColours(QWidget* widget, std::optional<QRgb> back, std::optional<QRgb> fore) {
    QPalette palette = ownPalette(widget);
    const bool editor = qobject_cast<QPlainTextEdit*>(widget) != nullptr;
    const bool button = qobject_cast<QPushButton*>(widget) != nullptr;
    if (back) {
        palette.setColor(editor   ? QPalette::Base
                         : button ? QPalette::Button
                                  : QPalette::Window,
                         QColor(*back));
    }
    if (fore) {
        palette.setColor(editor   ? QPalette::Text
                         : button ? QPalette::ButtonText
                                  : QPalette::WindowText,
                         QColor(*fore));
    }
    widget->setPalette(palette);
    // Every other control fills its place, in its own colour or the system's; a button paints its
    // face and a text box its text area themselves.
    if (!editor && !button && qobject_cast<Image*>(widget) == nullptr) {
        widget->setBackgroundRole(QPalette::Window);
        widget->setAutoFillBackground(true);
    }
}

TextBox::TextBox(QWidget* parent, TextLines lines)
    : QPlainTextEdit(parent), multiLine_(lines == TextLines::Multiple) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // Narrow boxes keep their text in sight: the margin of a classic text box is one pixel.
    document()->setDocumentMargin(1);
    if (!multiLine_) {
        setLineWrapMode(QPlainTextEdit::NoWrap);
    }
}

QString TextBox::text() const {
    QString text = toPlainText();
    if (multiLine_) {
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    return text;
}

void TextBox::setText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(shown);
}

int TextBox::lineRoom() const {
    // Without scroll bars the text area is the box less its border, also before it is shown;
    // the caret stands after the last character and takes a pixel of its own.
    const int margin = static_cast<int>(document()->documentMargin());
    return contentsRect().width() - 2 * margin - 1;
}

void TextBox::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !multiLine_) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

namespace {

// Reads a picture file; throws Failure when it is missing or not a picture.
QPixmap readPicture(const QString& path) {
    // Opened by its own bytes: a name that is not valid UTF-8 is read all the same. A FIFO or a
    // device of that name is refused at once, never waited on.
    const oslib::RegularFile opened = oslib::open_regular_file(
        paths::nativeName(path).constData(), oslib::OpenFor::reading, oslib::AtLink::follow);
    if (opened.error != 0) {
        const int number = opened.error == oslib::not_regular ? EINVAL : opened.error;
        throw Failure::fromErrno(number, QStringLiteral("Impossible de charger l'image"), path);
    }
    QFile file;
    file.open(opened.descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    QImageReader reader(&file);
    const QImage image = reader.read();
    if (image.isNull()) {
        // Qt's own reason is English: the user reads a French one.
        throw Failure(EINVAL,
                      QStringLiteral("L'image « %1 » est illisible : ce n'est pas une image "
                                     "BMP complète")
                          .arg(path));
    }
    return QPixmap::fromImage(image);
}

} // namespace

PictureBox::PictureBox(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void PictureBox::loadPicture(const QString& path) {
    if (path.isEmpty()) {
        clear();
        return;
    }
    const QPixmap picture = readPicture(path);
    setPixmap(picture);
    const int border = 2 * frameWidth();
    resize(picture.width() + border, picture.height() + border);
}

Image::Image(QWidget* parent) : QWidget(parent) {}

void Image::loadPicture(const QString& path) {
    picture_ = path.isEmpty() ? QPixmap() : readPicture(path);
    update();
}

void Image::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) {
        return;
    }
    // An enlarged picture keeps its pixels square and sharp; a reduced one is smoothed.
    const bool reduced = width() < picture_.width() && height() < picture_.height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, reduced);
    painter.drawPixmap(rect(), picture_);
}

} // namespace frame
