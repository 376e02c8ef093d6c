// Entry of the tests without a window: the whole process gets a throw-away
// prefix before any test starts, so nothing reaches the user's own.

#include <gtest/gtest.h>

#include "tests/support/TempPrefix.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    qor::test::TempPrefix processPrefix;
    return RUN_ALL_TESTS();
}
