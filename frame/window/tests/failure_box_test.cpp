#include "frame/window/failure_box.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using frame::FailureBox;

// The lines of a converter that failed on many files, as Quorlen shows them.
QString converterLines(int count, int width) {
    QStringList lines;
    for (int k = 0; k < count; ++k) {
        lines << QStringLiteral("Gif2Jpg.exe : « image %1.gif » : données LZW endommagées %2")
                     .arg(k)
                     .arg(QString(width, QLatin1Char('x')));
    }
    return lines.join(QLatin1Char('\n'));
}

QString summaryOf(const FailureBox& box) {
    return box.findChild<QLabel*>(QStringLiteral("summary"))->text();
}

// However many and however long the lines, the box lies within the screen, and its area holds
// them all, scrolling, selectable.
TEST(FailureBox, FitsTheScreenWhateverItHolds) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        QString text;
        QString details;
    } cases[] = {
        {"100 damaged GIFs", "Échec de la conversion : 100 fichiers non convertis.",
         converterLines(100, 10)},
        {"64 KiB of long lines", "Échec de la conversion : 300 fichiers non convertis.",
         converterLines(300, 400)},
        {"a long text alone", converterLines(200, 20), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FailureBox box(nullptr, "Quorlen", c.text, c.details);
        box.show();
        QApplication::processEvents();
        EXPECT_TRUE(screen.contains(box.frameGeometry()))
            << box.frameGeometry().width() << "x" << box.frameGeometry().height();
        QPlainTextEdit* area = box.detailsArea();
        ASSERT_NE(area, nullptr);
        EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
        EXPECT_TRUE(area->isReadOnly());
        EXPECT_TRUE(area->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
        EXPECT_TRUE(area->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        const QString all = c.details.isEmpty() ? c.text : c.details;
        EXPECT_TRUE(all.endsWith(area->toPlainText()));
        EXPECT_TRUE(all.startsWith(summaryOf(box)) || summaryOf(box) == c.text);
    }
}

TEST(FailureBox, AShortMessageHasNoArea) {
    FailureBox box(nullptr, "Morvath", "Impossible de copier « a.gif » : accès refusé", QString());
    EXPECT_EQ(box.detailsArea(), nullptr);
    EXPECT_EQ(summaryOf(box), "Impossible de copier « a.gif » : accès refusé");
}

// Enter and Escape close the box, with the focus on its button or in its area.
TEST(FailureBox, EnterAndEscapeCloseIt) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        for (const bool inArea : {false, true}) {
            SCOPED_TRACE(testing::Message() << key << (inArea ? " in the area" : " on OK"));
            FailureBox box(nullptr, "Quorlen", "Échec", converterLines(50, 10));
            box.show();
            QApplication::setActiveWindow(&box);
            if (inArea) {
                box.detailsArea()->setFocus();
            }
            QApplication::processEvents();
            QTest::keyClick(QApplication::focusWidget(), key);
            EXPECT_FALSE(box.isVisible());
            EXPECT_EQ(box.result(), key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted);
        }
    }
}

} // namespace
