#include "frame/files/paths.h"

#include "frame/files/native_name.h"
#include "oslib/windows/wide_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <windows.h>

// The Windows side: the programs' form is the system's own, and so are its drives (c:\windows\temp
// is the system's folder) and its case-free lookup.
namespace frame::paths {

QString dataHomeProblem() {
    return {};
}

QString driveProblem() {
    return {};
}

QString driveFolder(QChar letter) {
    if (!hasDrive(QString(letter) + QLatin1Char(':'))) {
        throw Failure(EINVAL,
                      QStringLiteral("La lettre « %1 » ne désigne aucun lecteur").arg(letter));
    }
    return QString(letter) + QStringLiteral(":\\");
}

QString joinNative(const QString& folder, const QString& name) {
    if (folder.isEmpty()) {
        return name;
    }
    const bool separated = folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'));
    return separated ? folder + name : folder + QLatin1Char('\\') + name;
}

QString toNative(const QString& windowsPath) {
    return windowsPath;
}

QString toNativeNew(const QString& windowsPath) {
    return windowsPath;
}

QString toWindows(const QString& nativePath) {
    return QDir::toNativeSeparators(nativePath);
}

QString absoluteNative(const std::string& name) {
    return QDir::toNativeSeparators(
        QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(name))));
}

namespace {

// Whether this user may create files in the folder: a hidden file made there exclusively, and
// gone with its handle, answers it (the folder's read-only attribute does not).
bool mayWriteIn(const QString& folder) {
    const std::wstring probe = oslib::windows::wide_path(
        encodeName(joinNative(folder, QStringLiteral(".convimages-%1.essai")
                                          .arg(QCoreApplication::applicationPid())))
            .toStdString());
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

} // namespace

QString workingFolder(const QString& programFolder, const QString& program) {
    if (mayWriteIn(programFolder)) {
        return programFolder;
    }
    // The user's own local application data, %LOCALAPPDATA%\convimages\<program>.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/convimages/") + program;
    // A folder that cannot be made shows later, when the first file is written into it.
    QDir().mkpath(folder);
    return toWindows(folder);
}

} // namespace frame::paths
