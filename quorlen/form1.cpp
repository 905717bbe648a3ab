#include "quorlen/form1.h"

#include "frame/failure.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "frame/files/staged_file.h"
#include "frame/text.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <algorithm>

namespace {

frame::FontSpec serifBold(double points) {
    return {QStringLiteral("MS Serif"), points, true};
}

// How many files the converter could not convert: it writes one line for each, which begins with
// its name, and its lines end with "…" when there were more than the program kept. The other
// lines (the rest of a name that holds line breaks, a signal's report) name no file.
QString failureSummary(const QString& messages, const QString& converter) {
    const QStringList lines = messages.split(QLatin1Char('\n'));
    const bool cutShort = lines.size() > 1 && lines.last() == QStringLiteral("…");
    const QString lineStart = converter + QStringLiteral(" : ");
    const qsizetype count = std::count_if(lines.begin(), lines.end(), [&](const QString& line) {
        return line.startsWith(lineStart);
    });
    if (count == 0) {
        return QStringLiteral("Échec de la conversion.");
    }
    if (count == 1 && !cutShort) {
        return QStringLiteral("Échec de la conversion : 1 fichier non converti.");
    }
    return QStringLiteral("Échec de la conversion : %1%2 fichiers non convertis.")
        .arg(cutShort ? QStringLiteral("plus de ") : QString())
        .arg(count);
}

} // namespace

Form1::Form1(frame::Platform& platform) : frame::Form(platform), CommonDialog1(platform, this) {
    setWindowTitle(QStringLiteral(" Conversion Gif-Jpg et Jpg-Gif"));
    // The window keeps its stored place: it is not centred.
    setClientArea({2310, 1605, 4695, 2625});
    setBackColour(0x808000);
    setWindowFont(serifBold(8.25));
    setIcon({":/quorlen/icons/quorlen-32.xpm", ":/quorlen/icons/quorlen-16.xpm"});

    Command1 = add<QPushButton>(this, "Command1", {2760, 240, 1815, 495}, {.font = serifBold(12)});
    Command1->setText(QStringLiteral("Ouvrir"));
    Command2 = add<QPushButton>(this, "Command2", {2760, 840, 1815, 495}, {.font = serifBold(12)});
    Command2->setText(QStringLiteral("Quitter"));

    Frame1 = add<QGroupBox>(this, "Frame1", {120, 120, 2415, 2055},
                            {.back = 0xFF8000, .fore = 0x800000, .font = serifBold(12)});
    Frame1->setTitle(QStringLiteral("Options"));
    Option1 = add<QRadioButton>(Frame1, "Option1", {120, 360, 1335, 255},
                                {.back = 0xFFC080, .font = serifBold(8.25)});
    Option1->setText(QStringLiteral(" Gif to Jpeg"));
    Frame2 = add<QGroupBox>(Frame1, "Frame2", {120, 720, 2175, 615},
                            {.back = 0xFF8000, .font = serifBold(8.25)});
    Frame2->setTitle(QStringLiteral("Qualité (0 à 100)"));
    Slider1 = add<QSlider>(Frame2, "Slider1", {0, 240, 2175, 375}, {});
    Slider1->setOrientation(Qt::Horizontal);
    Slider1->setRange(0, 100);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(5);
    Slider1->setTickPosition(QSlider::TicksBelow);
    Slider1->setTickInterval(10);
    Option2 = add<QRadioButton>(Frame1, "Option2", {120, 1680, 1335, 255},
                                {.back = 0xFFFF80, .font = serifBold(8.25)});
    Option2->setText(QStringLiteral(" Jpeg to Gif"));

    // A group of its own: once on, nothing turns it off, a click on it included.
    Option3 = add<QRadioButton>(this, "Option3", {120, 2280, 1575, 255},
                                {.back = 0x00FF00, .font = serifBold(8.25)});
    Option3->setText(QStringLiteral(" Multifichier"));
    auto* groupe3 = new QButtonGroup(this);
    groupe3->addButton(Option3);

    Text1 = add<frame::TextBox>(this, "Text1", {2760, 1440, 1815, 1095},
                                {.back = 0x80FF80, .fore = 0x000080, .font = serifBold(8.25)},
                                frame::TextLines::Multiple);
    Text1->setText(QStringLiteral(" La qualité dépend du \r\n"
                                  " taux de  compression. \r\n"
                                  " Le  résultat  est  écrit \r\n"
                                  " dans    le    répertoire \r\n"
                                  " source.\r\n"));

    setFocusOrder({Command1, Command2, Option1, Option2, Option3, Slider1, Text1});
    Text1->setAccessibleName(QStringLiteral("Remarque"));

    onClick(Command1, [this] { Command1_Click(); });
    onClick(Command2, [this] { quit(); });
    setOpenButton(Command1, CommonDialog1);
}

void Form1::load() {
    const QString folder = workingFolder(QStringLiteral("quorlen"));
    chemin = folder + QLatin1Char('\\');
    copy.emplace(folder, QStringLiteral("quorlen"));
    chem = QString();
    Option1->setChecked(true);
    Option2->setChecked(false);
    Slider1->setValue(75);
}

// A given file chooses the conversion by its extension, as the user chooses the option before
// picking the file.
bool Form1::takesGivenFile(const QString& chosen) {
    if (chosen.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive)) {
        Option1->setChecked(true);
        return true;
    }
    // Every name a desktop gives a JPEG, as its package claims the type.
    for (const char* extension : {".jpg", ".jpeg", ".jpe", ".jfif"}) {
        if (chosen.endsWith(QLatin1String(extension), Qt::CaseInsensitive)) {
            Option2->setChecked(true);
            return true;
        }
    }
    platform().showError(this, QStringLiteral("« %1 » n'est ni un GIF (.gif) ni un JPEG (.jpg, "
                                              ".jpeg, .jpe, .jfif) : Quorlen ne le convertit pas.")
                                   .arg(frame::paths::readableName(chosen)));
    return false;
}

void Form1::Command1_Click() {
    converter_.reset();
    CommonDialog1.setFileName(QString());
    QString filtre;
    QString converterName;
    QString quality;
    if (Option1->isChecked()) {
        filtre = QStringLiteral("Gif|*.gif");
        converterName = QStringLiteral("Gif2Jpg.exe");
        quality = QStringLiteral("-q") + QString::number(Slider1->value());
    } else {
        filtre = QStringLiteral("Jpeg|*.jpg");
        converterName = QStringLiteral("Jpg2Gif.exe");
    }

    // From here on a failing operation is skipped without a word.
    frame::Continue onFailure;
    onFailure.run([&] { copy->remove(); });

    CommonDialog1.setFilter(filtre);
    // A choice whose folder cannot be made the current one counts as no choice: the converter
    // would otherwise look for the bare name in whatever folder was current before.
    QString chosen;
    onFailure.run([&] {
        try {
            CommonDialog1.showOpen();
        } catch (const frame::paths::UnwritableName& refusal) {
            // A name that cannot be handed on is refused aloud, then counts as no choice.
            showFailure(refusal);
            return;
        }
        chosen = CommonDialog1.fileName();
    });
    if (chosen.size() < 7) {
        return;
    }

    const qsizetype p = frame::lastSeparator(chosen, chosen.size());
    QString fileName = frame::mid(chosen, p + 1, chosen.size());
    chem = frame::leftPart(chosen, p);

    if (chem != chemin) {
        cible = chemin + fileName;
        // Never over a file already in the program folder (a converter, the program itself,
        // or the chosen file reached by another spelling of the folder): the converter works
        // on the chosen file in its own folder all the same.
        try {
            copy->make(chosen, cible);
        } catch (const frame::files::NotARegularFile& refusal) {
            // A FIFO or a device is never read: refused aloud, it counts as no choice.
            showFailure(refusal);
            return;
        } catch (const frame::Failure&) {
            // Skipped: the converter works on the chosen file in its own folder all the same.
        }
    }

    // A file given to the program is one file, also under « Multifichier ».
    if (Option3->isChecked() && !CommonDialog1.answeredGivenFile()) {
        fileName = QLatin1Char('*') + frame::rightPart(fileName, 4);
    }

    onFailure.run([&] {
        converter_ = launch(converterName, {quality, fileName}, frame::WindowMode::NormalWithFocus);
    });
    if (converter_) {
        // The window goes on working; a converter that fails says so when it ends.
        new frame::ConverterWatch(
            *converter_,
            [this, converterName](const frame::Converter& ended) {
                if (!ended.succeeded()) {
                    platform().showError(this, failureSummary(ended.messages(), converterName),
                                         ended.messages());
                }
            },
            this);
    }
}

void Form1::unload() {
    frame::Continue onFailure;
    onFailure.run([&] {
        if (copy) {
            copy->remove();
        }
    });
}
