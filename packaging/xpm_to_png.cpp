// Writes an XPM picture as PNG, the format that every desktop reads from the icon theme.
//   xpm_to_png SOURCE.xpm TARGET.png
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Utilisation : xpm_to_png SOURCE.xpm CIBLE.png\n");
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]), "XPM");
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s : conversion en PNG impossible\n", argv[1]);
        return 1;
    }
    return 0;
}
