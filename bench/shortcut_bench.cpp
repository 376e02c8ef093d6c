// Making N shortcuts in one folder as the installer does (TShortcutFolder +
// CreateShortcut) against writing N files of the same size there with stdio,
// the floor, run side by side. A ratio that stays flat as N grows is linear.
// The third column is the way before the folder's listing was kept: each new
// link's case-insensitive lookup listed the whole folder (16 000 links took
// 78 s); it runs only up to --old-max links.
//
//   shortcut_bench [--counts 1000,4000,16000] [--old-max 4000]

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/Files.h"
#include "platform/win/ShellLink.h"
#include "installer/ShortcutFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolder = "C:\\Bench Group";
constexpr const char* kTarget = "C:\\Program Files\\Bench\\tool.exe";

std::string LinkName(int i) { return "Shortcut number " + std::to_string(i); }

// Seconds one run of work takes in a fresh prefix with an empty folder.
double Timed(const std::function<void()>& work) {
    char dir[] = "/tmp/qor-shortcut-bench-XXXXXX";
    if (!mkdtemp(dir)) throw std::runtime_error("no temporary folder");
    setenv("QOR_PREFIX", dir, 1);
    qor::CreateDirectory(kFolder);
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    fs::remove_all(dir);
    return took.count();
}

double Baseline(int count, std::size_t bytes) {
    const std::string payload(bytes, 'x');
    return Timed([&] {
        const std::string folder = std::string(std::getenv("QOR_PREFIX")) + "/drive_c/Bench Group/";
        for (int i = 0; i < count; ++i) {
            FILE* file = std::fopen((folder + LinkName(i) + ".lnk").c_str(), "wb");
            std::fwrite(payload.data(), 1, payload.size(), file);
            std::fclose(file);
        }
    });
}

double Ours(int count) {
    return Timed([&] {
        qor::TShortcutFolder folder(kFolder);
        for (int i = 0; i < count; ++i) qor::CreateShortcut(kTarget, folder.LinkPath(LinkName(i)), "A tool");
    });
}

double Old(int count) {
    return Timed([&] {
        for (int i = 0; i < count; ++i)
            qor::CreateShortcut(kTarget, std::string(kFolder) + "\\" + LinkName(i) + ".lnk", "A tool");
    });
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts = {1000, 4000, 16000};
    int oldMax = 4000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--counts" && i + 1 < argc) {
            counts.clear();
            std::istringstream list(argv[++i]);
            for (std::string item; std::getline(list, item, ',');) counts.push_back(std::stoi(item));
        } else if (arg == "--old-max" && i + 1 < argc) {
            oldMax = std::stoi(argv[++i]);
        } else {
            std::printf("usage: shortcut_bench [--counts 1000,4000,16000] [--old-max 4000]\n");
            return arg == "--help" ? 0 : 2;
        }
    }
    // The size of one link file, for the baseline's files.
    std::size_t linkBytes = 0;
    Timed([&] {
        qor::TShortcutFolder folder(kFolder);
        const std::string path = folder.LinkPath(LinkName(0));
        qor::CreateShortcut(kTarget, path, "A tool");
        linkBytes = fs::file_size(path);
    });
    std::printf("%8s %12s %12s %8s %12s %8s\n", "links", "baseline s", "ours s", "ratio", "old s", "ratio");
    for (int count : counts) {
        const double base = Baseline(count, linkBytes);
        const double ours = Ours(count);
        std::printf("%8d %12.3f %12.3f %8.2f", count, base, ours, ours / base);
        if (count <= oldMax) {
            const double old = Old(count);
            std::printf(" %12.3f %8.2f\n", old, old / base);
        } else {
            std::printf(" %12s %8s\n", "-", "-");
        }
        std::fflush(stdout);
    }
}
