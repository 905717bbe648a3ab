#include "frame/window/form.h"

#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "frame/window/accessibility.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace frame {

Form::Form(Platform& platform) : platform_(platform) {
    installAccessibleRoles();
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void Form::start() {
    guarded([this] { load(); });
    if (unloaded_) {
        return;
    }
    show();
    for (QWidget* widget : focusOrder_) {
        if (widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus) {
            widget->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void Form::quit() {
    close();
}

void Form::closeEvent(QCloseEvent* event) {
    if (!unloaded_) {
        unloaded_ = true;
        guarded([this] { unload(); });
    }
    event->accept();
}

void Form::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && defaultButton_ != nullptr && defaultButton_->isVisible() &&
        defaultButton_->isEnabled()) {
        defaultButton_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

int Form::toPixels(double twips, int twipsPerPixel) const {
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

Place Form::placeOf(const QWidget* widget) const {
    const ScreenMetrics screen = platform_.screen();
    const QRect r = widget->geometry();
    return {static_cast<double>(r.x() * screen.twipsPerPixelX),
            static_cast<double>(r.y() * screen.twipsPerPixelY),
            static_cast<double>(r.width() * screen.twipsPerPixelX),
            static_cast<double>(r.height() * screen.twipsPerPixelY)};
}

void Form::setPlace(QWidget* widget, const Place& place) {
    const ScreenMetrics screen = platform_.screen();
    const QRect r(toPixels(place.left, screen.twipsPerPixelX),
                  toPixels(place.top, screen.twipsPerPixelY),
                  toPixels(place.width, screen.twipsPerPixelX),
                  toPixels(place.height, screen.twipsPerPixelY));
    if (widget == this) {
        setFixedSize(r.size());
    }
    widget->setGeometry(r);
}

double Form::outerWidth() const {
    const ScreenMetrics screen = platform_.screen();
    const bool framed = isVisible() && frameGeometry().size() != size();
    const int pixels = framed ? frameGeometry().width() : width() + screen.frameWidthPixels;
    return pixels * screen.twipsPerPixelX;
}

double Form::outerHeight() const {
    const ScreenMetrics screen = platform_.screen();
    const bool framed = isVisible() && frameGeometry().size() != size();
    const int pixels = framed ? frameGeometry().height() : height() + screen.frameHeightPixels;
    return pixels * screen.twipsPerPixelY;
}

void Form::centre() {
    const ScreenMetrics screen = platform_.screen();
    // Single precision, and no clamping: a window larger than the screen gets a negative place.
    const float top =
        (static_cast<float>(screen.heightTwips) - static_cast<float>(outerHeight())) / 2;
    const float left =
        (static_cast<float>(screen.widthTwips) - static_cast<float>(outerWidth())) / 2;
    move(toPixels(left, screen.twipsPerPixelX), toPixels(top, screen.twipsPerPixelY));
}

void Form::setClientArea(const Place& area) {
    setPlace(this, area);
}

void Form::setBackColour(QRgb colour) {
    setColours(this, colour, std::nullopt);
}

void Form::setWindowFont(const FontSpec& wanted) {
    setFont(makeFont(wanted));
}

void Form::setIcon(std::initializer_list<const char*> pictures) {
    QIcon icon;
    for (const char* picture : pictures) {
        // Naming the format keeps Qt from loading its image plugins to ask them about the file.
        QImageReader reader(QString::fromLatin1(picture), "xpm");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    setWindowIcon(icon);
}

void Form::setFocusOrder(std::initializer_list<QWidget*> order) {
    focusOrder_.assign(order);
    // Only controls that take the focus are chained: a frame in the chain would carry its
    // children along with it, and they would end up after whatever follows the frame.
    QWidget* previous = nullptr;
    for (QWidget* widget : focusOrder_) {
        if (widget->focusPolicy() == Qt::NoFocus) {
            continue;
        }
        if (previous != nullptr) {
            setTabOrder(previous, widget);
        }
        previous = widget;
    }
}

void Form::announceChanges(TextBox* box) {
    box->installEventFilter(this);
    // Text the user types is his own: only what the program writes is announced.
    connect(box, &QPlainTextEdit::textChanged, this, [this, box] {
        if (box->isVisible() && !box->hasFocus()) {
            announce(box->text());
        }
    });
}

void Form::announce(const QString& text) {
    if (announcer_ == nullptr) {
        announcer_ = new Announcer(this);
    }
    announcer_->say(text);
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && !event->spontaneous()) {
        if (auto* box = qobject_cast<TextBox*>(watched)) {
            announce(box->text());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form::setOpenButton(QAbstractButton* button, CommonDialog& dialog) {
    openButton_ = button;
    openDialog_ = &dialog;
    openCaption_ = button->text();
    setAcceptDrops(true);
}

void Form::openGivenFile(const QString& nativePath) {
    if (openButton_ == nullptr) {
        return;
    }
    const QString shown = paths::readableName(nativePath);
    if (stepsRunning_ > 0) {
        // A drop while the window waits on a converter or shows a box of its own.
        platform_.showError(this, QStringLiteral("« %1 » n'est pas ouvert : le programme est "
                                                 "occupé. Déposez-le de nouveau dans un instant.")
                                      .arg(shown));
        return;
    }
    if (openButton_->text() != openCaption_) {
        platform_.showError(this,
                            QStringLiteral("« %1 » n'est pas ouvert : un dossier est en cours "
                                           "de conversion, finissez-le avec « %2 ».")
                                .arg(shown, QString(openButton_->text()).remove('&')));
        return;
    }
    guarded([this, &nativePath] {
        openDialog_->giveFile(nativePath);
        if (takesGivenFile(openDialog_->givenFile())) {
            openButton_->click();
        }
        openDialog_->forgetGivenFile();
    });
}

// Files from a file manager. Taken as a copy, never a move: the file stays where it lies.
void Form::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> files = event->mimeData()->urls();
    const bool local =
        !files.isEmpty() && std::all_of(files.begin(), files.end(),
                                        [](const QUrl& file) { return file.isLocalFile(); });
    if (openButton_ != nullptr && local && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void Form::dropEvent(QDropEvent* event) {
    if (openButton_ == nullptr || !(event->possibleActions() & Qt::CopyAction)) {
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The drop ends before the file is opened, so that the program it came from goes on.
    const QList<QUrl> files = event->mimeData()->urls();
    QMetaObject::invokeMethod(
        this, [this, files] { openDropped(files); }, Qt::QueuedConnection);
}

void Form::openDropped(const QList<QUrl>& files) {
    if (files.size() != 1) {
        platform_.showError(this,
                            QStringLiteral("Un seul fichier à la fois : aucun des %1 fichiers "
                                           "déposés n'est ouvert.")
                                .arg(files.size()));
        return;
    }
    const QUrl& file = files.constFirst();
    if (!file.isLocalFile()) {
        platform_.showError(this, QStringLiteral("« %1 » n'est pas un fichier de cet ordinateur : "
                                                 "il n'est pas ouvert.")
                                      .arg(file.toDisplayString()));
        return;
    }
    // The path's own bytes, as the address carries them: a name that is not UTF-8 keeps them.
    openGivenFile(paths::decodeName(
        QByteArray::fromPercentEncoding(file.path(QUrl::FullyEncoded).toLatin1())));
}

void Form::setDefaultButton(QPushButton* button) {
    defaultButton_ = button;
    button->setDefault(true);
    // The button that Enter presses is drawn as the default one: a focused button takes the
    // mark (Qt moves it there and away again), and the default button has it back once the
    // focus is on a control that is not a button.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && now->window() == this) {
            defaultButton_->setDefault(now == defaultButton_ ||
                                       qobject_cast<QPushButton*>(now) == nullptr);
        }
    });
}

QString Form::workingFolder(const QString& program) {
    return paths::workingFolder(programFolder(), program);
}

Converter Form::launch(const QString& converter, const QStringList& arguments, WindowMode mode,
                       LastPath lastPath) {
    return launchConverter(programFolder(), converter, arguments, mode, lastPath);
}

void Form::dress(QWidget* widget, const char* name, const Place& place, const Look& look) {
    widget->setObjectName(QString::fromLatin1(name));
    // Enter presses the button that has the focus; elsewhere it goes on to the window, which
    // gives it to the default button.
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setAutoDefault(true);
    }
    if (look.font) {
        widget->setFont(makeFont(*look.font));
    }
    setColours(widget, look.back, look.fore);
    setPlace(widget, place);
    widget->setVisible(look.visible);
}

void Form::connectClick(QAbstractButton* button, std::function<void()> slot) {
    connect(button, &QAbstractButton::clicked, this, std::move(slot));
}

void Form::showUnhandled(const QString& description, int number) {
    QString text = description;
    if (number != 0) {
        text += QStringLiteral("\n(erreur %1)").arg(number);
    }
    platform_.showError(this, text);
}

} // namespace frame
