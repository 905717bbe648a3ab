#include "frame/dialog/common_dialog.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"
#include "frame/program.h"
#include "frame/testing/fake_platform.h"
#include "frame/testing/sandbox.h"
#include "frame/window/form.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using frame::testing::FakePlatform;
using frame::testing::Sandbox;

const frame::ProgramInfo program{"Ravelin", "Ravelin convertit."};

struct Result {
    frame::CommandLine line;
    std::string out;
    std::string err;
};

Result read(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "/usr/bin/ravelin");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Result result;
    result.line = frame::readCommandLine(program, static_cast<int>(arguments.size()),
                                         const_cast<char**>(arguments.data()));
    result.out = ::testing::internal::GetCapturedStdout();
    result.err = ::testing::internal::GetCapturedStderr();
    return result;
}

TEST(CommandLine, OneFileIsMadeAbsoluteByItsBytes) {
    const Sandbox sandbox; // the current folder
    const QString here = QDir::currentPath();
    struct Case {
        std::vector<const char*> arguments;
        QString file;
    };
    const Case cases[] = {
        {{}, QString()},
        {{""}, QString()},
        {{"chat.gif"}, here + "/chat.gif"},
        {{"./images/../chat.gif", ""}, here + "/chat.gif"},
        {{"/tmp/a b.gif"}, "/tmp/a b.gif"},
        {{"--", "-x.gif"}, here + "/-x.gif"},
        {{"-"}, here + "/-"},
        {{"\xff\xe9.gif"},
         frame::paths::decodeName(QDir::currentPath().toUtf8() + "/\xff\xe9.gif")},
    };
    for (const Case& c : cases) {
        const Result result = read(c.arguments);
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_FALSE(result.line.exitStatus);
        EXPECT_EQ(result.line.file.value_or(QString()), c.file);
        EXPECT_EQ(result.out + result.err, "");
    }
    // The bytes that are not UTF-8 come back unchanged.
    EXPECT_EQ(frame::paths::encodeName(*read({"\xff\xe9.gif"}).line.file),
              here.toUtf8() + "/\xff\xe9.gif");
}

TEST(CommandLine, HelpVersionAndUsageErrors) {
    struct Case {
        std::vector<const char*> arguments;
        int status;
        const char* out; // start of standard output
        const char* err; // the whole of standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "Utilisation : ravelin [FICHIER]\n\nRavelin convertit.\n", ""},
        {{"a.gif", "--help", "b.gif"}, 0, "Utilisation : ravelin", ""},
        {{"--version"}, 0, "Ravelin 1.", ""},
        {{"-x"}, 2, "", "ravelin : option inconnue « -x » (ravelin --help pour l'aide)\n"},
        {{"a.gif", "--display=:0"},
         2,
         "",
         "ravelin : option inconnue « --display=:0 » (ravelin --help pour l'aide)\n"},
        {{"a.gif", "b.gif"},
         2,
         "",
         "ravelin : un seul fichier à la fois, et non 2 (ravelin --help pour l'aide)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const Result result = read(c.arguments);
        EXPECT_EQ(result.line.exitStatus, c.status);
        EXPECT_FALSE(result.line.file);
        EXPECT_EQ(result.out.substr(0, std::strlen(c.out)), c.out);
        EXPECT_EQ(result.out.empty(), *c.out == '\0');
        EXPECT_EQ(result.err, c.err);
    }
}

// A window whose Open button asks the dialog for a file, as the programs' do.
class OpeningForm : public frame::Form {
public:
    explicit OpeningForm(frame::Platform& platform)
        : frame::Form(platform), dialog(platform, this) {
        setClientArea({1000, 1000, 3000, 1500});
        open = add<QPushButton>(this, "Command1", {120, 120, 1000, 350}, {});
        open->setText("&Ouvrir");
        onClick(open, [this] {
            onOpen();
            if (open->text() == "&Ouvrir" && dialog.showOpen()) {
                opened << dialog.fileName();
                givenAnswers << dialog.answeredGivenFile();
            }
        });
        setOpenButton(open, dialog);
    }

    frame::CommonDialog dialog;
    QPushButton* open;
    std::function<void()> onOpen = [] {};
    std::function<bool(const QString&)> takes = [](const QString&) { return true; };
    QStringList opened;
    QList<bool> givenAnswers;

protected:
    bool takesGivenFile(const QString& chosen) override { return takes(chosen); }
};

class GivenFile : public ::testing::Test {
protected:
    void SetUp() override { form.start(); }

    // As a file manager drops: the drag enters the window, then drops there.
    void drop(const QList<QUrl>& urls, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
        ASSERT_TRUE(takesDrag(urls, actions));
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(10, 10), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &event);
        EXPECT_TRUE(event.isAccepted());
        EXPECT_EQ(event.dropAction(), Qt::CopyAction);
        QCoreApplication::processEvents();
    }
    bool takesDrag(const QList<QUrl>& urls, Qt::DropActions actions) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent event(QPoint(10, 10), actions, &data, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        QCoreApplication::sendEvent(&form, &event);
        return event.isAccepted();
    }

    Sandbox sandbox;
    FakePlatform platform;
    OpeningForm form{platform};
};

TEST_F(GivenFile, OpensAsIfChosenInTheDialogWithoutShowingIt) {
    const QString native = sandbox.writeFile("mes images/chat.gif", "GIF");
    form.openGivenFile(native);
    EXPECT_EQ(form.opened, QStringList{frame::paths::toWindows(native)});
    EXPECT_EQ(form.givenAnswers, QList<bool>{true});
    EXPECT_TRUE(platform.dialogShowings().empty());
    EXPECT_EQ(QDir::currentPath(), sandbox.root() + "/mes images");
    EXPECT_TRUE(platform.errors().isEmpty());

    // The next press shows the dialog again, on the file given last.
    platform.cancelDialog();
    form.open->click();
    ASSERT_EQ(platform.dialogShowings().size(), 1u);
    EXPECT_EQ(platform.dialogShowings()[0].fileName, frame::paths::toWindows(native));
}

TEST_F(GivenFile, ADriveFileIsNamedAsTheDialogNamesIt) {
    const QString native = frame::paths::driveFolder('c') + "/images/chat.gif";
    QDir().mkpath(frame::paths::driveFolder('c') + "/images");
    frame::testing::writeNativeFile(native, "GIF");
    form.openGivenFile(native);
    EXPECT_EQ(form.opened, QStringList{"C:\\images\\chat.gif"});
}

TEST_F(GivenFile, ANameThatIsNotUtf8KeepsItsBytes) {
    sandbox.makeFolder("images");
    const QString native =
        frame::paths::decodeName(sandbox.root().toUtf8() + "/images/\xff\xe9.gif");
    frame::testing::writeNativeFile(native, "GIF");
    drop({QUrl::fromEncoded("file://" + QUrl::toPercentEncoding(sandbox.root(), "/") +
                            "/images/%FF%E9.gif")});
    ASSERT_EQ(form.opened.size(), 1);
    EXPECT_EQ(frame::paths::nativeName(form.opened[0]),
              sandbox.root().toUtf8() + "/images/\xff\xe9.gif");
    ::unlink(frame::paths::encodeName(native).constData());
}

// What the dialog could not have given is refused aloud, and the button is not pressed.
TEST_F(GivenFile, FilesTheDialogCouldNotGiveAreRefused) {
    sandbox.makeFolder("un dossier");
    sandbox.writeFile("a\\b.gif", "GIF");
    const QString fifo = sandbox.root() + "/tube.gif";
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    struct Case {
        QString native;
        const char* says;
    };
    const Case cases[] = {
        {sandbox.root() + "/absent.gif", "fichier ou dossier introuvable"},
        {sandbox.root() + "/un dossier", "n'est pas un fichier ordinaire"},
        {fifo, "n'est pas un fichier ordinaire"},
        {sandbox.root() + "/a\\b.gif", "barre oblique inverse"},
    };
    int presses = 0;
    form.onOpen = [&] { ++presses; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.native.toStdString());
        form.openGivenFile(c.native);
        ASSERT_FALSE(platform.errors().isEmpty());
        EXPECT_TRUE(platform.errors().last().contains(c.says))
            << platform.errors().last().toStdString();
        EXPECT_TRUE(platform.errors().last().contains(QString(c.native).section('/', -1)));
    }
    EXPECT_EQ(platform.errors().size(), 4);
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(form.opened.isEmpty());
}

// A given file that the program refuses, or that its click does not ask for, is not kept for
// the next press of Open.
TEST_F(GivenFile, AnAnswerNotAskedForIsForgotten) {
    const QString native = sandbox.writeFile("chat.gif", "GIF");
    QString asked;
    form.takes = [&](const QString& chosen) {
        asked = chosen;
        return false;
    };
    form.openGivenFile(native);
    EXPECT_EQ(asked, frame::paths::toWindows(native));
    EXPECT_TRUE(form.opened.isEmpty());

    form.takes = [](const QString&) { return true; };
    bool batch = true;
    form.onOpen = [&] {
        if (batch) {
            form.open->setText("&Suivant"); // the click starts a batch and asks no dialog
        }
    };
    form.openGivenFile(native);
    batch = false;
    form.open->setText("&Ouvrir");
    platform.cancelDialog();
    form.open->click();
    EXPECT_EQ(platform.dialogShowings().size(), 1u);
    EXPECT_TRUE(form.opened.isEmpty());
}

TEST_F(GivenFile, RefusedWhileABatchRunsOrAClickIsHandled) {
    const QString native = sandbox.writeFile("chat.gif", "GIF");
    form.open->setText("&Suivant");
    form.openGivenFile(native);
    ASSERT_EQ(platform.errors().size(), 1);
    EXPECT_EQ(platform.errors()[0], "« " + native +
                                        " » n'est pas ouvert : un dossier est en cours "
                                        "de conversion, finissez-le avec « Suivant ».");
    form.open->setText("&Ouvrir");

    // A drop that arrives while the window waits within a click.
    form.onOpen = [&] { form.openGivenFile(native); };
    platform.cancelDialog();
    form.open->click();
    ASSERT_EQ(platform.errors().size(), 2);
    EXPECT_TRUE(platform.errors()[1].contains("le programme est occupé"));
    EXPECT_TRUE(form.opened.isEmpty());
}

TEST_F(GivenFile, OneDroppedFileIsOpenedSeveralNone) {
    const QString a = sandbox.writeFile("a.gif", "GIF");
    const QString b = sandbox.writeFile("b.gif", "GIF");
    drop({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    EXPECT_TRUE(form.opened.isEmpty());
    ASSERT_EQ(platform.errors().size(), 1);
    EXPECT_EQ(platform.errors()[0],
              "Un seul fichier à la fois : aucun des 2 fichiers déposés n'est ouvert.");

    drop({QUrl::fromLocalFile(b)});
    EXPECT_EQ(form.opened, QStringList{frame::paths::toWindows(b)});
    EXPECT_EQ(platform.errors().size(), 1);
}

// Only files of this computer are taken, and only as a copy: a drag that could only move the
// file is turned away, so that the file manager never removes it.
TEST_F(GivenFile, DragsTakenAreCopiesOfLocalFiles) {
    const QUrl file = QUrl::fromLocalFile(sandbox.writeFile("a.gif", "GIF"));
    EXPECT_TRUE(takesDrag({file}, Qt::CopyAction | Qt::MoveAction));
    EXPECT_TRUE(takesDrag({file, file}, Qt::CopyAction));
    EXPECT_FALSE(takesDrag({file}, Qt::MoveAction));
    EXPECT_FALSE(takesDrag({QUrl("https://example.org/a.gif")}, Qt::CopyAction));
    EXPECT_FALSE(takesDrag({}, Qt::CopyAction));
}

} // namespace
