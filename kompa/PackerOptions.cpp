/*
 * Turns the settings into a parameter text by joining small pieces. An option's piece is either
 * empty or ends in a blank, so one can be left out without disturbing its neighbours.
 * FirstUnquotableName checks the same names that FilePieces quotes, and has to be asked before the
 * text is used.
 */
#include "kompa/PackerOptions.h"

#include <algorithm>

namespace qor {

namespace {

// A name is never an option: one that starts like one is given as relative
// to the current folder, which names the same file.
std::string QuotedFile(const std::string& name) {
    const std::string file = name.starts_with('-') ? "./" + name : name;
    return '"' + file + '"';
}

std::string LevelPiece(int level) {
    // Values outside 1 to 10 are pulled in: 0 gives "-1 ", 9 gives "-9 " and 10 gives "--best ".
    level = std::clamp(level, kMinLevel, kMaxLevel);
    return level == kMaxLevel ? "--best " : "-" + std::to_string(level) + " ";
}

std::string ExportPiece(int exportSection) { return exportSection == esCompress ? "" : "--compress-exports=0 "; }

std::string RelocationPiece(int table) { return table == rtKeep ? "--strip-relocs=0 " : ""; }

// omCopy and unknown values add nothing, which leaves the choice to the packer's default.
std::string OverlayPiece(int overlay) {
    switch (overlay) {
        case omStrip: return "--overlay=strip ";
        case omSkip: return "--overlay=skip ";
        default: return "";
    }
}

std::string Flag(bool on, const char* option) { return on ? std::string(option) + " " : ""; }

// Shared by both commands: the backup, the output file and the input file.
std::string FilePieces(const TPackerOptions& o) {
    std::string pieces = Flag(o.KeepBackup, "-k");
    if (o.WriteToFile) pieces += "-o " + QuotedFile(o.OutputFile) + " ";
    return pieces + QuotedFile(o.InputFile);
}

}  // namespace

// With the default options and the input a.exe this gives: --best --compress-icons=2 -k "a.exe"
std::string PackParameters(const TPackerOptions& o) {
    return LevelPiece(o.Level) + ExportPiece(o.ExportSection) + "--compress-icons=" + std::to_string(o.Icons) + " " +
           Flag(o.KeepResources, "--compress-resources=0") + RelocationPiece(o.RelocationTable) +
           OverlayPiece(o.Overlay) + Flag(o.Any8086, "--8086") + Flag(o.NoDosRelocs, "--no-reloc") +
           Flag(o.LeOutput, "--le") + Flag(o.CoffOutput, "--coff") + FilePieces(o);
}

// Just the backup and file settings count here; the level and format settings are ignored.
std::string UnpackParameters(const TPackerOptions& o) { return "-d " + FilePieces(o); }

bool QuotableFileName(const std::string& name) { return name.find('"') == std::string::npos; }

std::vector<std::string> PassedFileNames(const TPackerOptions& o) {
    std::vector<std::string> names{o.InputFile};
    if (o.WriteToFile) names.push_back(o.OutputFile);
    return names;
}

std::optional<std::string> FirstUnquotableName(const TPackerOptions& o) {
    for (const std::string& name : PassedFileNames(o))
        if (!QuotableFileName(name)) return name;
    return std::nullopt;
}

}  // namespace qor
