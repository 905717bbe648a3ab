// Writes a program's icon as a PNG of the icon theme: an XPM drawn for its size as it is, or the
// SVG drawing rendered at the size asked.
//   icon_to_png SOURCE.xpm|SOURCE.svg SIZE TARGET.png
#include "icon_render.h"

#include <cstdio>

int main(int argc, char** argv) {
    const int size = argc == 4 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    if (size <= 0) {
        std::fprintf(stderr, "Utilisation : icon_to_png SOURCE.xpm|SOURCE.svg TAILLE CIBLE.png\n");
        return 2;
    }
    const QImage picture = renderIcon(QString::fromLocal8Bit(argv[1]), size);
    if (picture.isNull() || picture.size() != QSize(size, size)) {
        std::fprintf(stderr, "%s : pas d'icône de %d pixels\n", argv[1], size);
        return 1;
    }
    if (!picture.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "%s : écriture impossible\n", argv[3]);
        return 1;
    }
    return 0;
}
