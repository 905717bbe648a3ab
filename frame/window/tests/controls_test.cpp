#include "frame/files/paths.h"
#include "frame/testing/sandbox.h"
#include "frame/window/controls.h"

#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The four colours of a 2 x 2 picture, one a pixel.
const QRgb corners[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

QString twoByTwo(const frame::testing::Sandbox& sandbox) {
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, corners[0]);
    picture.setPixel(1, 0, corners[1]);
    picture.setPixel(0, 1, corners[2]);
    picture.setPixel(1, 1, corners[3]);
    const QString native = sandbox.root() + QStringLiteral("/sample.bmp");
    EXPECT_TRUE(picture.save(native, "BMP"));
    return frame::paths::toWindows(native);
}

TEST(Image, EnlargedPictureKeepsSquareSharpPixels) {
    frame::testing::Sandbox sandbox;
    frame::Image image(nullptr);
    image.resize(40, 30);
    image.loadPicture(twoByTwo(sandbox));
    const QImage shown = image.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            colours.insert(shown.pixel(x, y));
        }
    }
    EXPECT_EQ(colours, QSet<QRgb>(std::begin(corners), std::end(corners)));
    EXPECT_EQ(shown.pixel(19, 14), corners[0]);
    EXPECT_EQ(shown.pixel(20, 14), corners[1]);
    EXPECT_EQ(shown.pixel(19, 15), corners[2]);
    EXPECT_EQ(shown.pixel(20, 15), corners[3]);

    image.loadPicture(QString());
    EXPECT_TRUE(image.picture().isNull());
}

} // namespace
