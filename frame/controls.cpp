#include "frame/controls.h"

#include "frame/failure.h"
#include "frame/paths.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QPixmap>
#include <QSlider>
#include <cerrno>

namespace frame {

QFont makeFont(const FontSpec& wanted) {
    QFont font(wanted.family);
    font.setPointSizeF(wanted.points);
    font.setBold(wanted.bold);
    return font;
}

void setColours(QWidget* widget, std::optional<QRgb> back, std::optional<QRgb> fore) {
    if (!back && !fore) {
        return;
    }
    QPalette palette = widget->palette();
    const bool editor = qobject_cast<QPlainTextEdit*>(widget) != nullptr;
    const bool button =
        qobject_cast<QAbstractButton*>(widget) != nullptr && widget->inherits("QPushButton");
    if (back) {
        const QColor colour(*back);
        if (editor) {
            palette.setColor(QPalette::Base, colour);
        } else if (button) {
            palette.setColor(QPalette::Button, colour);
        } else {
            // Check boxes and option buttons fill with the button colour unless told otherwise.
            palette.setColor(QPalette::Window, colour);
            widget->setBackgroundRole(QPalette::Window);
            widget->setAutoFillBackground(true);
        }
    }
    if (fore) {
        const QColor colour(*fore);
        palette.setColor(editor   ? QPalette::Text
                         : button ? QPalette::ButtonText
                                  : QPalette::WindowText,
                         colour);
    }
    widget->setPalette(palette);
}

TextBox::TextBox(QWidget* parent, bool multiLine) : QPlainTextEdit(parent), multiLine_(multiLine) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // Narrow boxes keep their text in sight: the margin of a classic text box is one pixel.
    document()->setDocumentMargin(1);
    if (!multiLine) {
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
    const QString native = paths::toNative(path);
    if (!QFileInfo::exists(native)) {
        throw Failure::fromErrno(ENOENT, QStringLiteral("Impossible de charger l'image"), path);
    }
    QImageReader reader(native);
    const QImage image = reader.read();
    if (image.isNull()) {
        throw Failure(
            EINVAL,
            QStringLiteral("L'image « %1 » est illisible : %2").arg(path, reader.errorString()));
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

Image::Image(QWidget* parent) : QLabel(parent) {
    setScaledContents(true);
}

void Image::loadPicture(const QString& path) {
    if (path.isEmpty()) {
        clear();
        return;
    }
    setPixmap(readPicture(path));
}

} // namespace frame
