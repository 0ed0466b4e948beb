// GoogleTest with a QApplication on the offscreen platform (the dialog needs
// widgets).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    int qtArgc = 3;
    char program[] = "test_app_dialog";
    char option[] = "-platform";
    char platform[] = "offscreen";
    char* qtArgv[] = {program, option, platform, nullptr};
    QApplication app(qtArgc, qtArgv);
    return RUN_ALL_TESTS();
}
