// skindemo: both windows' captions fit, the menu bar holds its item.

#include <gmock/gmock.h>

#include <filesystem>

#include "skin/SkinArt.h"
#include "skin/SkinFiles.h"
#include "skindemo/Unit1.h"
#include "skindemo/Unit2.h"
#include "tests/forms/FormFixture.h"

namespace qor::test {
namespace {

using testing::IsEmpty;

// Form1 loads its alpha picture from the current folder, as the demo does.
class SkinDemoFitTest : public testing::Test {
protected:
    void SetUp() override {
        skin::WriteSkin(prefix.Dir());
        previous = std::filesystem::current_path();
        std::filesystem::current_path(prefix.Dir());
    }
    void TearDown() override { std::filesystem::current_path(previous); }
    std::string SkinFolder() const { return skin::SkinFolder(prefix.Dir()); }
    TempPrefix prefix;
    std::filesystem::path previous;
};

TEST_F(SkinDemoFitTest, Form1CaptionsAndMenuFit) {
    TForm1 form(nullptr, SkinFolder());
    EXPECT_THAT(ShownClippedTexts(form, "skindemo-form1"), IsEmpty());
}

TEST_F(SkinDemoFitTest, Form2CaptionsFit) {
    TForm2 form(nullptr, SkinFolder());
    EXPECT_THAT(ShownClippedTexts(form, "skindemo-form2"), IsEmpty());
}

}  // namespace
}  // namespace qor::test
