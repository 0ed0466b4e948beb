// GoogleTest with a QGuiApplication on the offscreen platform, as the programs
// that read and write images have.
#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    int qtArgc = 3;
    char program[] = "test_imageio";
    char option[] = "-platform";
    char platform[] = "offscreen";
    char* qtArgv[] = {program, option, platform, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    return RUN_ALL_TESTS();
}
