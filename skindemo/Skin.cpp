/*
 * Loads the ten pictures of a scrollbar from the skin folder and hands each to its setter. A
 * missing file raises an exception midway, leaving the later pictures unset.
 */
#include "skindemo/Skin.h"

#include "controls/QorCustomScrollbar.h"
#include "skin/SkinFiles.h"

namespace qor {

void SkinScrollbar(TQorCustomScrollbar& bar, const std::string& skinFolder, int capHeight, int shaftHeight) {
    using namespace skin;
    auto picture = [&](const std::string& name) { return SkinPicture(skinFolder, name); };
    bar.SetUN(picture(ArrowFile(true, lkNormal)));
    bar.SetUO(picture(ArrowFile(true, lkHover)));
    bar.SetUP(picture(ArrowFile(true, lkPressed)));
    bar.SetDN(picture(ArrowFile(false, lkNormal)));
    bar.SetDO(picture(ArrowFile(false, lkHover)));
    bar.SetDP(picture(ArrowFile(false, lkPressed)));
    // Only sizes that WriteSkin produces can be loaded: caps of 2 or 5, shafts of 2 or 3.
    bar.SetGN(picture(ThumbFile(capHeight, lkNormal)));
    bar.SetGO(picture(ThumbFile(capHeight, lkHover)));
    bar.SetGP(picture(ThumbFile(capHeight, lkPressed)));
    bar.SetB(picture(ShaftFile(shaftHeight)));
}

}  // namespace qor
