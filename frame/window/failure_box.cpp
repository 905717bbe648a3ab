#include "frame/window/failure_box.h"

#include "frame/window/accessibility.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace frame {

namespace {

// A text longer than this shows in the area of the details rather than beside the icon.
constexpr int textLines = 12;
constexpr int textCharacters = 1200;
// Only so many lines are measured for the area's width: a converter may write thousands.
constexpr int measuredLines = 500;

// The size the area asks for: its lines, up to half the screen's height and two thirds of its
// width; then it scrolls.
QSize areaSize(const QPlainTextEdit& area, const QString& details, const QSize& screen) {
    const QFontMetrics metrics(area.font());
    const QStringList lines = details.split(QLatin1Char('\n'));
    int widest = 0;
    for (qsizetype k = 0; k < std::min<qsizetype>(lines.size(), measuredLines); ++k) {
        widest = std::max(widest, metrics.horizontalAdvance(lines[k]));
    }
    const int chrome = 2 * area.frameWidth() +
                       2 * static_cast<int>(area.document()->documentMargin()) +
                       area.verticalScrollBar()->sizeHint().width();
    const int width = std::clamp(widest + chrome, 320, std::max(320, screen.width() * 2 / 3));
    const int height = std::clamp(static_cast<int>(lines.size()) * metrics.lineSpacing() + chrome,
                                  3 * metrics.lineSpacing(), std::max(100, screen.height() / 2));
    return {width, height};
}

} // namespace

FailureBox::FailureBox(QWidget* parent, const QString& title, const QString& text,
                       const QString& details)
    : QDialog(parent) {
    installAccessibleRoles();
    setWindowTitle(title);
    QString summary = text;
    QString more = details;
    if (text.count(QLatin1Char('\n')) >= textLines || text.size() > textCharacters) {
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        summary =
            lineEnd < 0 ? text.left(textCharacters) + QStringLiteral("…") : text.left(lineEnd);
        const QString rest = lineEnd < 0 ? text : text.mid(lineEnd + 1);
        more = details.isEmpty() ? rest : rest + QLatin1Char('\n') + details;
    }
    const QScreen* screen = parent != nullptr && parent->screen() != nullptr
                                ? parent->screen()
                                : QGuiApplication::primaryScreen();
    const QSize available =
        screen != nullptr ? screen->availableGeometry().size() : QSize(800, 600);

    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()
                        ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this)
                        .pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    auto* label = new QLabel(summary, this);
    label->setObjectName(QStringLiteral("summary"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMaximumWidth(available.width() * 2 / 3);
    // A wrapped label would take a narrow column: it gets the width of its longest line, up to
    // a third of the screen.
    int widest = 0;
    for (const QString& line : summary.split(QLatin1Char('\n'))) {
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    }
    label->setMinimumWidth(std::min(widest, available.width() / 3));

    auto* texts = new QVBoxLayout;
    texts->addWidget(label);
    if (!more.isEmpty()) {
        details_ = new QPlainTextEdit(this);
        details_->setObjectName(QStringLiteral("details"));
        details_->setAccessibleName(QStringLiteral("Détails"));
        details_->setReadOnly(true);
        details_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        details_->setLineWrapMode(QPlainTextEdit::NoWrap);
        details_->setPlainText(more);
        details_->setFixedSize(areaSize(*details_, more, available));
        texts->addWidget(details_);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ok->setFocus(Qt::OtherFocusReason);
}

void FailureBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace frame
