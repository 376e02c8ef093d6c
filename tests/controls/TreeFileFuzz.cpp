// libFuzzer target: any bytes as a tree file. Loading must stay inside the
// node tables, leave a tree that can be walked and released, and report it
// truly.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "controls/QorCustomTreeView.h"

namespace {

int CountNodes(const qor::TmTreeItem* item) {
    int n = 1;
    for (int i = 0; i < item->Count(); ++i) n += CountNodes(item->Items(i));
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::FILE* file = size ? fmemopen(bytes.data(), bytes.size(), "r") : std::tmpfile();
    if (!file) return 0;
    qor::TQorCustomTreeView tree(nullptr);
    const qor::TTreeFileReport report = tree.LoadFromFILE(file);
    std::fclose(file);
    int nodes = 0;
    for (int i = 0; i < tree.Count(); ++i) nodes += CountNodes(tree.Items(i));
    // Each node takes at least two bytes of the file: its text and a line end.
    if (nodes > int(size)) __builtin_trap();
    // The report tells the nodes kept, and where it stopped lies in the file.
    if (report.Nodes != nodes) __builtin_trap();
    if (report.StopLine > int(size) + 1) __builtin_trap();
    return 0;
}
