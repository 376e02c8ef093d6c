/*
 * Keeps a picture as a QImage of 32-bit words, with its size and pixel format stored beside it and
 * a canvas that draws into the same image. The size is held apart because a QImage with a zero
 * side is null and reports 0 by 0. Methods here that replace the image attach the canvas again,
 * since its clip is computed from the image's size. Loading goes through Qt's reader and ends in
 * SetImage, while saving encodes the BMP bytes by hand and hands them to a TOutputFile.
 */
#include "platform/gfx/Bitmap.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/gfx/Canvas.h"
#include "platform/win/Exceptions.h"
#include "platform/win/OutputFile.h"
#include "platform/win/Paths.h"

namespace qor {

namespace {

// Both formats take 32 bits per pixel, which lets ScanLine treat a row as an array of words
// whatever the pixel format is.
QImage::Format FormatOf(TPixelFormat format) {
    return format == pf32bit ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

QImage WhiteImage(int width, int height, TPixelFormat format) {
    QImage image(std::max(0, width), std::max(0, height), FormatOf(format));
    image.fill(0xffffffffu);
    return image;
}

// A dot before the last slash belongs to a folder name, so "a.b\file" has no extension.
std::string LowerExtension(const std::string& fileName) {
    const auto dot = fileName.find_last_of('.');
    const auto slash = fileName.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = fileName.substr(dot + 1);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Lowest byte first: 54 in 4 bytes becomes 36 00 00 00 in hexadecimal.
void PutLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

// BITMAPFILEHEADER + BITMAPINFOHEADER, bottom-up rows padded to 4 bytes.
// The size is given apart: an image without pixels may still have rows.
std::string EncodeBmp(const QImage& image, int width, int height, int bitsPerPixel) {
    const int bytesPerPixel = bitsPerPixel / 8;
    // Rounds the row up to a multiple of 4: 5 pixels at 24 bits are 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const int stride = (width * bytesPerPixel + 3) & ~3;
    constexpr int kHeaderSize = 14 + 40;
    const std::uint32_t imageSize = std::uint32_t(stride) * height;
    std::string out;
    out.reserve(kHeaderSize + imageSize);
    out += "BM";
    PutLE(out, kHeaderSize + imageSize, 4);
    PutLE(out, 0, 4);
    PutLE(out, kHeaderSize, 4);
    PutLE(out, 40, 4);
    PutLE(out, std::uint32_t(width), 4);
    PutLE(out, std::uint32_t(height), 4);
    PutLE(out, 1, 2);
    PutLE(out, std::uint32_t(bitsPerPixel), 2);
    PutLE(out, 0, 4);  // BI_RGB
    PutLE(out, imageSize, 4);
    PutLE(out, 3780, 4);  // 96 dpi
    PutLE(out, 3780, 4);
    PutLE(out, 0, 4);
    PutLE(out, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        const std::size_t start = out.size();
        // A word 0xAARRGGBB written from its low end gives blue, green, red, the order BMP wants;
        // with 3 bytes the alpha is left off, with 4 it follows.
        for (int x = 0; x < width; ++x) PutLE(out, row[x], bytesPerPixel);
        out.append(stride - (out.size() - start), '\0');
    }
    return out;
}

// Bits per pixel from a BMP's info header, 0 when it cannot be read.
int BmpBitCount(const std::string& hostPath) {
    // The bit count lies at byte 28: 14 bytes of file header, then 14 into the info header. A file
    // shorter than 30 bytes gives 0.
    std::ifstream in(hostPath, std::ios::binary);
    unsigned char header[30] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return 0;
    return header[28] | (header[29] << 8);
}

}  // namespace

TBitmap::TBitmap() : canvas_(std::make_unique<TCanvas>(&image_)) {}

TBitmap::TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }

// The canvas is made anew because it must point at this object's image, not the other's; the other
// canvas's pen, brush and font are not carried over. QImage shares the pixels until one side
// writes to them.
TBitmap::TBitmap(const TBitmap& other)
    : Transparent(other.Transparent),
      TransparentMode(other.TransparentMode),
      image_(other.image_),
      width_(other.width_),
      height_(other.height_),
      pixelFormat_(other.pixelFormat_),
      transparentColor_(other.transparentColor_),
      canvas_(std::make_unique<TCanvas>(&image_)) {}

TBitmap& TBitmap::operator=(const TBitmap& other) {
    if (this == &other) return *this;
    Transparent = other.Transparent;
    TransparentMode = other.TransparentMode;
    image_ = other.image_;
    width_ = other.width_;
    height_ = other.height_;
    pixelFormat_ = other.pixelFormat_;
    transparentColor_ = other.transparentColor_;
    canvas_->Attach(&image_);
    return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
    if (width == Width() && height == Height()) return;
    QImage resized = WhiteImage(width, height, pixelFormat_);
    if (!image_.isNull() && !resized.isNull()) {
        QPainter painter(&resized);
        // Source mode overwrites the white instead of blending with it, so translucent pixels keep
        // their alpha. A smaller size crops at the right and bottom.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, image_);
    }
    image_ = resized;
    // A size without pixels is kept as asked; one whose pixels could not be
    // had is as empty as before.
    const bool noPixels = width <= 0 || height <= 0;
    // Asking for 0 x 5 stores 0 and 5, although the image is null; when a large image cannot be
    // allocated, both sides become 0.
    width_ = noPixels ? std::max(0, width) : image_.width();
    height_ = noPixels ? std::max(0, height) : image_.height();
    canvas_->Attach(&image_);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == pixelFormat_) return;
    pixelFormat_ = format;
    // Going to 24 bits sets the alpha of the pixels to 0xFF, and going back does not restore it.
    // The stored size is left alone, so a 0 x 5 picture keeps its rows.
    if (!image_.isNull()) image_ = image_.convertToFormat(FormatOf(format));
    canvas_->Attach(&image_);
}

TColor TBitmap::TransparentColor() const {
    if (TransparentMode == tmFixed) return transparentColor_;
    if (Empty()) return clDefault;
    return Pixel(0, Height() - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
    transparentColor_ = color;
    TransparentMode = tmFixed;
}

// Compares whole words, alpha included, but not the pixel formats themselves.
bool TBitmap::SamePixels(const TBitmap& other) const {
    if (Width() != other.Width() || Height() != other.Height()) return false;
    for (int y = 0; y < Height(); ++y)
        if (!std::equal(ScanLine(y), ScanLine(y) + Width(), other.ScanLine(y))) return false;
    return true;
}

void TBitmap::SetImage(const QImage& image) {
    pixelFormat_ = image.hasAlphaChannel() ? pf32bit : pf24bit;
    image_ = image.convertToFormat(FormatOf(pixelFormat_));
    width_ = image_.width();
    height_ = image_.height();
    canvas_->Attach(&image_);
}

void TBitmap::LoadFromFile(const std::string& fileName) {
    const std::string ext = LowerExtension(fileName);
    const QByteArray format = QByteArray::fromStdString(ext);
    // This test comes before the file is touched, so an unknown extension raises EInvalidGraphic
    // even when the file is missing.
    if (ext.empty() || !QImageReader::supportedImageFormats().contains(format))
        throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
    const std::string host = ToHostPath(fileName);
    // Opened only to tell a file that cannot be opened from one with bad contents, as the reader
    // returns a null image for both.
    std::ifstream probe(host, std::ios::binary);
    if (!probe) throw EFOpenError(fileName);
    QImageReader reader(QString::fromStdString(host), format);
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic(ext == "bmp" ? "Bitmap image is not valid" : "Invalid picture: " + fileName);
    SetImage(image);
    // Qt may deliver a 32-bit BMP as an image without alpha, for which SetImage picks pf24bit; the
    // file's own bit count decides here, so that saving writes 32 bits again.
    if (ext == "bmp" && BmpBitCount(host) == 32) SetPixelFormat(pf32bit);
}

void TBitmap::SaveToFile(const std::string& fileName) const {
    TOutputFile out = OutputFileFor(fileName);
    SaveToFile(out);
    out.Commit();
}

void TBitmap::SaveToFile(TOutputFile& out) const {
    const std::string bytes = EncodeBmp(image_, Width(), Height(), pixelFormat_ == pf32bit ? 32 : 24);
    out.Write(bytes.data(), bytes.size());
}

}  // namespace qor
