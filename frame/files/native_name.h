#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File names are the system's bytes, which need not be valid UTF-8. This pair turns them into a
// QString and back without loss: each byte that does not belong to a valid UTF-8 sequence
// becomes a lone low surrogate U+DC80..U+DCFF, which turns back into that very byte. Every place
// where a native name becomes a QString, or a QString becomes a native name, goes through it.
namespace frame::paths {

QString decodeName(QByteArrayView bytes);
QByteArray encodeName(const QString& name);

// A decoded name as a user reads it: each byte kept as U+DC80..U+DCFF shows as its Latin-1
// letter (bytes 0xA0 to 0xFF, so "\xe9t\xe9.gif" reads "été.gif"), or as U+FFFD for the bytes
// that Latin-1 leaves to control codes (0x80 to 0x9F). For display only: it does not map back.
QString readableName(const QString& name);

} // namespace frame::paths
