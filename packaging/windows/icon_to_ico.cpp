// Writes a program's icon as a Windows icon file holding the sizes Explorer, the Start menu and
// the title bar ask for, from 16 to 256 pixels: a size that one of the XPM pictures is drawn
// for takes that picture as it is, the others the SVG drawing rendered at that size. The largest
// is stored as PNG, the others as 32-bit bitmaps with their mask, which every reader of icons
// takes.
//   icon_to_ico TARGET.ico DRAWING.svg [PICTURE.xpm...]
#include "icon_render.h"

#include <QBuffer>
#include <QByteArray>
#include <QSaveFile>
#include <QtEndian>
#include <array>
#include <cstdio>
#include <vector>

namespace {

constexpr std::array sizes{16, 20, 24, 32, 40, 48, 64, 256};
constexpr int pngFrom = 256;

void put16(QByteArray& out, int value) {
    const auto le = qToLittleEndian(static_cast<quint16>(value));
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void put32(QByteArray& out, qint64 value) {
    const auto le = qToLittleEndian(static_cast<quint32>(value));
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

// An icon's bitmap: its header (twice the height, for the mask), the colours bottom-up in
// B, G, R, A order, then the mask, one bit a pixel set where the pixel is fully transparent,
// each row padded to four bytes.
QByteArray bitmap(const QImage& source) {
    const QImage picture = source.convertToFormat(QImage::Format_ARGB32);
    const int side = picture.width();
    const int maskRow = (side + 31) / 32 * 4;
    QByteArray out;
    put32(out, 40);
    put32(out, side);
    put32(out, side * 2);
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, qint64(side) * side * 4 + qint64(maskRow) * side);
    for (int i = 0; i < 4; ++i) {
        put32(out, 0);
    }
    for (int y = side - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < side; ++x) {
            put32(out, row[x]);
        }
    }
    for (int y = side - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QByteArray bits(maskRow, '\0');
        for (int x = 0; x < side; ++x) {
            if (qAlpha(row[x]) == 0) {
                bits[x / 8] = static_cast<char>(bits[x / 8] | (0x80 >> (x % 8)));
            }
        }
        out.append(bits);
    }
    return out;
}

QByteArray png(const QImage& picture) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "Utilisation : icon_to_ico CIBLE.ico DESSIN.svg [IMAGE.xpm...]\n");
        return 2;
    }
    std::vector<QImage> drawn;
    for (int i = 3; i < argc; ++i) {
        drawn.push_back(renderIcon(QString::fromLocal8Bit(argv[i]), 0));
        if (drawn.back().isNull() || drawn.back().width() != drawn.back().height()) {
            std::fprintf(stderr, "%s : pas une icône carrée\n", argv[i]);
            return 1;
        }
    }
    std::vector<QByteArray> images;
    for (const int size : sizes) {
        QImage picture;
        for (const QImage& candidate : drawn) {
            if (candidate.width() == size) {
                picture = candidate;
            }
        }
        if (picture.isNull()) {
            picture = renderIcon(QString::fromLocal8Bit(argv[2]), size);
        }
        if (picture.isNull()) {
            std::fprintf(stderr, "%s : pas d'icône de %d pixels\n", argv[2], size);
            return 1;
        }
        images.push_back(size >= pngFrom ? png(picture) : bitmap(picture));
    }

    // The header, one directory entry per image, then the images.
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<int>(images.size()));
    qint64 offset = 6 + 16 * static_cast<qint64>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int side = sizes[i] >= 256 ? 0 : sizes[i];
        out.append(static_cast<char>(side));
        out.append(static_cast<char>(side));
        out.append('\0');
        out.append('\0');
        put16(out, 1);
        put16(out, 32);
        put32(out, images[i].size());
        put32(out, offset);
        offset += images[i].size();
    }
    for (const QByteArray& image : images) {
        out.append(image);
    }
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "%s : écriture impossible\n", argv[1]);
        return 1;
    }
    return 0;
}
