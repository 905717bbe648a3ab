/*
 * Turns file name bytes into a QString and back, and makes a copy for display. Decoding tries Qt's
 * decoder first and, only on an error, rereads the name sequence by sequence, turning each byte
 * that fits none into a lone low surrogate. Encoding relies on that mark to restore the byte. The
 * display copy replaces the marks, so it can't be encoded back to the same bytes.
 */
#include "frame/native_name.h"

#include <QStringDecoder>
#include <algorithm>

namespace frame::paths {

namespace {

constexpr char16_t escapeBase = 0xDC00;

// Whether a UTF-16 unit stands for a byte that was not part of valid UTF-8.
constexpr bool isEscapedByte(char16_t unit) {
    // Bytes below 0x80 are always valid by themselves, so only 0x80 to 0xFF are ever escaped.
    return unit >= escapeBase + 0x80 && unit <= escapeBase + 0xFF;
}

// The code point of the valid UTF-8 sequence at bytes[at], and its length; length 0 when the
// bytes there are no valid sequence (overlong forms and surrogates are not valid).
struct Sequence {
    char32_t codePoint = 0;
    qsizetype length = 0;
};

Sequence readSequence(QByteArrayView bytes, qsizetype at) {
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[at + k]); };
    const unsigned char lead = byte(0);
    qsizetype length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, 0xF5 and above would pass U+10FFFF, and 0x80
    // to 0xBF only continue a sequence.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        return {};
    }
    // A sequence cut off by the end of the name is refused before its missing bytes are read.
    if (at + length > bytes.size()) {
        return {};
    }
    for (qsizetype k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) {
            return {};
        }
        codePoint = (codePoint << 6) | (byte(k) & 0x3F);
    }
    // Refusing surrogates keeps the round trip exact: ED B2 80 would give U+DC80, the same unit as
    // a lone byte 0x80. Overlong E0 80 80 gives 0, below smallest, and is refused too.
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {};
    }
    return {codePoint, length};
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
    // Qt's result has lost the bad bytes by now, so reading starts over from the first byte.
    QString name;
    name.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            name += QChar(lead);
            ++at;
            continue;
        }
        const Sequence sequence = readSequence(bytes, at);
        if (sequence.length == 0) {
            // Only one byte is consumed, so the next may still begin a valid sequence. Byte 0xE9
            // becomes U+DCE9.
            name += QChar(static_cast<char16_t>(escapeBase + lead));
            ++at;
            continue;
        }
        for (const QChar unit : QChar::fromUcs4(sequence.codePoint)) {
            name += unit;
        }
        at += sequence.length;
    }
    return name;
}

QByteArray encodeName(const QString& name) {
    const bool plain =
        std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.isSurrogate(); });
    // Without surrogates there is neither an escape nor a pair, and toUtf8 gives the exact bytes.
    if (plain) {
        return name.toUtf8();
    }
    QByteArray out;
    out.reserve(name.size());
    for (qsizetype at = 0; at < name.size(); ++at) {
        const char16_t unit = name[at].unicode();
        // Pairs must be tested before escapes: U+1F480 is D83D DC80, whose second half alone would
        // pass for byte 0x80.
        if (QChar::isHighSurrogate(unit) && at + 1 < name.size() &&
            QChar::isLowSurrogate(name[at + 1].unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, name[at + 1].unicode()));
            ++at;
        } else if (isEscapedByte(unit)) {
            out += static_cast<char>(unit - escapeBase);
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
            const char16_t byte = unit - escapeBase;
            // Bytes from 0xA0 show as their Latin-1 characters, so U+DCE9 shows as é; 0x80 to 0x9F
            // are control characters there and show as the replacement character.
            c = byte >= 0xA0 ? QChar(byte) : QChar(QChar::ReplacementCharacter);
        }
    }
    return shown;
}

} // namespace frame::paths
