#include "kompa/PackerOptions.h"

#include <algorithm>

namespace qor {

namespace {

std::string Quoted(const std::string& name) { return '"' + name + '"'; }

std::string LevelPiece(int level) {
    level = std::clamp(level, kMinLevel, kMaxLevel);
    return level == kMaxLevel ? "--best " : "-" + std::to_string(level) + " ";
}

std::string ExportPiece(int exportSection) { return exportSection == esCompress ? "" : "--compress-exports=0 "; }

std::string RelocationPiece(int table) { return table == rtKeep ? "--strip-relocs=0 " : ""; }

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
    if (o.WriteToFile) pieces += "-o " + Quoted(o.OutputFile) + " ";
    return pieces + Quoted(o.InputFile);
}

}  // namespace

std::string PackParameters(const TPackerOptions& o) {
    return LevelPiece(o.Level) + ExportPiece(o.ExportSection) + "--compress-icons=" + std::to_string(o.Icons) + " " +
           Flag(o.KeepResources, "--compress-resources=0") + RelocationPiece(o.RelocationTable) +
           OverlayPiece(o.Overlay) + Flag(o.Any8086, "--8086") + Flag(o.NoDosRelocs, "--no-reloc") +
           Flag(o.LeOutput, "--le") + Flag(o.CoffOutput, "--coff") + FilePieces(o);
}

std::string UnpackParameters(const TPackerOptions& o) { return "-d " + FilePieces(o); }

bool QuotableFileName(const std::string& name) { return name.find('"') == std::string::npos; }

std::optional<std::string> FirstUnquotableName(const TPackerOptions& o) {
    if (!QuotableFileName(o.InputFile)) return o.InputFile;
    if (o.WriteToFile && !QuotableFileName(o.OutputFile)) return o.OutputFile;
    return std::nullopt;
}

}  // namespace qor
