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

} // namespace frame::paths
