#pragma once
// TBitmap: a pixel buffer of 0xAARRGGBB words (24-bit bitmaps keep alpha at
// 0xFF), the transparency settings the canvas honours when drawing it, and
// picture files: BMP of every depth and the other formats by extension.

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/Color.h"

namespace qor {

class TCanvas;
class TOutputFile;

enum TPixelFormat { pf24bit, pf32bit };
enum TTransparentMode { tmAuto, tmFixed };

class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height);
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    ~TBitmap();

    // A picture may be 0 pixels wide and some rows high, or the other way
    // round: it has no pixels, yet its size is written as it is.
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return Width() == 0 || Height() == 0; }
    // New pixels are white; those that stay keep their colour.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }

    TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat format);

    bool Transparent = false;
    TTransparentMode TransparentMode = tmAuto;
    // tmAuto: the colour of the bottom-left pixel; tmFixed: the one set.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);

    TCanvas& Canvas() { return *canvas_; }
    std::uint32_t* ScanLine(int y) { return reinterpret_cast<std::uint32_t*>(image_.scanLine(y)); }
    const std::uint32_t* ScanLine(int y) const {
        return reinterpret_cast<const std::uint32_t*>(image_.constScanLine(y));
    }
    TColor Pixel(int x, int y) const { return PixelToColor(ScanLine(y)[x]); }

    void Assign(const TBitmap& other) { *this = other; }
    bool SamePixels(const TBitmap& other) const;

    // Windows or host path. BMP files of 1, 4, 8, 16, 24 and 32 bits are read;
    // other formats by extension. Missing file: EFOpenError; bad contents or an
    // unknown extension: EInvalidGraphic.
    void LoadFromFile(const std::string& fileName);
    // Writes a BMP file: 24-bit, or 32-bit for a pf32bit bitmap. The file is
    // replaced whole or not at all (see TOutputFile for what is refused).
    void SaveToFile(const std::string& fileName) const;
    // The same into an output the caller commits.
    void SaveToFile(TOutputFile& out) const;

    // For the platform layer: the buffer itself.
    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }
    void SetImage(const QImage& image);

private:
    QImage image_;
    int width_ = 0;
    int height_ = 0;
    TPixelFormat pixelFormat_ = pf24bit;
    TColor transparentColor_ = clDefault;
    std::unique_ptr<TCanvas> canvas_;
};

}  // namespace qor
