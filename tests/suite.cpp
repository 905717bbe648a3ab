#include "suite.h"

#include "fixtures.h"
#include "frame/files/native_name.h"
#include "frame/files/paths.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <algorithm>
#include <array>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace suite {

namespace {

std::filesystem::path fsPath(const QString& native) {
    return std::filesystem::path(QFile::encodeName(native).toStdString());
}

// Files that a command hidden in a name would create if a shell ever read it.
const QStringList markers{QStringLiteral("pwned-dollar"), QStringLiteral("pwned-backquote")};

// Each converter as built, and its file name in the program folder.
const std::pair<const char*, const char*> converters[] = {{GIF2BMP, GIF2BMP_NAME},
                                                          {SIMPLGIF, SIMPLGIF_NAME},
                                                          {GIF2JPG, GIF2JPG_NAME},
                                                          {JPG2GIF, JPG2GIF_NAME},
                                                          {GIF2WPG, GIF2WPG_NAME}};

} // namespace

void installConverters(const frame::testing::Sandbox& sandbox) {
    for (const auto& [built, name] : converters) {
        const QString target = sandbox.programFolderNative() + QLatin1Char('/') + name;
        EXPECT_TRUE(QFile::copy(QString::fromLocal8Bit(built), target)) << name;
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ExeOwner);
    }
}

QStringList converterNames() {
    QStringList names;
    for (const auto& converter : converters) {
        names << QString::fromUtf8(converter.second);
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

void writeGif(const QString& native, int width, int height) {
    converters_test::GifFixture gif{width, height, converters_test::spread_palette(16), {}};
    gif.frames.push_back(converters_test::patterned_frame(0, 0, width, height, 16));
    converters_test::write_gif(gif, fsPath(native));
}

void writeJpeg(const QString& native, int width, int height) {
    converters_test::write_jpeg(converters_test::smooth_picture(width, height), fsPath(native),
                                converters_test::JpegKind::baseline);
}

QByteArray contentOf(const QString& native) {
    QFile file;
    const int descriptor = ::open(frame::paths::encodeName(native).constData(), O_RDONLY);
    if (descriptor < 0) {
        return "<missing>";
    }
    return file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)
               ? file.readAll()
               : QByteArray("<missing>");
}

QSize pictureSize(const QString& native) {
    return QImage::fromData(contentOf(native)).size();
}

QString nativeEntry(const QString& folder, const QByteArray& name) {
    return folder + QLatin1Char('/') + frame::paths::decodeName(name);
}

QStringList entriesNamed(const QString& root, const QStringList& names) {
    QStringList found;
    QDirIterator entries(root,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        if (names.contains(entries.fileName())) {
            found << entries.filePath();
        }
    }
    return found;
}

QString windowsTemp() {
    return frame::paths::driveFolder('c') + QStringLiteral("/windows/temp");
}

void choose(frame::testing::FakePlatform& platform, const QWidget& form, const QString& native) {
    platform.answerDialog(frame::paths::toWindows(native));
    child<QAbstractButton>(form, "Command1")->click();
}

void runFolderBatch(frame::testing::FakePlatform& platform, const QWidget& form,
                    const QString& native) {
    child<QCheckBox>(form, "Check1")->setChecked(true);
    auto* open = child<QAbstractButton>(form, "Command1");
    choose(platform, form, native);
    for (int press = 0; press < 100 && open->text() == QLatin1String("&Suivant"); ++press) {
        open->click();
    }
    EXPECT_EQ(open->text(), "&Ouvrir");
}

const std::vector<HostileName>& hostileNames() {
    static const std::vector<HostileName> names{
        {"blanks", "  deux  blancs ", "  deux"},
        {"quotes", "l'été \"cité\"", "l'été "},
        {"shell separators and redirections", "a;b&c|d>e<f", "a;b&c|"},
        {"command substitution", "$(touch pwned-dollar)", "$(touc"},
        {"backquotes", "`touch pwned-backquote`", "`touch"},
        {"variables", "${HOME}$IFS", "${HOME"},
        {"star", "a*b", "a*b"},
        {"leading dash that reads as an option", "-q50", "-q50"},
        {"accents", "Éléphant çà et là", "Élépha"},
        {"non-Latin letters", "Ελληνικά кириллица 日本語 עברית", "Ελληνι"},
        {"letters beyond sixteen bits", "ab𐌲𐌹𐍆𐌰𐌱", "ab𐌲𐌹𐍆𐌰"},
        // 250 bytes with its extension, near the 255 a name may have.
        {"250 characters", QString(246, QLatin1Char('n')), "nnnnnn"},
    };
    return names;
}

void EndToEnd::SetUp() {
    installConverters(sandbox);
    platform.setProgramFolder(sandbox.programFolder());
    // Ravelin's wait moves the fake clock 10 ms a pause: let real time pass as well.
    platform.onPause = [] { QThread::msleep(1); };
    startFolder_ = QDir::currentPath();
}

void EndToEnd::TearDown() {
    if (startFolder_.isEmpty()) {
        return; // skipped
    }
    frame::testing::waitForConverters();
    EXPECT_EQ(entriesNamed(sandbox.root(), markers), QStringList()) << "a command has run";
    EXPECT_EQ(entriesNamed(startFolder_, markers), QStringList()) << "a command has run";
}

void HostileNames::SetUp() {
    EndToEnd::SetUp();
    pictures = sandbox.makeFolder(QStringLiteral("images"));
    garbage = sandbox.makeFolder(QStringLiteral("rebuts"));
}

void HostileNames::writeFiles(const QString& extension) const {
    const auto write = extension == QLatin1String(".gif") ? writeGif : writeJpeg;
    for (const HostileName& name : hostileNames()) {
        write(pictureOf(name, extension), pictureWidth, pictureHeight);
        QFile file(garbageOf(name, extension));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.what;
        file.write("ni GIF ni JPEG, juste du texte\n");
    }
    write(pictures + QStringLiteral("/aXb") + extension, pictureWidth, pictureHeight);
}

QString HostileNames::pictureOf(const HostileName& name, const QString& extension) const {
    return pictures + QLatin1Char('/') + name.stem + extension;
}

QString HostileNames::garbageOf(const HostileName& name, const QString& extension) const {
    return garbage + QLatin1Char('/') + name.stem + extension;
}

namespace {

// Walks a folder by the system's bytes (Qt's own listing leaves out names that are not UTF-8)
// and records each file as it is: a link by its target, never followed.
void record(const QByteArray& folder, const QString& relative, Snapshot& files) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), &::closedir);
    ASSERT_TRUE(dir) << folder.constData();
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        const QByteArray path = folder + '/' + name;
        const QString key = (relative.isEmpty() ? QString() : relative + QLatin1Char('/')) +
                            frame::paths::decodeName(name);
        struct stat info {};
        ASSERT_EQ(::lstat(path.constData(), &info), 0) << path.constData();
        if (S_ISDIR(info.st_mode)) {
            record(path, key, files);
            continue;
        }
        FileState& state = files[key];
        if (S_ISLNK(info.st_mode)) {
            std::array<char, 4096> target{};
            const ssize_t length = ::readlink(path.constData(), target.data(), target.size());
            state.bytes = "link to " + QByteArray(target.data(), std::max<ssize_t>(length, 0));
        } else {
            state.bytes = contentOf(frame::paths::decodeName(path));
        }
        state.modifiedNanoseconds =
            static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        state.mode = info.st_mode;
    }
}

} // namespace

Snapshot snapshot(const QString& root) {
    Snapshot files;
    record(frame::paths::encodeName(root), QString(), files);
    return files;
}

QStringList lostOrChanged(const Snapshot& before, const Snapshot& after,
                          const QStringList& mayChange) {
    QStringList faults;
    for (const auto& [path, state] : before) {
        if (mayChange.contains(path)) {
            continue;
        }
        const auto now = after.find(path);
        if (now == after.end()) {
            faults << path + QStringLiteral(": lost");
        } else if (now->second.bytes != state.bytes) {
            faults << path + QStringLiteral(": changed");
        } else if (now->second.modifiedNanoseconds != state.modifiedNanoseconds) {
            faults << path + QStringLiteral(": rewritten");
        } else if (now->second.mode != state.mode) {
            faults << path + QStringLiteral(": rights changed");
        }
    }
    return faults;
}

QString writeUsersFolder(const frame::testing::Sandbox& sandbox) {
    const QString folder = sandbox.makeFolder(QStringLiteral("Mes images"));
    sandbox.makeFolder(QStringLiteral("Mes images/sous-dossier"));
    writeGif(folder + QStringLiteral("/a.gif"), pictureWidth, pictureHeight);
    writeGif(folder + QStringLiteral("/B.GIF"), pictureWidth, pictureHeight);
    writeGif(folder + QStringLiteral("/photo.gif"), pictureWidth, pictureHeight);
    writeJpeg(folder + QStringLiteral("/photo.jpg"), 64, 48);
    writeGif(folder + QStringLiteral("/lecture-seule.gif"), pictureWidth, pictureHeight);
    writeJpeg(folder + QStringLiteral("/lecture-seule.jpg"), 64, 48);
    writeJpeg(folder + QStringLiteral("/vacances.jpeg"), 64, 48);
    writeGif(folder + QStringLiteral("/sous-dossier/c.gif"), pictureWidth, pictureHeight);
    sandbox.writeFile(QStringLiteral("Mes images/sous-dossier/c.jpg"), "un JPEG de l'utilisateur");
    sandbox.writeFile(QStringLiteral("Mes images/photo.wpg"), "un WPG de l'utilisateur");
    sandbox.writeFile(QStringLiteral("Mes images/abime.gif"), "GIF89a, coupé net");
    sandbox.writeFile(QStringLiteral("Mes images/notes.txt"), "liste de courses\r\n");
    sandbox.writeFile(QStringLiteral("Mes images/.cache"), "caché");
    for (const char* readOnly : {"/lecture-seule.gif", "/lecture-seule.jpg"}) {
        QFile::setPermissions(folder + QLatin1String(readOnly),
                              QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    }
    const QString temp = windowsTemp();
    QFile other(temp + QStringLiteral("/installation.gif"));
    EXPECT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("GIF d'un autre programme");
    QFile log(temp + QStringLiteral("/journal.txt"));
    EXPECT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("journal d'un autre programme\r\n");
    return folder;
}

void NothingLost::SetUp() {
    EndToEnd::SetUp();
    folder = writeUsersFolder(sandbox);
}

void NothingLost::takeSnapshot() {
    before_ = snapshot(sandbox.root());
    ASSERT_GT(before_.size(), 15u);
}

void NothingLost::expectNothingLost(const QStringList& mayChange) const {
    frame::testing::waitForConverters();
    EXPECT_EQ(lostOrChanged(before_, snapshot(sandbox.root()), mayChange), QStringList());
}

void writeTrickyFiles(const QString& folder) {
    const QByteArray native = frame::paths::encodeName(folder);
    // Case twins: each is a picture of its own size.
    writeGif(folder + QStringLiteral("/b.gif"), 12, 34);
    writeGif(folder + QStringLiteral("/chat.gif"), 21, 13);
    writeGif(folder + QStringLiteral("/CHAT.GIF"), 22, 14);
    // Names that are not UTF-8, and a decoy spelled with the replacement character.
    const std::pair<QByteArray, QSize> odd[] = {
        {"\xff.gif", {20, 40}}, {"\xe9t\xe9.gif", {30, 10}}, {"\xef\xbf\xbd.gif", {99, 98}}};
    for (const auto& [name, size] : odd) {
        writeGif(folder + QStringLiteral("/plain.gif"), size.width(), size.height());
        EXPECT_EQ(::rename((native + "/plain.gif").constData(), (native + '/' + name).constData()),
                  0);
    }
    // Links to a user's letter outside the folder, under the names of outputs and lists.
    const QString letter = QFileInfo(folder).path() + QStringLiteral("/lettre.txt");
    QFile file(letter);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("la lettre de l'utilisateur\r\n");
    file.close();
    const QStringList links{folder + QStringLiteral("/b.jpg"), folder + QStringLiteral("/b.wpg"),
                            windowsTemp() + QStringLiteral("/GifGif.txt"),
                            windowsTemp() + QStringLiteral("/1a.gif")};
    for (const QString& link : links) {
        EXPECT_TRUE(QFile::link(letter, link)) << link.toStdString();
    }
}

} // namespace suite
