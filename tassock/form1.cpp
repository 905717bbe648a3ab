#include "tassock/form1.h"

#include "frame/files/file_operations.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "frame/files/text_file.h"
#include "frame/text.h"
#include "tassock/missing_outputs.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <optional>

namespace {

const QString nextCaption = QStringLiteral("&Suivant");
const QString openCaption = QStringLiteral("&Ouvrir");
const QString tempFolder = QStringLiteral("c:\\windows\\temp");

frame::FontSpec sansSerifBold(double points) {
    return {QStringLiteral("MS Sans Serif"), points, true};
}

// The first count characters of a text. A character beyond sixteen bits takes two QChars and
// is never cut in half: half of one would name a file that the report could never find.
QString firstCharacters(const QString& text, int count) {
    qsizetype end = 0;
    for (int n = 0; n < count && end < text.size(); ++n) {
        const bool pair =
            text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

// Paths as a user reads them, in a message.
QStringList readableNames(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths) {
        names.append(frame::paths::readableName(path));
    }
    return names;
}

} // namespace

Form1::Form1(frame::Platform& platform)
    : frame::Form(platform), CommonDialog1(platform, this), outputNames(tempFolder) {
    setWindowTitle(QStringLiteral("Conversion de fichiers Gif complexes en fichiers simples"));
    setClientArea({0, 0, 8415, 870});
    setBackColour(0x80FF80);
    setWindowFont(sansSerifBold(8.25));
    setIcon({":/tassock/icons/tassock-32.xpm"});

    Command1 = add<QPushButton>(this, "Command1", {120, 120, 1332, 612},
                                {.back = 0x00FF00, .font = sansSerifBold(13.5)});
    Command1->setText(openCaption);
    Command2 = add<QPushButton>(this, "Command2", {1560, 120, 1332, 612},
                                {.back = 0xFF0000, .font = sansSerifBold(13.5)});
    Command2->setText(QStringLiteral("&Quitter"));
    // The label comes first so that the check box, which covers its lower part, lies above it.
    Label1 = add<QLabel>(this, "Label1", {3000, 120, 1452, 612},
                         {.back = 0x00FF00, .font = sansSerifBold(8.25)});
    Label1->setText(QStringLiteral("Dossier complet"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Check1 = add<QCheckBox>(this, "Check1", {3120, 360, 1212, 252},
                            {.back = 0xFFFF00, .fore = 0xFF0000, .font = sansSerifBold(9.75)});
    Check1->setText(QStringLiteral("   Oui"));
    Text3 = add<frame::TextBox>(this, "Text3", {4560, 120, 1572, 612},
                                {.back = 0xFFFF80, .font = sansSerifBold(13.5)},
                                frame::TextLines::Single);
    Text1 = add<frame::TextBox>(this, "Text1", {6240, 120, 2052, 612},
                                {.back = 0x00FFFF, .fore = 0xC00000, .font = sansSerifBold(18)},
                                frame::TextLines::Single);
    Text1->setText(QStringLiteral("   Terminé"));
    setFocusOrder({Text1, Command1, Command2, Label1, Check1, Text3});

    // What a screen reader says of the boxes and the check box, and of the end of the work.
    Text1->setAccessibleName(QStringLiteral("État"));
    Text3->setAccessibleName(QStringLiteral("Fichier"));
    Label1->setBuddy(Check1);
    announceChanges(Text1);

    onClick(Command1, [this] { Command1_Click(); });
    onClick(Command2, [this] { quit(); });
    setOpenButton(Command1, CommonDialog1);
}

void Form1::load() {
    // Two runs would number their outputs alike, and each would overwrite the other's results
    // and report: a second Tassock says so and ends without touching anything.
    try {
        runLock.emplace(tempFolder + QStringLiteral("\\Tassock.lock"),
                        QStringLiteral("Tassock est déjà ouvert. Un seul Tassock peut travailler à "
                                       "la fois : fermez l'autre fenêtre, puis recommencez."));
    } catch (const frame::Failure& refusal) {
        // A name on the way that is no folder is named as the user set it (XDG_DATA_HOME).
        const QString problem = frame::paths::driveProblem();
        platform().showError(this, problem.isEmpty() ? refusal.description() : problem);
        quit();
        return;
    }
    centre();
    Text1->hide();
    Text3->hide();
    ctr = 1;
    ctli = 0;
}

// One file, or the next file of a folder batch. The caption of Command1 says whether a batch
// is running.
void Form1::Command1_Click() {
    Text1->hide();
    Text3->hide();
    if (Command1->text() != nextCaption) {
        CommonDialog1.setFilter(QStringLiteral("Fichiers Gif|*.gif"));
        // A cancel converts nothing; the dialog keeps the name chosen last for its next showing.
        if (!CommonDialog1.showOpen()) {
            return;
        }
        source = CommonDialog1.fileName();
        // c:\windows\temp is read again for the names of this press, or of this batch.
        outputNames.forgetFolder();
        const qsizetype separator = frame::lastSeparator(source, source.size());
        if (separator == 0) {
            return;
        }
        chemin = frame::leftPart(source, separator - 1);
        // A file given to the program is one file, whatever Check1 says.
        if (!Check1->isChecked() || CommonDialog1.answeredGivenFile()) {
            convert();
            return;
        }
        // The chosen file only names the folder: the batch begins with the listing's first name.
        fich = listing.first(chemin + QStringLiteral("\\*.gif"));
        if (!listing.refused().isEmpty()) {
            for (const QString& name : listing.refused()) {
                refusedNames.append(chemin + QLatin1Char('\\') + name);
            }
            showFailure(listing.refusal());
        }
        if (fich.isEmpty()) {
            Text1->show();
            return;
        }
        Command1->setText(nextCaption);
    }
    source = chemin + QLatin1Char('\\') + fich;
    convert();
    // Each file is converted from its own name: a lower-cased one would open its case twin.
    fich = listing.next();
    if (fich.isEmpty()) {
        Text1->show();
        Command1->setText(openCaption);
    }
}

// Starts simplgif.exe on source, hidden and without waiting, towards a numbered output in
// c:\windows\temp, and records the conversion for the report at exit. A numbered name that a
// file this run did not make already has (an earlier run's output) gives way to a free one,
// "1chat (2).gif". A converter that cannot be started leaves the counter and the lists as they
// were.
void Form1::convert() {
    const qsizetype n = source.size() - 4;
    const qsizetype p = frame::lastSeparator(source, n);
    if (p == 0) {
        return;
    }
    const QString base = frame::mid(source, p + 1, n - p);
    const QString cible = outputNames.choose(QString::number(ctr) + firstCharacters(base, 6) +
                                             QStringLiteral(".gif"));
    Text3->setText(frame::paths::readableName(base));

    const frame::files::FileTime startTime = frame::files::fileClockNow();
    launch(QStringLiteral("simplgif.exe"), {source, cible}, frame::WindowMode::Hidden,
           frame::LastPath::AsWritten);
    outputNames.given(cible);

    ctr = ctr + 1;
    ctli = ctli + 1;
    sources.append(source);
    cibles.append(cible);
    startTimes.push_back(startTime);
    Text3->show();
    if (Command1->text() != nextCaption) {
        Text1->show();
    }
}

// The anomaly report: every conversion of the run whose output is not in c:\windows\temp, is
// there only from before the conversion started, or was replaced by a later conversion of the
// same name, has its source listed in GifGif.txt, then every file of a batch refused for its
// name; one beep for the lot. The list is deleted again when it names nothing. A run that did
// not get the lock did nothing and reports nothing.
void Form1::unload() {
    if (!runLock) {
        return;
    }
    ctr = 0;
    chemin = tempFolder;

    // Every output lies in c:\windows\temp; the folder is read before the list is made there.
    QStringList anomalies;
    for (const qsizetype k : tassock::missingOutputs(chemin, cibles, startTimes)) {
        anomalies.append(sources[k]);
    }
    anomalies.append(refusedNames);

    const QString reportPath = chemin + QStringLiteral("\\GifGif.txt");
    try {
        frame::files::TextFile report;
        report.openForWriting(reportPath);
        report.writeLine(QStringLiteral("Liste des fichiers non convertis (Anomalies)"));
        for (const QString& anomaly : anomalies) {
            report.writeLine(anomaly);
            if (ctr == 0) {
                ctr = 1;
                platform().beep();
            }
        }
        report.close();
    } catch (const frame::Failure& failure) {
        // The list cannot be written (a full disk): what it would have said is shown instead.
        if (anomalies.isEmpty()) {
            throw;
        }
        if (ctr == 0) {
            platform().beep();
        }
        platform().showError(
            this,
            QStringLiteral("%1\n\nLa liste n'a pas pu être écrite. Conversions dont le résultat "
                           "manque (%2) :")
                .arg(failure.description())
                .arg(anomalies.size()),
            readableNames(anomalies).join(QLatin1Char('\n')));
        return;
    }
    if (ctr == 0) {
        frame::files::deleteFile(reportPath);
    }
}
