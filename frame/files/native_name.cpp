#include "frame/files/native_name.h"

#include "oslib/name_characters.h"

#include <QStringDecoder>
#include <algorithm>
#include <string_view>

namespace frame::paths {

namespace {

// Whether a UTF-16 unit stands for a byte that was not part of valid UTF-8.
constexpr bool isEscapedByte(char16_t unit) {
    return unit >= oslib::escaped_byte_base + 0x80 && unit <= oslib::escaped_byte_base + 0xFF;
}

void appendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

QString decodeName(QByteArrayView bytes) {
    // Most names are valid UTF-8, which Qt's decoder reads fastest; a leading byte-order mark
    // stays part of the name.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString plain = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return plain;
    }
    QString name;
    name.reserve(bytes.size());
    const std::string_view text(bytes.data(), static_cast<std::size_t>(bytes.size()));
    for (std::size_t at = 0; at < text.size();) {
        for (const QChar unit : QChar::fromUcs4(oslib::next_name_character(text, at))) {
            name += unit;
        }
    }
    return name;
}

QByteArray encodeName(const QString& name) {
    const bool plain =
        std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.isSurrogate(); });
    if (plain) {
        return name.toUtf8();
    }
    QByteArray out;
    out.reserve(name.size());
    for (qsizetype at = 0; at < name.size(); ++at) {
        const char16_t unit = name[at].unicode();
        if (QChar::isHighSurrogate(unit) && at + 1 < name.size() &&
            QChar::isLowSurrogate(name[at + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, name[at + 1].unicode()));
            ++at;
        } else if (isEscapedByte(unit)) {
            out += static_cast<char>(unit - oslib::escaped_byte_base);
        } else if (QChar::isSurrogate(unit)) {
            // No decoded name holds any other lone surrogate.
            appendUtf8(out, QChar::ReplacementCharacter);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

QString readableName(const QString& name) {
    QString shown = name;
    for (QChar& c : shown) {
        const char16_t unit = c.unicode();
        if (isEscapedByte(unit)) {
            const auto byte = static_cast<char16_t>(unit - oslib::escaped_byte_base);
            c = byte >= 0xA0 ? QChar(byte) : QChar(QChar::ReplacementCharacter);
        }
    }
    return shown;
}

} // namespace frame::paths
