#include "frame/files/paths.h"

#include "frame/files/native_name.h"

#include <cerrno>

// What the two systems' sides (posix/paths.cpp, windows/paths.cpp) share: the Windows form
// itself, which the programs speak on both.
namespace frame::paths {

bool hasDrive(const QString& text) {
    if (text.size() < 2 || text[1] != QLatin1Char(':')) {
        return false;
    }
    const QChar c = text[0];
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

QByteArray nativeName(const QString& windowsPath) {
    return encodeName(toNative(windowsPath));
}

QByteArray nativeNameNew(const QString& windowsPath) {
    return encodeName(toNativeNew(windowsPath));
}

namespace {

QString refusalText(const QStringList& nativePaths) {
    if (nativePaths.size() == 1) {
        return QStringLiteral("Le chemin « %1 » contient une barre oblique inverse (\\) et ne "
                              "peut pas s'écrire sous la forme Windows")
            .arg(nativePaths.constFirst());
    }
    return QStringLiteral("Les chemins « %1 » contiennent une barre oblique inverse (\\) et ne "
                          "peuvent pas s'écrire sous la forme Windows")
        .arg(nativePaths.join(QStringLiteral(" », « ")));
}

} // namespace

UnwritableName::UnwritableName(const QStringList& nativePaths)
    : Failure(EINVAL, refusalText(nativePaths)) {}

bool isWindowsPath(const QString& text) {
    // "c:" alone or "c:\..." names a drive; "c:x.gif" is a file name that holds a colon.
    const bool drive = hasDrive(text) && (text.size() == 2 || text[2] == QLatin1Char('\\'));
    return drive || (!text.isEmpty() && text[0] == QLatin1Char('\\'));
}

} // namespace frame::paths
