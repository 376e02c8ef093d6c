#pragma once
// The files that the packers kompa started work on, while they run. A second
// packer on a file that the last one still rewrites would race it, so each
// command asks here first; kompa itself waits for no packer.

#include <functional>
#include <string>
#include <vector>

namespace qor {

// The file a name stands for, a relative name taken from folder: its
// absolute path with the links in it resolved, so two spellings of one file
// meet.
std::string FileIdentity(const std::string& folder, const std::string& name);

class TPackerRuns {
public:
    // Tells whether one packer still runs.
    using TRunning = std::function<bool()>;

    // files: as FileIdentity gives them.
    void Add(std::vector<std::string> files, TRunning running);
    // Whether a packer that still runs works on the file.
    bool Busy(const std::string& file);

private:
    struct TRun {
        std::vector<std::string> Files;
        TRunning Running;
    };
    std::vector<TRun> runs_;
};

}  // namespace qor
