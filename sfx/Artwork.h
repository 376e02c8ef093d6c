#pragma once
// The wizard's own pictures: button states, side, banner and icon pictures,
// the setup-type and maintenance icons and the tree's folder picture. Drawn
// with the canvas once a process, so the program carries no picture files; an
// install script may replace most of them.

#include "platform/gfx/Bitmap.h"

namespace qor::artwork {

enum class ButtonFace { Normal, Hover, Pressed, Disabled };

// A 200 x 30 rounded button; the corners are fuchsia, the key colour.
TBitmap NavigationButton(ButtonFace face);
TBitmap SidePicture();    // 164 x 314
TBitmap BannerPicture();  // 180 x 75
TBitmap IconPicture();    // 60 x 60
// Setup types: 0 normal, 1 minimal, 2 custom; 32 x 32.
TBitmap SetupTypeIcon(int type);
// Maintenance: 0 modify, 1 reinstall, 2 remove; 48 x 48.
TBitmap MaintenanceIcon(int action);
TBitmap FolderPicture();  // 16 x 16, fuchsia background

}  // namespace qor::artwork
