#pragma once
// The packer's options as the window's controls hold them, and the two
// parameter texts built from them: one for packing, one for unpacking.

#include <optional>
#include <string>
#include <vector>

namespace qor {

// Item indexes of the radio groups, in the order of their items.
enum TExportSection { esCompress = 0, esKeep = 1 };
enum TIconsMode { imKeepAll = 0, imAllButFirst = 1, imAllButFirstGroup = 2 };
enum TRelocationTable { rtStrip = 0, rtKeep = 1 };
enum TOverlayMode { omCopy = 0, omStrip = 1, omSkip = 2 };

constexpr int kMinLevel = 1;
constexpr int kMaxLevel = 10;

struct TPackerOptions {
    std::string InputFile;
    bool WriteToFile = false;
    std::string OutputFile;
    bool KeepBackup = true;
    bool ShowConsole = true;
    int Level = kMaxLevel;
    int ExportSection = esCompress;
    int Icons = imAllButFirstGroup;
    bool KeepResources = false;
    int RelocationTable = rtStrip;
    int Overlay = omCopy;
    bool Any8086 = false;
    bool NoDosRelocs = false;
    bool LeOutput = false;
    bool CoffOutput = false;

    bool operator==(const TPackerOptions&) const = default;
};

// The packer's parameters, each option followed by one blank, the quoted
// input name last. A file name starting with a minus sign goes as "./" and
// the name, so that the packer cannot take it for an option.
std::string PackParameters(const TPackerOptions& options);
std::string UnpackParameters(const TPackerOptions& options);

// The file names a command passes on: the input, then the output when
// "write to another file" is on.
std::vector<std::string> PassedFileNames(const TPackerOptions& options);

// A name that can be quoted as one argument: a double quotation mark in it
// would end the quotes and let the rest become other arguments.
bool QuotableFileName(const std::string& name);

// The first of the passed names that cannot be quoted, if any.
std::optional<std::string> FirstUnquotableName(const TPackerOptions& options);

}  // namespace qor
