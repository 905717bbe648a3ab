#include "icon_render.h"

#include <QPainter>
#include <QSvgRenderer>

QImage renderIcon(const QString& source, int size) {
    if (!source.endsWith(QStringLiteral(".svg"))) {
        return QImage(source, "XPM");
    }
    QSvgRenderer drawing(source);
    if (!drawing.isValid()) {
        return {};
    }
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawing.render(&painter);
    return picture;
}
