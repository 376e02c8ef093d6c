#pragma once
// A program's form made headless for the caption check, with the skin of the
// demo and the packer front end drawn into a throw-away folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>

#include "platform/ui/Form.h"
#include "tests/forms/CaptionFit.h"
#include "tests/support/Pixels.h"
#include "tests/support/TempPrefix.h"

namespace qor::test {

// Shows the form, lets Qt lay it out, saves its picture when pictures are
// asked for (QOR_TEST_PICTURES) and returns the texts that do not fit.
inline std::vector<std::string> ShownClippedTexts(TForm& form, const std::string& pictureName) {
    form.Show();
    QApplication::processEvents();
    SaveTestPicture(form.Widget()->grab().toImage(), pictureName);
    return ClippedTexts(form);
}

}  // namespace qor::test
