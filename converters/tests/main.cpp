#include <QCoreApplication>
#include <gtest/gtest.h>

// Qt finds its picture readers (the tests' independent BMP, GIF and JPEG readers) through the
// application object.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
