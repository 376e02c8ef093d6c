// Test entry: Qt runs offscreen, and the whole process gets a throw-away
// prefix before any test starts, so nothing reaches the user's own.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "tests/support/TempPrefix.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The installer speaks the user's language; the tests expect its own
    // Russian texts unless a test asks for another language itself.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(variable);
    setenv("LANG", "C.UTF-8", 1);
    testing::InitGoogleTest(&argc, argv);
    qor::test::TempPrefix processPrefix;
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
