/*
 * Allocates 32-bit images: QImage provides the memory below 2 MiB, and from there on it comes from
 * an aligned buffer that the image releases through std::free.
 */
#include "p32/PictureMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace qor {

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kPixelSize = 4;
}  // namespace

QImage NewPicture(int width, int height, QImage::Format format) {
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * kPixelSize;
    if (bytes < kHugePage) return QImage(width, height, format);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc requires: 3 MiB
    // become 4.
    void* buffer = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
    if (!buffer) return {};
    madvise(buffer, bytes, MADV_HUGEPAGE);
    QImage picture(static_cast<uchar*>(buffer), width, height, qsizetype(kPixelSize) * width, format, std::free,
                   buffer);
    // A null image has not taken over the buffer, so it is freed here.
    if (picture.isNull()) std::free(buffer);
    return picture;
}

}  // namespace qor
