/*
 * Writes and removes the desktop launcher files that stand for shortcuts. CreateDesktopEntry and
 * DeleteDesktopEntry keep no record of what was written: both work out the path from the
 * environment, the group and the name, so these must be the same for an entry to be found again.
 * The text passes through two layers of escaping, ExecArgument for the command line and EntryValue
 * for the file format.
 */
#include "platform/win/DesktopEntry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/win/Exceptions.h"
#include "platform/win/NameCase.h"
#include "platform/win/Paths.h"

namespace fs = std::filesystem;

namespace qor {
namespace {

constexpr std::string_view kExecReserved = " \t\n\"'\\><~|&;$*?#()`";

// A string value of a desktop entry: backslash and control characters escaped.
std::string EntryValue(const std::string& text) {
    // An entry holds one key per line, so a raw newline in a name would end the value and start
    // another line.
    std::string value;
    for (char c : text) {
        if (c == '\\') value += "\\\\";
        else if (c == '\n') value += "\\n";
        else if (c == '\t') value += "\\t";
        else if (c == '\r') value += "\\r";
        else value += c;
    }
    return value;
}

// One argument of Exec: quoted when it holds a reserved character, with
// '"', '`', '$' and '\' escaped inside the quotes; '%' doubled always.
std::string ExecArgument(const std::string& argument) {
    std::string quoted;
    // An empty argument needs its quotes, or it would vanish from the command line.
    const bool quote = argument.empty() || argument.find_first_of(kExecReserved) != std::string::npos;
    if (quote) quoted += '"';
    for (char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
        quoted += c;
        // A single '%' starts a field code in Exec, so "100%" is written as "100%%".
        if (c == '%') quoted += '%';
    }
    if (quote) quoted += '"';
    return quoted;
}

std::uint32_t Fnv1a(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    // The product wraps modulo 2^32 by design. Reading bytes as unsigned keeps those above 0x7F
    // from being sign-extended. The result is part of the file names, so a change here would leave
    // existing entries unfindable.
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

// A run of other characters becomes one '-', with none at the start but possibly one at the end:
// "My App (2)" gives "My-App-2-". A name without ASCII letters or digits gives an empty slug.
std::string AsciiSlug(const std::string& text) {
    std::string slug;
    for (char c : text) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (kept)
            slug += c;
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
    }
    return slug;
}

bool IsProgram(const std::string& hostPath) {
    struct stat info;
    // Folders commonly carry execute permission too, so the test for a regular file keeps them
    // out.
    return stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(hostPath.c_str(), X_OK) == 0;
}

}  // namespace

bool DesktopEntriesEnabled() {
    const char* setting = std::getenv("QOR_DESKTOP_ENTRIES");
    return !setting || std::string_view(setting) != "0";
}

std::string DesktopEntriesFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative or empty value is ignored in favour of the home folder.
    if (data && *data == '/') return std::string(data) + "/applications";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/applications";
}

std::string DesktopEntryFileName(const std::string& group, const std::string& name) {
    char hash[9];
    // Names equal but for case are one shortcut, so they are one entry.
    std::snprintf(hash, sizeof hash, "%08x", unsigned(Fnv1a(FoldedName(group + '\n' + name))));
    std::string slug = AsciiSlug(group + " " + name);
    // The slug may already end in '-'. If it is empty, the file name is just the prefix and the
    // hash.
    if (!slug.empty() && slug.back() != '-') slug += '-';
    return "qor-" + slug + hash + ".desktop";
}

std::string DesktopEntryText(const std::string& name, const std::string& description, const std::string& targetHostPath,
                             bool program) {
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + EntryValue(name) + "\n";
    if (!description.empty()) text += "Comment=" + EntryValue(description) + "\n";
    // The opener stays outside the quoting, so that it remains a word of its own before the path.
    const std::string exec = (program ? "" : "xdg-open ") + ExecArgument(targetHostPath);
    // Exec is escaped a second time here: a backslash in the path is doubled inside the quotes and
    // doubled again in the file, making four.
    text += "Exec=" + EntryValue(exec) + "\n";
    text += "Terminal=false\n";
    return text;
}

void CreateDesktopEntry(const std::string& group, const std::string& name, const std::string& description,
                        const std::string& target) {
    if (!DesktopEntriesEnabled()) return;
    const std::string folder = DesktopEntriesFolder();
    std::error_code ec;
    // An error is not reported at this point; if the folder is missing, opening the file fails and
    // the check after writing raises it.
    fs::create_directories(folder, ec);
    const std::string path = folder + "/" + DesktopEntryFileName(group, name);
    const std::string host = ToHostPath(target);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << DesktopEntryText(name, description, host, IsProgram(host));
    // Flushing brings out write errors still hidden in the buffer, and a stream that never opened
    // fails here as well.
    if (!out.flush()) throw EFCreateError(path);
}

void DeleteDesktopEntry(const std::string& group, const std::string& name) {
    std::error_code ec;
    // The error code overload keeps a missing entry or a failed removal silent. The setting is not
    // consulted, so entries made earlier can still be removed after it is switched off.
    fs::remove(DesktopEntriesFolder() + "/" + DesktopEntryFileName(group, name), ec);
}

}  // namespace qor
