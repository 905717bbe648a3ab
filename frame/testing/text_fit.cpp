#include "frame/testing/text_fit.h"

#include "frame/window/controls.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

namespace frame::testing {

namespace {

// A caption as it is drawn: the ampersand of an access key takes no room.
QString drawn(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

QString describe(const QWidget* widget, const QString& text, int needed, int room) {
    return QStringLiteral("%1: « %2 » needs %3 px, has %4")
        .arg(widget->objectName(), text)
        .arg(needed)
        .arg(room);
}

void checkButton(const QAbstractButton* button, QStringList& misfits) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button) != nullptr) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(button) != nullptr) {
        contents = QStyle::SE_RadioButtonContents;
    }
    const QRect room = button->style()->subElementRect(contents, &option, button);
    const QString caption = drawn(button->text());
    const QFontMetrics metrics(button->font());
    const int needed = metrics.horizontalAdvance(caption);
    if (needed > room.width()) {
        misfits << describe(button, caption, needed, room.width());
    }
    if (metrics.height() > button->height()) {
        misfits << describe(button, caption, metrics.height(), button->height()) +
                       QStringLiteral(" (height)");
    }
}

void checkLabel(const QLabel* label, QStringList& misfits) {
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                      -label->margin(), -label->margin());
    const QFontMetrics metrics(label->font());
    const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
    const QRect needed = metrics.boundingRect(room, flags | int(label->alignment()), label->text());
    if (needed.width() > room.width() || needed.height() > room.height()) {
        misfits
            << describe(label, label->text(), needed.width(), room.width()) +
                   QStringLiteral(" (%1 px high in %2)").arg(needed.height()).arg(room.height());
    }
}

void checkFrame(const QGroupBox* frame, QStringList& misfits) {
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    option.textAlignment = frame->alignment();
    const QRect caption = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, frame);
    const int needed = QFontMetrics(frame->font()).horizontalAdvance(drawn(frame->title()));
    const int room = frame->width() - caption.left();
    if (needed > room || caption.right() >= frame->width()) {
        misfits << describe(frame, frame->title(), needed, room);
    }
}

void checkTextBox(const TextBox* box, QStringList& misfits) {
    const int margin = static_cast<int>(box->document()->documentMargin());
    const QRect area = box->contentsRect();
    const int room = box->lineRoom();
    const QFontMetrics metrics(box->font());
    const QStringList lines = box->toPlainText().split(QLatin1Char('\n'));
    int count = 0;
    for (const QString& line : lines) {
        const int needed = metrics.horizontalAdvance(line);
        if (needed > room) {
            misfits << describe(box, line, needed, room);
        }
        ++count;
    }
    if (box->isMultiLine() && lines.size() > 1 && lines.last().isEmpty()) {
        --count; // the line end after the last line opens no line of text
    }
    const int high = count * metrics.lineSpacing();
    const int roomHigh = area.height() - 2 * margin;
    if (high > roomHigh) {
        misfits << describe(box, box->toPlainText(), high, roomHigh) +
                       QStringLiteral(" (height of %1 lines)").arg(count);
    }
}

} // namespace

QStringList textsThatDoNotFit(const QWidget* root) {
    QStringList misfits;
    for (const QWidget* widget : root->findChildren<const QWidget*>()) {
        if (widget->objectName().isEmpty()) {
            continue; // the parts of a control (a viewport, a scroll bar) are measured with it
        }
        if (const auto* box = qobject_cast<const TextBox*>(widget)) {
            checkTextBox(box, misfits);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            checkButton(button, misfits);
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (!label->text().isEmpty()) {
                checkLabel(label, misfits);
            }
        } else if (const auto* frame = qobject_cast<const QGroupBox*>(widget)) {
            checkFrame(frame, misfits);
        }
    }
    return misfits;
}

} // namespace frame::testing
