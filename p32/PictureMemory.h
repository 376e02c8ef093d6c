#pragma once
// Pixel buffers for big pictures. Touching a fresh buffer page by page can
// cost far more than the work done on it, and walking it through small pages
// slows every pass (measured on a virtual machine: 64 MiB took 750 ms to
// touch in 4 KiB pages, 15 ms in 2 MiB ones, and compositing ran 1.6 times
// faster). Pictures of 2 MiB and more are therefore put on huge pages.

#include <QImage>

namespace qor {

// A picture of width × height (both positive) in the given 32-bit format,
// contents undefined; null when it cannot be had.
QImage NewPicture(int width, int height, QImage::Format format);

}  // namespace qor
