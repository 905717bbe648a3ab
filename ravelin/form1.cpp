#include "ravelin/form1.h"

#include "frame/failure.h"
#include "frame/files/file_operations.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "frame/files/staged_file.h"
#include "frame/files/text_file.h"
#include "frame/text.h"
#include "frame/window/busy_pointer.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <cerrno>

namespace {

const QString outputFolder = QStringLiteral("c:\\windows\\temp\\GifBmp");
const QString errorList = QStringLiteral("c:\\windows\\temp\\GifBmp\\GifBmp.txt");
const QString converterName = QStringLiteral("Gif2bmp.exe");
const QString nextCaption = QStringLiteral("&Suivant");
const QString openCaption = QStringLiteral("&Ouvrir");

const frame::FontSpec sansSerif{QStringLiteral("MS Sans Serif"), 8.25, false};
const frame::FontSpec serifBold{QStringLiteral("MS Serif"), 12, true};

// The wait polls the output at this interval, letting the window repaint in between.
constexpr int pollMilliseconds = 10;
constexpr double waitSeconds = 30;

} // namespace

Form1::Form1(frame::Platform& platform) : frame::Form(platform), CommonDialog1(platform, this) {
    setWindowTitle(QStringLiteral(" Conversion Gif-Bmp (Résultat en C:\\Windows\\Temp\\GifBmp)"));
    setClientArea({1800, 1665, 6855, 4320});
    setBackColour(0x8080FF);
    setWindowFont({QStringLiteral("MS Sans Serif"), 8.25, true});
    setIcon({":/ravelin/icons/ravelin-32.xpm", ":/ravelin/icons/ravelin-16.xpm"});

    // The preview lies on the window's surface, beneath every other control.
    Image1 = add<frame::Image>(this, "Image1", {120, 120, 5535, 3855}, {});
    Text6 = add<frame::TextBox>(this, "Text6", {120, 1320, 5415, 1335},
                                {.fore = 0xFF0000, .font = serifBold, .visible = false},
                                frame::TextLines::Multiple);
    Text6->setText(QStringLiteral("Impossible de créer le dossier\r\n"
                                  "C:\\Windows\\Temp\\GifBmp.\r\n"
                                  "Vérifiez s'il existe déjà ; si oui,\r\n"
                                  "renommez-le pour garder son contenu."));
    Text5 = add<frame::TextBox>(this, "Text5", {5760, 2160, 972, 372},
                                {.back = 0xFFFF00, .fore = 0xFF0000}, frame::TextLines::Single);
    Text5->setText(QStringLiteral("  Terminé"));
    Text4 = add<frame::TextBox>(this, "Text4", {5760, 2760, 972, 372},
                                {.back = 0xFFFFC0, .fore = 0x800080}, frame::TextLines::Single);
    // The check box lies on the lower part of the label: together they ask for the whole folder.
    Label1 = add<QLabel>(this, "Label1", {5760, 1080, 972, 852}, {.back = 0x00FFFF});
    Label1->setText(QStringLiteral("   Dossier       complet"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Check1 = add<QCheckBox>(this, "Check1", {5760, 1680, 732, 252},
                            {.back = 0xFFFF00, .fore = 0xFF0000});
    Check1->setText(QStringLiteral("  Oui"));
    Frame1 = add<QGroupBox>(this, "Frame1", {5760, 3240, 972, 972},
                            {.back = 0xC0FFFF, .visible = false});
    Frame1->setTitle(QStringLiteral("  Taille"));
    Text2 = add<frame::TextBox>(Frame1, "Text2", {0, 240, 972, 372},
                                {.back = 0xFFFFC0, .fore = 0x008000}, frame::TextLines::Single);
    Text3 = add<frame::TextBox>(Frame1, "Text3", {0, 600, 972, 372},
                                {.back = 0xFFFFC0, .fore = 0x008000}, frame::TextLines::Single);
    Picture1 = add<frame::PictureBox>(this, "Picture1", {120, 240, 372, 492},
                                      {.font = sansSerif, .visible = false});
    Text1 = add<frame::TextBox>(
        this, "Text1", {5760, 2160, 972, 492},
        {.back = 0xFFC0C0, .fore = 0xFF0000, .font = sansSerif, .visible = false},
        frame::TextLines::Multiple);
    Text1->setText(QStringLiteral("      Erreur \r\n conversion\r\n"));
    Command2 = add<QPushButton>(this, "Command2", {5760, 600, 1000, 350}, {.font = sansSerif});
    Command2->setText(QStringLiteral("&Quitter"));
    Command1 = add<QPushButton>(this, "Command1", {5760, 120, 1000, 350}, {.font = sansSerif});
    Command1->setText(openCaption);

    setFocusOrder({Command1, Command2, Text1, Picture1, Frame1, Text2, Text3, Label1, Check1, Text4,
                   Text5, Text6});

    // What a screen reader says of each control: the boxes by what they show, the check box by
    // the label above it, and the program's own news as it comes.
    Image1->setAccessibleName(QStringLiteral("Aperçu"));
    Text1->setAccessibleName(QStringLiteral("État de la conversion"));
    Text2->setAccessibleName(QStringLiteral("Largeur"));
    Text3->setAccessibleName(QStringLiteral("Hauteur"));
    Text4->setAccessibleName(QStringLiteral("Fichier"));
    Text5->setAccessibleName(QStringLiteral("État du dossier"));
    Text6->setAccessibleName(QStringLiteral("Dossier des résultats"));
    Label1->setBuddy(Check1);
    for (frame::TextBox* status : {Text1, Text5, Text6}) {
        announceChanges(status);
    }
    setDefaultButton(Command1);
    onClick(Command1, [this] { Command1_Click(); });
    onClick(Command2, [this] { quit(); });
    setOpenButton(Command1, CommonDialog1);
}

void Form1::load() {
    const frame::ScreenMetrics screen = platform().screen();
    ty = screen.twipsPerPixelY;
    tx = screen.twipsPerPixelX;
    const QString folder = workingFolder(QStringLiteral("ravelin"));
    source = folder + QStringLiteral("\\temp.gif");
    workingCopy.emplace(folder, QStringLiteral("ravelin"));
    Text6->hide();
    ct = 0;
    try {
        frame::files::makeFolder(outputFolder);
        madeFolder = frame::files::identify(outputFolder);
        aiger = 0;
        centre();
        frame::files::TextFile list;
        list.openForWriting(errorList);
        list.writeLine(QStringLiteral("Liste des fichiers ayant causé des erreurs de conversion"));
        list.close();
        madeList = frame::files::identify(errorList);
        Text4->hide();
        Text1->hide();
        Frame1->hide();
        Text5->hide();
    } catch (const frame::Failure& failure) {
        aiger = 1;
        ct = 1;
        if (!madeFolder && frame::files::isFolder(outputFolder)) {
            // The folder is there already: it may hold an earlier run's pictures, so this run
            // converts nothing and its first press of Open ends it. The notice names the folder
            // as the program does; its tooltip, as the system does.
            Text6->setToolTip(frame::paths::readableName(frame::paths::toNative(outputFolder)));
            Text6->show();
            return;
        }
        // Any other cause (c:\windows\temp a file or closed to this user, a full disk) is said
        // as the system gives it. A folder made whose list could not be written goes again, so
        // that the next start can make it.
        QString folderState;
        if (madeFolder) {
            frame::Continue onFailure;
            onFailure.run([this] { frame::files::removeFolderIfSame(outputFolder, *madeFolder); });
            folderState = onFailure.lastFailure() == 0
                              ? QStringLiteral("Le dossier C:\\Windows\\Temp\\GifBmp créé par ce "
                                               "programme a été retiré. ")
                              : QStringLiteral("Le dossier C:\\Windows\\Temp\\GifBmp n'a pas pu "
                                               "être retiré. ");
        }
        // A name on the way that is no folder is named as the user set it (XDG_DATA_HOME).
        const QString problem = frame::paths::driveProblem();
        platform().showError(
            this, QStringLiteral("%1\n\n%2Aucune conversion n'est possible dans "
                                 "cette session : Ouvrir ferme le programme.")
                      .arg(problem.isEmpty() ? failure.description() : problem, folderState));
    }
}

void Form1::unload() {
    try {
        if (workingCopy) {
            workingCopy->remove();
        }
    } catch (const frame::Failure&) {
        // The copy is gone already, or is no longer the one this run made: it stays.
    }
    // The list goes while it is the one this run made and nothing was listed.
    if (ct == 1 || !madeList) {
        return;
    }
    frame::files::deleteIfUnchanged(errorList, *madeList,
                                    QStringLiteral("la liste d'erreurs écrite par ce programme"));
    // So does the folder this run made, when it holds nothing either: the next run can make it
    // again. A folder holding a picture, or that is no longer this run's, stays.
    frame::Continue onFailure;
    onFailure.run([this] { frame::files::removeFolderIfSame(outputFolder, *madeFolder); });
}

// A run that refused to start takes no file: its window says why, and only a press of Open,
// once the user has read it, ends the run.
bool Form1::takesGivenFile(const QString& /*chosen*/) {
    return aiger == 0;
}

void Form1::Command1_Click() {
    if (aiger != 0) {
        quit();
        return;
    }
    lpstrgif.clear();
    if (Command1->text() == nextCaption) {
        nextFile();
        return;
    }
    Text5->hide();
    CommonDialog1.setFilter(QStringLiteral("Fichiers Gif|*.gif"));
    // A cancelled dialog converts nothing; its file name stays for the next showing.
    try {
        if (!CommonDialog1.showOpen()) {
            return;
        }
    } catch (const frame::paths::UnwritableName&) {
        throw; // a name that the Windows form cannot carry is refused aloud, as ever
    } catch (const frame::Failure&) {
        // The chosen file's folder cannot be entered (gone since it was chosen, or closed to
        // this user): the file cannot be converted, and is listed as such.
        lpstrgif = CommonDialog1.fileName();
        if (prepare()) {
            failureTail();
        }
        return;
    }
    // A file given to the program is one file, whatever Check1 says.
    if (Check1->isChecked() && !CommonDialog1.answeredGivenFile()) {
        startBatch();
        return;
    }
    lpstrgif = CommonDialog1.fileName();
    if (prepare()) {
        convert();
    }
}

void Form1::startBatch() {
    const QString chosen = CommonDialog1.fileName();
    l = chosen.size();
    i = frame::lastSeparator(chosen, l);
    if (i == 0) {
        return;
    }
    chemin = frame::leftPart(chosen, i - 1);
    fich = listing.first(chemin + QStringLiteral("\\*.gif"));
    // Files whose names hold a backslash cannot be handed to the converter: they are listed as
    // failed, and the user is told why.
    if (!listing.refused().isEmpty()) {
        for (const QString& name : listing.refused()) {
            lpstrgif = chemin + QLatin1Char('\\') + name;
            listError();
        }
        showFailure(listing.refusal());
    }
    if (fich.isEmpty()) {
        // Nothing to convert in this folder: the batch is over before it began.
        endBatch();
        return;
    }
    Command1->setText(nextCaption);
    nextFile();
}

void Form1::nextFile() {
    lpstrgif = chemin + QLatin1Char('\\') + fich;
    if (prepare()) {
        convert();
    }
    fich = listing.next();
    if (!fich.isEmpty()) {
        return;
    }
    endBatch();
}

void Form1::endBatch() {
    // "Terminé" stands where the error notice would, or below it when the notice is shown.
    frame::Place place = placeOf(Text5);
    place.top = Text1->isHidden() ? placeOf(Text1).top : placeOf(Frame1).top;
    place.left = placeOf(Text1).left;
    setPlace(Text5, place);
    Text5->show();
    Command1->setText(openCaption);
}

bool Form1::prepare() {
    if (lpstrgif.isEmpty()) {
        return false;
    }
    Text1->hide();
    Image1->loadPicture(QString());
    Image1->setAccessibleDescription(QString());
    Frame1->hide();
    Text4->hide();
    l = lpstrgif.size();
    i = frame::lastSeparator(lpstrgif, l);
    // A name needs at least the four characters of its extension to give its base name.
    if (i == 0 || l - i < 4) {
        listError();
        return false;
    }
    cible = outputFolder + QLatin1Char('\\') + frame::mid(lpstrgif, i + 1, l - 3 - i) +
            QStringLiteral("bmp");
    // A name whose bytes are not UTF-8 shows them as letters, not as marks.
    Text4->setText(frame::paths::readableName(frame::mid(lpstrgif, i + 1, l - 4 - i)));
    return true;
}

void Form1::convert() {
    if (lpstrgif.isEmpty()) {
        return;
    }
    try {
        makeWorkingCopy();
    } catch (const frame::files::NotARegularFile& refusal) {
        // A FIFO or a device is never read: it is listed, and the user told why.
        failureTail();
        showFailure(refusal);
        return;
    } catch (const frame::Failure& failure) {
        tellIfNoRoom(failure, toldNoRoom);
        failureTail();
        if (failure.number() == EEXIST || failure.number() == ESTALE) {
            // Another file holds the working copy's name: it is left in place, and said so.
            platform().showError(
                this, QStringLiteral("« %1 » n'est pas converti : le fichier de travail « %2 » "
                                     "n'a pas été créé par ce programme, il est laissé en "
                                     "place. S'il vous appartient, déplacez-le ou "
                                     "renommez-le, puis recommencez.\n\n%3")
                          .arg(lpstrgif, source, failure.description()));
        }
        return;
    }
    try {
        if (frame::files::fileLength(lpstrgif) != frame::files::fileLength(source)) {
            failureTail();
            return;
        }
        frame::files::TextFile output;
        output.openForWriting(cible);
        output.close();
        madeOutput = frame::files::identify(cible);
    } catch (const frame::Failure& failure) {
        // The GIF cannot be read, or the working copy or the output cannot be written.
        tellIfNoRoom(failure, toldNoRoom);
        failureTail();
        return;
    }

    frame::Continue onFailure;
    onFailure.run([this] {
        gif2bmp = launch(converterName, {source, cible}, frame::WindowMode::NormalWithFocus);
    });
    if (onFailure.lastFailure() != 0) {
        gif2bmp.reset();
        removeEmptyOutput();
        return;
    }
    onFailure.run([this] { waitForOutput(); });
    bool ready = false;
    onFailure.run([this, &ready] { ready = outputIsReady(); });
    gif2bmp.reset();
    if (!ready) {
        failureTail();
        return;
    }

    try {
        showPreview();
        madeOutput.reset();
    } catch (const frame::Failure&) {
        failureTail();
    }
}

// The working copy is a new file each time, never made over a file this run did not make: the
// previous copy goes first, as long as it is still the one this run made.
void Form1::makeWorkingCopy() {
    try {
        workingCopy->remove();
    } catch (const frame::Failure& failure) {
        if (failure.number() != ENOENT) {
            throw;
        }
    }
    workingCopy->make(lpstrgif, source);
}

// Waits until the output has grown larger than the working copy, the converter has ended, or
// 30 seconds have passed. The window repaints meanwhile, under the busy pointer; user input
// waits until the step ends.
void Form1::waitForOutput() {
    const frame::BusyPointer busy;
    const double deadline = platform().seconds() + waitSeconds;
    for (;;) {
        if (frame::files::fileLength(cible) > frame::files::fileLength(source)) {
            return;
        }
        if (gif2bmp->hasEnded() || platform().seconds() >= deadline) {
            return;
        }
        platform().pause(pollMilliseconds);
    }
}

// An output at least as long as the working copy is taken while the converter may still run.
// Once the converter has ended, any output that is not empty is its finished picture (the
// first frame of an animated GIF may well make a smaller BMP than the whole GIF).
bool Form1::outputIsReady() {
    const bool ended = gif2bmp->hasEnded();
    const std::int64_t length = frame::files::fileLength(cible);
    if (ended) {
        return length > 0;
    }
    return length >= frame::files::fileLength(source);
}

void Form1::showPreview() {
    Picture1->loadPicture(cible);
    const frame::Place holder = placeOf(Picture1);
    const frame::ScreenMetrics screen = platform().screen();
    frame::Place preview = placeOf(Image1);
    preview.left = 120;
    preview.top = 120;
    if (holder.height > holder.width) {
        preview.height = screen.heightTwips / 1.8;
        setPlace(Image1, preview);
        preview.height = placeOf(Image1).height;
        preview.width = holder.width * (preview.height / holder.height);
    } else {
        preview.width = screen.widthTwips / 1.8;
        setPlace(Image1, preview);
        preview.width = placeOf(Image1).width;
        preview.height = holder.height * (preview.width / holder.width);
    }
    setPlace(Image1, preview);
    Image1->loadPicture(cible);
    Image1->setAccessibleDescription(
        QStringLiteral("%1, %2 × %3 pixels")
            .arg(frame::paths::readableName(frame::mid(lpstrgif, i + 1, l - i)))
            .arg(Image1->picture().width())
            .arg(Image1->picture().height()));
    // The user hears that the file converted, and what it shows.
    announce(QStringLiteral("Aperçu : ") + Image1->accessibleDescription());
    Image1->show();
    Text2->setText(QStringLiteral("  L = ") + QString::number(static_cast<int>(holder.width / tx)));
    Text3->setText(QStringLiteral("  H= ") + QString::number(static_cast<int>(holder.height / ty)));
    Frame1->show();
    Text4->show();
}

void Form1::failureTail() {
    removeEmptyOutput();
    listError();
    Text4->show();
}

// The output made empty for a file that failed goes while it is still that empty file, so that
// it never passes for a result; one the converter has written (a picture that could not be
// shown, say) stays.
void Form1::removeEmptyOutput() {
    frame::Continue onFailure;
    onFailure.run([this] { frame::files::deleteMadeFile(cible, madeOutput); });
}

void Form1::listError() {
    Text1->show();
    // The list stays at exit from the first failure on, even when it cannot take its line.
    ct = 1;
    try {
        frame::files::TextFile list;
        list.openForAppending(errorList);
        list.writeLine(lpstrgif);
        list.close();
    } catch (const frame::Failure& failure) {
        if (!tellIfNoRoom(failure, listToldNoRoom)) {
            throw;
        }
    }
}

// A disk that is full (or a file size that the system limits) fails every file that follows
// alike: the user is told the reason once, and the files that fail are listed with the notice
// as any other. Gives whether the failure is of that kind.
bool Form1::tellIfNoRoom(const frame::Failure& failure, bool& told) {
    const int number = failure.number();
    if (number != ENOSPC && number != EDQUOT && number != EFBIG) {
        return false;
    }
    if (!told) {
        told = true;
        showFailure(failure);
    }
    return true;
}
