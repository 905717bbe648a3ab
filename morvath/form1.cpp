#include "morvath/form1.h"

#include "frame/failure.h"
#include "frame/files/native_name.h"
#include "frame/launch/converter_failure.h"
#include "frame/text.h"

#include <QPushButton>

namespace {

const frame::FontSpec serifBold{QStringLiteral("MS Serif"), 13.5, true};

} // namespace

Form1::Form1(frame::Platform& platform) : frame::Form(platform), CommonDialog1(platform, this) {
    setWindowTitle(QStringLiteral("Conversion Gif en Wpg noir et blanc"));
    setClientArea({1590, 1590, 5295, 1380});
    setBackColour(0x004040);
    setIcon({":/morvath/icons/morvath-32.xpm", ":/morvath/icons/morvath-16.xpm"});

    Command1 = add<QPushButton>(this, "Command1", {120, 120, 2415, 495}, {.font = serifBold});
    Command1->setText(QStringLiteral("Ouvrir"));
    Command2 = add<QPushButton>(this, "Command2", {2760, 120, 2415, 495}, {.font = serifBold});
    Command2->setText(QStringLiteral("Quitter"));
    Text1 = add<frame::TextBox>(this, "Text1", {120, 720, 5055, 495},
                                {.back = 0xC0FFC0, .fore = 0x000080, .font = serifBold},
                                frame::TextLines::Single);
    setFocusOrder({Command1, Command2, Text1});
    // The result comes on its own, late when the converter fails: a screen reader is told.
    Text1->setAccessibleName(QStringLiteral("Résultat"));
    announceChanges(Text1);

    onClick(Command1, [this] { Command1_Click(); });
    onClick(Command2, [this] { quit(); });
    setOpenButton(Command1, CommonDialog1);
}

void Form1::load() {
    centre();
}

void Form1::Command1_Click() {
    // Text1 speaks of this press only: an earlier converter no longer reports there.
    delete surveillance;
    // Without this reset, a cancelled dialog would leave the earlier choice in place and convert
    // it again.
    CommonDialog1.setFileName(QString());
    Text1->setText(QString());
    Text1->setToolTip(QString());
    CommonDialog1.setFilter(QStringLiteral("Gif |*.gif"));
    CommonDialog1.showOpen();
    const QString chosen = CommonDialog1.fileName();

    // The position counts from 1, and 0 means no separator, as with the empty name after a cancel.
    // For "C:\a.gif" it is 3, so the folder is "C:".
    const qsizetype separator = frame::lastSeparator(chosen, chosen.size());
    if (separator == 0) {
        Text1->setText(QStringLiteral("Conversion impossible"));
        return;
    }
    const QString sourceFolder = frame::leftPart(chosen, separator - 1);

    frame::Continue onFailure;
    std::optional<frame::Converter> gif2wpg;
    onFailure.run([&] {
        gif2wpg =
            launch(QStringLiteral("Gif2wpg.exe"), {chosen}, frame::WindowMode::NormalWithFocus);
    });
    // A failed launch leaves gif2wpg empty, so this return must come before it is dereferenced
    // below. A missing converter gives number 2.
    if (onFailure.lastFailure() != 0) {
        Text1->setText(QStringLiteral("Erreur N°: ") + QString::number(onFailure.lastFailure()));
        return;
    }
    Text1->setText(QStringLiteral("Résultat en ") + frame::paths::readableName(sourceFolder));

    // The converter has only started: the window goes on working, and a failure, when the
    // converter ends with one, replaces the promise of a result. The box shows the reason
    // first, where it is read; its tooltip, the whole line.
    surveillance = new frame::ConverterWatch(
        *gif2wpg,
        [this, chosen](const frame::Converter& ended) {
            // Runs after Command1_Click has returned, hence the captured copy of chosen. Success
            // leaves the folder shown.
            if (!ended.succeeded()) {
                const QString messages = ended.messages();
                Text1->setText(
                    frame::failureLine(*Text1, QStringLiteral("Échec : "), messages, chosen));
                Text1->setToolTip(
                    QStringLiteral("Échec de la conversion : ") +
                    QString(messages).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed());
            }
        },
        this);
}
