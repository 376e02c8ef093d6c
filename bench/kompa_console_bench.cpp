// kompa's packer console under a flood of output: a stand-in packer writes
// N MB of lines (and one long progress line of carriage returns) into the
// console, which keeps only its last lines. Reported: how much the process's
// peak memory grew against the output's size, the lines kept, and the time.
// A console that kept every line grew by more than ten times the output.
//
//   kompa_console_bench [--megabytes N]   (output to send, default 50)

#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/Scratch.h"
#include "kompa/Packer.h"
#include "kompa/PackerConsole.h"
#include "platform/ui/StdCtrls.h"

namespace {

using namespace qor;

// The process's peak resident memory so far, in kB (VmHWM).
long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
    return 0;
}

// Lines like the packer's own, then a progress display rewritten in place.
std::string FloodScript(long megabytes) {
    const long bytes = megabytes * 1024 * 1024;
    return "#!/bin/sh\n"
           "yes '  12345678 ->   4567890   37.00%    win32/pe     app.exe' | head -c " +
           std::to_string(bytes - bytes / 8) + "\n"
           "yes '[###########.......] 57%' | head -c " + std::to_string(bytes / 8) + " | tr '\\n' '\\r'\n"
           "printf 'done\\n'\n";
}

}  // namespace

int main(int argc, char** argv) {
    long megabytes = 50;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--megabytes") == 0 && i + 1 < argc) {
            megabytes = std::atol(argv[++i]);
        } else {
            std::fprintf(stderr, "Usage: kompa_console_bench [--megabytes N]\n");
            return 2;
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    bench::TScratch scratch("kompa-console");
    const std::string packer = scratch.Path("upx");
    std::ofstream(packer) << FloodScript(megabytes);
    chmod(packer.c_str(), 0755);

    TPackerConsole console(nullptr);
    console.Show();
    QApplication::processEvents();
    const long before = PeakKilobytes();
    QElapsedTimer clock;
    clock.start();
    if (!console.Start({packer, {}, scratch.Dir()})) {
        std::fprintf(stderr, "cannot start the stand-in packer\n");
        return 1;
    }
    while (console.Running()) QApplication::processEvents(QEventLoop::AllEvents, 50);
    const double seconds = clock.elapsed() / 1000.0;
    const long grown = PeakKilobytes() - before;

    TMemoLines& lines = console.Memo1->Lines();
    std::printf("%ld MB of output through the console in %.1f s\n", megabytes, seconds);
    std::printf("peak memory grew by %.1f MB (%.2f times the output)\n", grown / 1024.0,
                grown / 1024.0 / double(megabytes));
    std::printf("lines kept: %d (at least %d), the last: %s\n", lines.Count(), TPackerConsole::kScrollBackLines,
                lines.Count() ? lines[lines.Count() - 1].c_str() : "");
    return 0;
}
