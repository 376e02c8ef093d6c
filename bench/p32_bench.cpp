// P32 pictures against their baselines, run side by side in one process:
//  - exact compositing of a picture over a background against QPainter
//    drawing the same picture as ARGB32 with SourceOver (inexact, but the
//    platform's fastest blend), both with their pictures in ordinary memory
//    and both on huge pages, where the P32 reader puts big pictures;
//  - writing and reading a P32 file against `cp` of a file of the same size.
// Prints the best of several runs and the ratios ours / baseline.
//
//   p32_bench [--size N] [--repeat N]

#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "p32/Composite.h"
#include "p32/P32.h"
#include "p32/PictureMemory.h"
#include "bench/Scratch.h"

namespace fs = std::filesystem;

namespace {

struct TOptions {
    int Size = 4096;
    int Repeat = 7;
};

TOptions ParseOptions(int argc, char** argv) {
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::printf("usage: p32_bench [--size N] [--repeat N]\n");
            std::exit(0);
        }
        if (i + 1 >= argc) throw std::invalid_argument("missing value after " + arg);
        const int value = std::stoi(argv[++i]);
        if (arg == "--size") options.Size = value;
        else if (arg == "--repeat") options.Repeat = value;
        else throw std::invalid_argument("unknown option " + arg);
    }
    if (options.Size < 1 || options.Repeat < 1) throw std::invalid_argument("size and repeat must be positive");
    return options;
}

// The machine is shared: computing is timed in processor time of this
// process (all its threads), file work on the wall clock, since the copy
// runs in a child process and both wait on the disk.
enum class TClock { Cpu, Wall };

double Now(TClock clock) {
    timespec ts{};
    clock_gettime(clock == TClock::Cpu ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Seconds of the fastest of `repeat` runs; prepare runs untimed before each.
double Best(TClock clock, int repeat, const std::function<void()>& prepare, const std::function<void()>& run) {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < repeat; ++i) {
        prepare();
        const double start = Now(clock);
        run();
        best = std::min(best, Now(clock) - start);
    }
    return best;
}

class TNoise {
public:
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return std::uint32_t(state_ >> 16);
    }

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15u;
};

// Both sides get their pictures in the same kind of memory: ordinary pages,
// or the huge pages the P32 reader puts big pictures on.
enum class TMemory { Ordinary, HugePages };

QImage NewImage(TMemory memory, int size, QImage::Format format) {
    QImage image = memory == TMemory::Ordinary ? QImage(size, size, format) : qor::NewPicture(size, size, format);
    if (image.isNull()) throw std::runtime_error("out of memory");
    return image;
}

qor::TBitmap NewBitmap(TMemory memory, int size) {
    qor::TBitmap bitmap;
    bitmap.SetImage(NewImage(memory, size, QImage::Format_RGB32));
    return bitmap;
}

// Random colours and alphas: no run of equal pixels to shortcut.
struct TPictures {
    qor::TBitmap Colour, Alpha, Background;
    QImage Argb;  // the same picture for QPainter
};

TPictures MakePictures(int size, TMemory memory) {
    TPictures p{NewBitmap(memory, size), NewBitmap(memory, size), NewBitmap(memory, size),
                NewImage(memory, size, QImage::Format_ARGB32)};
    TNoise noise;
    for (int y = 0; y < size; ++y) {
        auto* colour = p.Colour.ScanLine(y);
        auto* alpha = p.Alpha.ScanLine(y);
        auto* background = p.Background.ScanLine(y);
        auto* argb = reinterpret_cast<std::uint32_t*>(p.Argb.scanLine(y));
        for (int x = 0; x < size; ++x) {
            const std::uint32_t rgb = noise.Next() & 0xffffffu, a = noise.Next() & 0xff;
            colour[x] = 0xff000000u | rgb;
            alpha[x] = 0xff000000u | a * 0x010101u;
            background[x] = 0xff000000u | (noise.Next() & 0xffffffu);
            argb[x] = a << 24 | rgb;
        }
    }
    return p;
}

void CopyPixels(const QImage& from, QImage& to) {
    for (int y = 0; y < from.height(); ++y) std::memcpy(to.scanLine(y), from.constScanLine(y), std::size_t(from.bytesPerLine()));
}

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

void Report(const char* what, double ours, const char* baseline, double theirs, const char* goal) {
    std::printf("%-36s %9.1f ms   %-26s %9.1f ms   ratio %5.2f  (goal %s)\n", what, ours * 1e3, baseline,
                theirs * 1e3, ours / theirs, goal);
}

void BenchComposite(const TPictures& p, TMemory memory, int repeat) {
    const int size = p.Colour.Width();
    qor::TBitmap target = NewBitmap(memory, size);
    const double exact = Best(TClock::Cpu, repeat, [&] { CopyPixels(p.Background.Image(), target.Image()); },
                              [&] { qor::CompositeP32(target, {0, 0}, p.Colour, p.Alpha); });
    QImage qtTarget = NewImage(memory, size, QImage::Format_RGB32);
    const double qt = Best(TClock::Cpu, repeat, [&] { CopyPixels(p.Background.Image(), qtTarget); }, [&] {
        QPainter painter(&qtTarget);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, p.Argb);
    });
    Report(memory == TMemory::Ordinary ? "exact compositing, ordinary pages" : "exact compositing, huge pages", exact,
           "QPainter SourceOver ARGB32", qt, "<= 1.0");
}

void BenchFiles(const TPictures& p, int repeat) {
    qor::bench::TScratch scratch("p32-bench");
    const std::string p32 = scratch.Path("picture.p32"), copy = scratch.Path("copy.bin");
    const auto remove = [](const std::string& path) { return [path] { fs::remove(path); }; };
    const double write = Best(TClock::Wall, repeat, remove(p32), [&] { qor::WriteP32(p32, p.Colour, p.Alpha); });
    qor::TBitmap colour, alpha;
    const double read = Best(TClock::Wall, repeat, [&] { colour = {}; alpha = {}; }, [&] { qor::ReadP32(p32, colour, alpha); });
    const double cp = Best(TClock::Wall, repeat, remove(copy), [&] { Run("cp '" + p32 + "' '" + copy + "'"); });
    if (!colour.SamePixels(p.Colour) || !alpha.SamePixels(p.Alpha)) throw std::runtime_error("read back differs");
    const double mib = double(fs::file_size(p32)) / (1 << 20);
    Report("P32 write", write, "cp of the same size", cp, "<= 2.0");
    Report("P32 read", read, "cp of the same size", cp, "<= 2.0");
    std::printf("file %.0f MiB: write %.0f MiB/s, read %.0f MiB/s, cp %.0f MiB/s\n", mib, mib / write, mib / read,
                mib / cp);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const TOptions options = ParseOptions(argc, argv);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        std::printf("P32 pictures of %d x %d, best of %d runs\n", options.Size, options.Size, options.Repeat);
        for (TMemory memory : {TMemory::Ordinary, TMemory::HugePages})
            BenchComposite(MakePictures(options.Size, memory), memory, options.Repeat);
        BenchFiles(MakePictures(options.Size, TMemory::Ordinary), options.Repeat);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "p32_bench: %s\n", e.what());
        return 1;
    }
}
