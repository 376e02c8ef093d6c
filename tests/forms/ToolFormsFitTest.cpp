// The single-window tools: p32tool, matrixcipher and picstrip. (kompa's form
// class has p32tool's name: it has a binary of its own.)

#include <gmock/gmock.h>

#include "matrixcipher/main.h"
#include "p32tool/main.h"
#include "picstrip/Unit1.h"
#include "tests/forms/FormFixture.h"

namespace qor::test {
namespace {

using testing::IsEmpty;

TEST(ToolFormsFit, P32ToolCaptionsAndMenuFit) {
    TMainForm form(nullptr);
    EXPECT_THAT(ShownClippedTexts(form, "p32tool"), IsEmpty());
}

TEST(ToolFormsFit, MatrixCipherCaptionsFit) {
    matrixcipher::TForm1 form(nullptr);
    EXPECT_THAT(ShownClippedTexts(form, "matrixcipher"), IsEmpty());
}

// Not shown: showing picstrip's window converts the files of the current folder.
TEST(ToolFormsFit, PicstripCaptionsFit) {
    picstrip::TForm1 form(nullptr);
    EXPECT_THAT(ClippedTexts(form), IsEmpty());
}

}  // namespace
}  // namespace qor::test
