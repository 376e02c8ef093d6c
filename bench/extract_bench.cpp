// Package extraction against `cp -r` of the same files and `tar -xf` of a tar
// of them, run side by side: (a) a few big files, (b) many small ones.
// Prints times as ratios ours / baseline, and the peak resident memory of
// each, since extraction must stream whatever the package size.
//
// Ours runs twice: on the package with its checksum trailer, verified beside
// the copy, and on the same package without it, which unpacks unverified as
// packages did before the trailer; their ratio is what the check costs. The
// two candidate checksums, XXH3-128 (the one used) and SHA-256, are also timed
// alone over the package's bytes.
//
//   extract_bench [--size-mib N] [--files N] [--repeat N]

#include <malloc.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <xxh_x86dispatch.h>

#include "platform/win/FileStream.h"
#include "installer/Package.h"
#include "installer/PackageWriter.h"
#include "bench/Scratch.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

struct TOptions {
    std::int64_t SizeMiB = 1024;
    int Files = 10000;
    int Repeat = 3;
};

struct TMeasure {
    double Seconds = 0;
    long PeakKiB = 0;
};

class TNoProgress : public qor::TUnpackProgress {
public:
    void Show() override {}
    void Step(int) override {}
    void Close() override {}
};

// xorshift: data that no file system or page cache can shortcut.
class TNoise {
public:
    std::uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15u;
};

void WriteNoise(const std::string& path, std::int64_t size, TNoise& noise) {
    qor::TFileStream out(path, qor::fmCreate);
    std::vector<std::uint64_t> chunk(std::size_t(kMiB) / sizeof(std::uint64_t));
    while (size > 0) {
        for (std::uint64_t& word : chunk) word = noise.Next();
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(size, kMiB));
        out.WriteBuffer(chunk.data(), count);
        size -= static_cast<std::int64_t>(count);
    }
}

std::vector<std::string> BigFiles(const std::string& dir, std::int64_t totalMiB) {
    constexpr int kCount = 4;
    TNoise noise;
    std::vector<std::string> paths;
    for (int i = 0; i < kCount; ++i) {
        paths.push_back(dir + "/big" + std::to_string(i) + ".bin");
        WriteNoise(paths.back(), totalMiB * kMiB / kCount, noise);
    }
    return paths;
}

std::vector<std::string> SmallFiles(const std::string& dir, int count) {
    TNoise noise;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/f%05d.dat", i);
        paths.push_back(dir + name);
        WriteNoise(paths.back(), 256 + static_cast<std::int64_t>(noise.Next() % 8000), noise);
    }
    return paths;
}

std::int64_t TotalBytes(const std::vector<std::string>& paths) {
    std::int64_t total = 0;
    for (const std::string& path : paths) total += static_cast<std::int64_t>(fs::file_size(path));
    return total;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long ReadPeakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Before each measured run: freed heap goes back to the system and our peak
// RSS is reset, so the set-up's memory counts neither for us nor, through the
// pages a fork copies, for a baseline.
void Settle() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs a program and waits; its peak RSS comes with its rusage. fork, not
// posix_spawn: a child that shares our memory until exec inherits our
// high-water mark, while a forked one starts from the few pages it copies.
TMeasure RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    Settle();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot start " + args[0]);
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double seconds = SecondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
    return {seconds, usage.ru_maxrss};
}

TMeasure Extract(const std::string& package, const std::string& folder) {
    TNoProgress progress;
    fs::create_directory(folder);
    Settle();
    const auto start = std::chrono::steady_clock::now();
    if (qor::ExtractPackageFile(package, folder + "/", progress) != qor::TExtractResult::Unpacked)
        throw std::runtime_error("the package did not unpack");
    return {SecondsSince(start), ReadPeakKiB()};
}

// Removes a run's output and lets its writes drain, so runs do not pay for
// each other.
void Clear(const std::string& folder) {
    fs::remove_all(folder);
    sync();
}

// Seconds to checksum a file's bytes in quarter-MiB reads, as the
// extraction's second thread reads them.
template <typename Update>
double TimeChecksum(const std::string& path, Update update) {
    qor::TFileStream in(path, qor::fmOpenRead);
    std::vector<char> chunk(static_cast<std::size_t>(kMiB / 4));
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t n; (n = in.Read(chunk.data(), chunk.size())) > 0;) update(chunk.data(), n);
    return SecondsSince(start);
}

double TimeXxh3(const std::string& path) {
    XXH3_state_t* state = XXH3_createState();
    XXH3_128bits_reset(state);
    const double seconds = TimeChecksum(path, [state](const char* data, std::size_t n) { XXH3_128bits_update(state, data, n); });
    volatile auto digest = XXH3_128bits_digest(state).low64;
    (void)digest;
    XXH3_freeState(state);
    return seconds;
}

double TimeSha256(const std::string& path) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    const double seconds =
        TimeChecksum(path, [context](const char* data, std::size_t n) { EVP_DigestUpdate(context, data, n); });
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(context, digest, &size);
    EVP_MD_CTX_free(context);
    return seconds;
}

struct TResult {
    TMeasure Verified, Unverified, Copy, Untar;
    double Xxh3 = 0, Sha256 = 0;
};

// Best of repeat runs of each, taken in turns.
TResult Measure(const std::string& work, const std::string& source, const std::string& package,
                const std::string& unverified, const std::string& tar, int repeat) {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    TResult best{{kNever, 0}, {kNever, 0}, {kNever, 0}, {kNever, 0}, kNever, kNever};
    const auto keep = [](TMeasure& best, TMeasure run) {
        best.Seconds = std::min(best.Seconds, run.Seconds);
        best.PeakKiB = std::max(best.PeakKiB, run.PeakKiB);
    };
    const std::string out = work + "/out";
    for (int i = 0; i < repeat; ++i) {
        // Each goes first in every other round, so neither pays for what the
        // round before left behind.
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + i) % 2 == 0)
                keep(best.Verified, Extract(package, out));
            else
                keep(best.Unverified, Extract(unverified, out));
            Clear(out);
        }
        best.Xxh3 = std::min(best.Xxh3, TimeXxh3(package));
        best.Sha256 = std::min(best.Sha256, TimeSha256(package));
        keep(best.Copy, RunProgram({"cp", "-r", source, out}));
        Clear(out);
        fs::create_directory(out);
        keep(best.Untar, RunProgram({"tar", "-xf", tar, "-C", out}));
        Clear(out);
    }
    return best;
}

double MiB(std::int64_t bytes) {
    return double(bytes) / double(kMiB);
}

void Report(const char* title, std::size_t files, std::int64_t bytes, const TResult& r) {
    const double ours = r.Verified.Seconds, plain = r.Unverified.Seconds;
    std::printf("%s: %zu files, %.1f MiB\n", title, files, MiB(bytes));
    std::printf("  time     ours %.3f s | cp -r %.3f s, ratio %.2f | tar -xf %.3f s, ratio %.2f\n", ours,
                r.Copy.Seconds, ours / r.Copy.Seconds, r.Untar.Seconds, ours / r.Untar.Seconds);
    std::printf("  check    verified %.3f s | unverified %.3f s, ratio %.2f\n", ours, plain, ours / plain);
    std::printf("  checksum alone: XXH3-128 %.3f s (%.2f GB/s), ratio to unverified %.2f | SHA-256 %.3f s "
                "(%.2f GB/s), ratio %.2f\n",
                r.Xxh3, double(bytes) / r.Xxh3 / 1e9, r.Xxh3 / plain, r.Sha256, double(bytes) / r.Sha256 / 1e9,
                r.Sha256 / plain);
    std::printf("  peak RSS ours %.1f MiB | cp -r %.1f MiB | tar -xf %.1f MiB\n", r.Verified.PeakKiB / 1024.0,
                r.Copy.PeakKiB / 1024.0, r.Untar.PeakKiB / 1024.0);
    std::fflush(stdout);
}

using TMakeFiles = std::vector<std::string> (*)(const std::string& dir, const TOptions&);

struct TFixture {
    std::size_t Files = 0;
    std::int64_t Bytes = 0;
};

// The source files, their package, the package without its trailer and
// their tar; the file list is gone before anything is measured.
TFixture WriteFixture(const std::string& source, const std::string& package, const std::string& unverified,
                      const std::string& tar, TMakeFiles makeFiles, const TOptions& options) {
    fs::create_directories(source);
    const std::vector<std::string> files = makeFiles(source, options);
    {
        qor::TFileStream out(package, qor::fmCreate);
        qor::WritePackage(out, qor::CollectSources(files));
    }
    fs::copy_file(package, unverified);
    fs::resize_file(unverified, fs::file_size(package) - qor::kChecksumRecordSize);
    RunProgram({"tar", "-cf", tar, "-C", source, "."});
    sync();
    return {files.size(), TotalBytes(files)};
}

void RunScenario(const std::string& scratch, const char* title, TMakeFiles makeFiles, const TOptions& options) {
    const std::string work = scratch + "/" + title;
    const std::string source = work + "/src", package = work + "/package.qsm", tar = work + "/src.tar";
    const std::string unverified = work + "/unverified.qsm";
    const TFixture fixture = WriteFixture(source, package, unverified, tar, makeFiles, options);
    Report(title, fixture.Files, fixture.Bytes, Measure(work, source, package, unverified, tar, options.Repeat));
    fs::remove_all(work);
}

long long PositiveNumber(const char* text, const char* option) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (!*text || *end || value < 1) throw std::invalid_argument(std::string(option) + " needs a positive number");
    return value;
}

constexpr const char* kUsage = "Usage: extract_bench [--size-mib N] [--files N] [--repeat N]\n";

TOptions ParseOptions(int argc, char** argv) {
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (i + 1 == argc) throw std::invalid_argument("unknown option or missing value: " + arg);
        if (arg == "--size-mib")
            options.SizeMiB = PositiveNumber(argv[++i], "--size-mib");
        else if (arg == "--files")
            options.Files = int(std::min(PositiveNumber(argv[++i], "--files"), 99999LL));
        else if (arg == "--repeat")
            options.Repeat = int(std::min(PositiveNumber(argv[++i], "--repeat"), 100LL));
        else
            throw std::invalid_argument("unknown option " + arg);
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    TOptions options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "extract_bench: %s\n%s", error.what(), kUsage);
        return 2;
    }
    try {
        qor::bench::TScratch scratch("extract-bench");
        std::printf("extract_bench: best of %d runs each; ratio = ours / baseline (below 1: we are faster)\n",
                    options.Repeat);
        RunScenario(scratch.Dir(), "big-files",
                    [](const std::string& dir, const TOptions& o) { return BigFiles(dir, o.SizeMiB); }, options);
        RunScenario(scratch.Dir(), "small-files",
                    [](const std::string& dir, const TOptions& o) { return SmallFiles(dir, o.Files); }, options);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "extract_bench: %s\n", error.what());
        return 1;
    }
}
