// Runs the widget tests inside one QApplication: on the offscreen platform on Linux unless
// another is named, with the fonts of test_fonts.h; on Windows on the real platform (under
// Wine, a virtual display).
#include <QApplication>

#include <gtest/gtest.h>

#ifndef _WIN32
#include "test_fonts.h"
#endif

int main(int argc, char** argv) {
#ifndef _WIN32
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    kv::testsupport::useTestFontSet();
#endif
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
