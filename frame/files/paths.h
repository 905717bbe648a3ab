#pragma once

#include "frame/failure.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string>

// The programs speak of paths in the Windows form: backslash separators, drive letters where
// the text says so. This is the one place where those texts become the machine's paths and back.
//
//   \home\anne\chat.gif      <->  /home/anne/chat.gif
//   c:\windows\temp\GifBmp    ->  <data home>/convimages/drive_c/windows/temp/GifBmp
//
// <data home> is $XDG_DATA_HOME, or $HOME/.local/share when it is unset. On Windows the
// Windows form is the native one: the mapping is the identity, the drives are the system's and
// the file system finds names without regard to case itself.
namespace frame::paths {

// Why no data home can be had (neither XDG_DATA_HOME nor HOME gives an absolute path), in one
// French line; empty when one can. Without it every path on a drive fails with that reason.
QString dataHomeProblem();

// Why c:\windows\temp cannot be had when a name on the way to it is no folder (XDG_DATA_HOME
// naming a file, say): one French text that names the variable the way comes from and the Linux
// path that is in the way; empty when nothing is. What else may keep it from being made (rights,
// a full disk) is said by the operation that fails.
QString driveProblem();

// The folder that stands for the drive with this letter (a-z, either case), native form.
QString driveFolder(QChar letter);

// A native folder and a name in it joined by one "/"; the name alone when the folder is empty.
QString joinNative(const QString& folder, const QString& name);

// The native path for a path in the Windows form. Rooted paths ("\...") and drive paths
// ("c:\...", "c:") are mapped; relative paths keep their names with "\" turned into "/".
// Existing files and folders are found without regard to letter case when the exact name is
// missing; names that do not exist are kept as written. Using drive c creates c:\windows\temp.
QString toNative(const QString& windowsPath);

// The native path for a file that is about to be created: its folders are found as toNative
// finds them, but its own name is kept exactly as written, so that a file whose name differs
// only in letter case is never taken for it (nor replaced by it).
QString toNativeNew(const QString& windowsPath);

// toNative and toNativeNew as the system's bytes (see native_name.h), ready for a system call.
QByteArray nativeName(const QString& windowsPath);
QByteArray nativeNameNew(const QString& windowsPath);

// The Windows form of a native absolute path: a path inside a drive folder becomes "c:\...",
// any other "\...". Throws UnwritableName when a name holds a backslash, which the Windows
// form cannot carry.
QString toWindows(const QString& nativePath);

// The refusal of native paths whose names hold a backslash: they cannot be written in the
// Windows form, and a path made from them would name other files.
class UnwritableName : public Failure {
public:
    explicit UnwritableName(const QStringList& nativePaths);
};

// The absolute native path of a name the system gave (a command line's argument, its bytes or on
// Windows UTF-8), made so from the current folder; "." and ".." are resolved by name.
QString absoluteNative(const std::string& name);

// Whether a text begins with a drive letter (a-z, either case) and a colon.
bool hasDrive(const QString& text);

// Whether an argument is a path in the Windows form (rooted or with a drive letter).
bool isWindowsPath(const QString& text);

// The folder where a program keeps its working files, in the Windows form without a trailing
// backslash: the program folder itself when this user may write there (a portable copy), else
// <data home>/convimages/<program>, made when missing. An installed suite lies in a folder that
// only root may write, so each user gets a folder of his own.
QString workingFolder(const QString& programFolder, const QString& program);

} // namespace frame::paths
