/*
 * Works out what goes into an installer, either from a manifest or from a plain folder, and
 * returns it as a TInstallerPlan. ReadManifest runs a TManifestReader over the file; its lines
 * fill in the install script or hand matched files to a TPayloadCollector, which refuses clashes
 * between destinations. Checks that need the whole manifest, such as those on feature names and
 * shortcut targets, wait until Finish, so the line numbers they report are remembered along the
 * way. PlanFolder uses the same collector without a manifest and makes one feature of the whole
 * folder.
 */
#include "tools/qorpack/InstallerPlan.h"

#include <glob.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>

#include "installer/AppNames.h"
#include "platform/win/Exceptions.h"
#include "platform/win/NameCase.h"
#include "platform/win/OutputFile.h"

namespace fs = std::filesystem;

namespace qor {
namespace {

// The suffix of a key that gives the English text of a text key.
constexpr std::string_view kEnglish = "[en]";

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // The end also loses a carriage return, so "name = App" from a CRLF file still gives App.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Gives one field more than there are separators, empty ones included, so callers can check the
// count: "A | | C" gives A, an empty field and C.
std::vector<std::string> SplitFields(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        fields.push_back(Trimmed(text.substr(start, at - start)));
    fields.push_back(Trimmed(text.substr(start)));
    return fields;
}

std::string WithBackslashes(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// A path component of the host that the install folder can hold as it is.
void CheckComponent(const std::string& name, const fs::path& source) {
    if (name.find_first_of("\\:") != std::string::npos)
        throw Exception(source.string() + ": the name \"" + name +
                        "\" holds a backslash or colon, which the installer takes for a folder or drive");
}

// The files of the archive, each destination once; names equal but for case
// are one file in the install folder.
class TPayloadCollector {
public:
    // Adds a file or a whole folder's tree under destination to a feature.
    void Add(const fs::path& source, const std::string& destination, TFeature& feature) {
        std::error_code ec;
        // symlink_status looks at the link itself; status would follow it, and the test for a link
        // below could not succeed.
        const fs::file_status status = fs::symlink_status(source, ec);
        if (ec || !fs::exists(status)) throw Exception(source.string() + ": no such file or folder");
        if (fs::is_symlink(status))
            throw Exception(source.string() + ": a symbolic link; only files and folders can be installed");
        if (fs::is_directory(status)) {
            std::vector<fs::path> children;
            for (const fs::directory_entry& child : fs::directory_iterator(source)) children.push_back(child.path());
            // The order in which a directory is listed is not specified; sorting makes the
            // feature's file list the same on each run.
            std::sort(children.begin(), children.end());
            for (const fs::path& child : children) {
                const std::string name = child.filename().string();
                CheckComponent(name, child);
                // Each level adds its name to the destination: from a folder added under "", the
                // file bin/app comes to bin\app. A folder without files leaves no trace in the
                // payload.
                Add(child, destination.empty() ? name : destination + "\\" + name, feature);
            }
            return;
        }
        if (!fs::is_regular_file(status)) throw Exception(source.string() + ": not a regular file");
        // Overlapping patterns in one feature may bring the same file twice; it is listed once.
        if (AddFile(source, destination, feature.Name)) feature.Files.push_back(destination);
    }

    std::vector<TPayloadFile> Files() const {
        std::vector<TPayloadFile> files;
        for (const auto& [folded, file] : files_) files.push_back(file);
        return files;
    }

private:
    // False for a file the feature has already; one file belongs to one
    // feature, or the removal of either would take it from the other.
    bool AddFile(const fs::path& source, const std::string& destination, const std::string& feature) {
        // Makes two spellings of one path equal, so that a file reached in two ways does not count
        // as two files for one destination.
        const std::string canonical = fs::weakly_canonical(source).string();
        const auto [at, added] = files_.emplace(FoldedName(destination), TPayloadFile{canonical, destination});
        // emplace keeps an entry that is already there, so at then shows the earlier file, to
        // compare with and to name in the message.
        if (!added && at->second.Source != canonical)
            throw Exception("two files go to \"" + destination + "\": " + at->second.Source + " and " + canonical);
        // Reached for a repeated file too, as a second feature may list the same source.
        const auto [owner, owned] = features_.emplace(FoldedName(destination), feature);
        if (!owned && owner->second != feature)
            throw Exception("\"" + destination + "\" is a file of feature \"" + owner->second +
                            "\" already; a file belongs to one feature");
        return added;
    }

    std::map<std::string, TPayloadFile> files_;
    std::map<std::string, std::string> features_;  // folded destination -> its feature
};

// ---- Manifest -----------------------------------------------------------------

// A fault of the manifest, with its file and line.
class EManifestError : public Exception {
    using Exception::Exception;
};

[[noreturn]] void LineError(const std::string& manifest, int line, const std::string& message) {
    throw EManifestError(manifest + ":" + std::to_string(line) + ": " + message);
}

TSetupTypes ParseSetupTypes(const std::string& value, const std::function<void(const std::string&)>& fail) {
    for (TSetupTypes types : {TSetupTypes::None, TSetupTypes::NormalCustom, TSetupTypes::NormalMinimal, TSetupTypes::All})
        if (value == SetupTypesName(types)) return types;
    // The reader's callback throws, so the return below only completes the function.
    fail("setup-types takes none, normal+custom, normal+minimal or all");
    return TSetupTypes::None;
}

std::vector<std::string> ReadTextLines(const fs::path& path) {
    RequireRegularInput(path.string());
    std::ifstream in(path);
    if (!in) throw Exception(path.string() + ": cannot open the licence file");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The matches of a pattern relative to base, sorted; none is an error.
std::vector<fs::path> Matches(const fs::path& base, const std::string& pattern) {
    const fs::path full = fs::path(pattern).is_absolute() ? fs::path(pattern) : base / pattern;
    glob_t found{};
    // GLOB_ERR makes an unreadable folder stop the search. A status other than 0 then counts as no
    // matches, so the search ends as an error and not as an installer with some files left out.
    const int status = glob(full.c_str(), GLOB_ERR, nullptr, &found);
    std::vector<fs::path> paths(found.gl_pathv, found.gl_pathv + (status == 0 ? found.gl_pathc : 0));
    globfree(&found);
    if (paths.empty()) throw Exception("\"" + pattern + "\" matches nothing");
    return paths;
}

// Reads one manifest, once. Line sends each line to the method for its kind, with line_ and
// inFeature_ as the state between lines: line_ places the errors, inFeature_ says which set of
// keys applies. Read ends by moving plan_ out, so a second manifest needs a new reader.
class TManifestReader {
public:
    // base_ is made from the member path_, because the parameter has been moved from by then;
    // path_ must stay declared before base_.
    TManifestReader(std::string path, const TCompressionChoice& compression)
        : path_(std::move(path)), base_(fs::path(path_).parent_path()) {
        plan_.Compression = compression;
    }

    TInstallerPlan Read() {
        RequireRegularInput(path_);
        std::ifstream in(path_);
        if (!in) throw Exception("cannot open " + path_);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            // Set before the line is looked at, since Fail and the records of where a key or name
            // was given take their line number from it.
            line_ = ++number;
            try {
                Line(Trimmed(line));
            } catch (const EManifestError&) {
                // Already has its file and line. It derives from Exception, so without this
                // handler the next one would add them a second time.
                throw;
            } catch (const Exception& error) {
                Fail(error.what());
            }
        }
        return Finish();
    }

private:
    [[noreturn]] void Fail(const std::string& message) const { LineError(path_, line_, message); }

    void Line(const std::string& line) {
        if (line.empty() || line.front() == '#') return;
        if (line.front() == '[') {
            Section(line);
            return;
        }
        // Only the first '=' divides, so a value may hold more of them: "info = a=b" gives a=b.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) Fail("expected \"key = value\" or a [feature NAME] section");
        const std::string key = Trimmed(line.substr(0, equals)), value = Trimmed(line.substr(equals + 1));
        // Tested before inFeature_, so that name[en] in a feature gets EnglishKey's message and
        // not the one for an unknown key.
        if (key.ends_with(kEnglish))
            EnglishKey(key.substr(0, key.size() - kEnglish.size()), value);
        else if (!inFeature_)
            InstallerKey(key, value);
        else
            FeatureKey(key, value);
    }

    void Section(const std::string& line) {
        const std::string prefix = "[feature ";
        if (!line.starts_with(prefix) || line.back() != ']') Fail("a section is written [feature NAME]");
        // Takes what stands between the 9 characters of the prefix and the ']': for "[feature
        // Main]" that is 14 - 9 - 1 = 4 characters from position 9. The test above makes sure of
        // both ends, so the length cannot wrap.
        const std::string name = Trimmed(line.substr(prefix.size(), line.size() - prefix.size() - 1));
        if (name.empty()) Fail("the feature has no name");
        for (const TFeature& feature : plan_.Script.Features)
            if (feature.Name == name) Fail("feature \"" + name + "\" is described twice");
        plan_.Script.Features.push_back({name, {}, {}});
        // Not set back anywhere: the installer's own keys must come before the first section.
        inFeature_ = true;
    }

    void InstallerKey(const std::string& key, const std::string& value) {
        TInstallScript& script = plan_.Script;
        // The actions are only stored here; one of them runs at the end, once the key is known to
        // exist and not to be a forbidden repeat. They hold value and script by reference, so the
        // table is built anew on each call.
        const std::map<std::string, std::function<void()>> keys = {
            {"name", [&] { script.AppName = value; }},
            {"caption", [&] { script.Caption = value; }},
            {"info", [&] { script.InfoLines.push_back(value); }},
            {"welcome", [&] { script.WelcomeLines.push_back(value); }},
            {"side-picture", [&] { script.SidePicture = Picture(value); }},
            {"banner-picture", [&] { script.BannerPicture = Picture(value); }},
            {"icon-picture", [&] { script.IconPicture = Picture(value); }},
            {"buttons", [&] { script.ButtonSkin = Buttons(value); }},
            {"setup-types", [&] { script.SetupTypes = ParseSetupTypes(value, [this](const std::string& m) { Fail(m); }); }},
            {"shortcut-group", [&] { script.ShortcutGroup = WithBackslashes(value); }},
            {"folder", [&] { script.InstallFolder = WithBackslashes(value); }},
            {"archive", [&] { script.ArchiveName = value; }},
            {"license", [&] {
                 script.HasLicense = true;
                 script.LicenseLines = ReadTextLines(Relative(value));
             }},
            {"normal", [&] { ListKey(script.NormalFeatures, value); }},
            {"minimal", [&] { ListKey(script.MinimalFeatures, value); }},
            {"custom-default", [&] { ListKey(script.CustomDefaults, value); }},
            {"mandatory", [&] { ListKey(script.MandatoryFeatures, value); }},
        };
        const auto at = keys.find(key);
        if (at == keys.end()) Fail("unknown key \"" + key + "\"");
        Once(key);
        at->second();
    }

    // A key that gives one value may be given once: a second would silently
    // replace the first.
    void Once(const std::string& key) {
        static const std::vector<std::string> repeatable = {"info", "welcome", "normal", "minimal", "custom-default",
                                                            "mandatory", "info[en]", "welcome[en]"};
        if (std::find(repeatable.begin(), repeatable.end(), key) != repeatable.end()) return;
        // Remembers the line for the message below and also for CheckNames, which looks these keys
        // up later.
        const auto [at, first] = keyLines_.emplace(key, line_);
        if (!first) Fail("\"" + key + "\" is given twice (first on line " + std::to_string(at->second) + ")");
    }

    // "KEY[en] = VALUE": the English text of a text key of the installer.
    void EnglishKey(const std::string& key, const std::string& value) {
        if (inFeature_) Fail("a feature has no English texts; its names stay as they are");
        const std::map<std::string, std::function<void()>> keys = {
            {"caption", [&] { english_.Caption = value; }},
            {"info", [&] { english_.InfoLines.push_back(value); }},
            {"welcome", [&] { english_.WelcomeLines.push_back(value); }},
            {"license", [&] {
                 english_.LicenseLines = ReadTextLines(Relative(value));
                 // Whether the script has a licence at all is known only at the end, so the line
                 // is kept for EnglishScript's error.
                 englishLicenseLine_ = line_;
             }},
        };
        const auto at = keys.find(key);
        if (at == keys.end()) Fail("only caption, info, welcome and license have an English text, not \"" + key + "\"");
        // The suffix is put back, so caption and caption[en] do not count as repeats of each
        // other.
        Once(key + std::string(kEnglish));
        at->second();
        english_.Given = true;
    }

    void FeatureKey(const std::string& key, const std::string& value) {
        if (key == "files") {
            Files(value);
        } else if (key == "shortcut") {
            const std::vector<std::string> fields = SplitFields(value, '|');
            if (fields.size() < 2 || fields.size() > 3) Fail("a shortcut is written NAME | TARGET [| DESCRIPTION]");
            const std::string name = WithBackslashes(fields[0]);
            if (const auto why = WhyNotBelowFolder(name)) Fail("the shortcut's name \"" + fields[0] + "\": " + *why);
            // One shortcut file per name in the group's folder, whose names ignore case.
            const auto [at, first] = shortcutNames_.emplace(FoldedName(name), line_);
            if (!first)
                Fail("the shortcut \"" + fields[0] + "\" has the name of the one on line " + std::to_string(at->second) +
                     " (names equal but for case are one shortcut)");
            Feature().Shortcuts.push_back({fields[0], WithBackslashes(fields[1]), fields.size() == 3 ? fields[2] : ""});
            // Kept in step with the shortcuts: CheckShortcutTargets counts through both in the
            // same order.
            shortcutLines_.push_back(line_);
        } else {
            Fail("unknown key \"" + key + "\" in a feature (files, shortcut)");
        }
    }

    // "PATTERN" keeps each match's path relative to the manifest's folder;
    // "PATTERN -> FOLDER" puts each match into FOLDER under its own name.
    void Files(const std::string& value) {
        const std::size_t arrow = value.find("->");
        const std::string pattern = Trimmed(value.substr(0, arrow));
        std::optional<std::string> folder;
        if (arrow != std::string::npos) {
            // Backslashes at the end are dropped next, so "bin/" and "bin" give the same
            // destinations. A lone "/" keeps its character, so it does not turn into the empty
            // name, which stands for the install folder itself.
            folder = WithBackslashes(Trimmed(value.substr(arrow + 2)));
            while (folder->size() > 1 && folder->back() == '\\') folder->pop_back();
            if (*folder == ".") folder->clear();
            if (const auto why = folder->empty() ? std::nullopt : WhyNotBelowFolder(*folder))
                Fail("the folder \"" + Trimmed(value.substr(arrow + 2)) + "\": " + *why);
        }
        if (pattern.empty()) Fail("files needs a file, a folder or a pattern");
        if (!folder && fs::path(pattern).is_absolute()) Fail("an absolute pattern needs \"-> FOLDER\"");
        for (const fs::path& match : Matches(base_, pattern)) {
            // A relative pattern names files of the manifest's folder only.
            const fs::path inside = match.lexically_normal().lexically_relative(base_.lexically_normal());
            if (!fs::path(pattern).is_absolute() && (inside.empty() || *inside.begin() == ".."))
                Fail(match.string() + " lies outside the manifest's folder");
            const std::string name = folder ? match.filename().string() : inside.string();
            // For a match bin/a.so, no folder gives bin\a.so, "-> lib" gives lib\a.so and "-> ."
            // gives a.so.
            const std::string destination = !folder ? WithBackslashes(name)
                                            : folder->empty() ? name
                                                              : *folder + "\\" + name;
            if (const auto why = WhyNotBelowFolder(destination)) Fail("\"" + destination + "\": " + *why);
            // Add checks the names it finds inside a folder, but not the name of the path it is
            // called with.
            CheckComponent(match.filename().string(), match);
            payload_.Add(match, destination, Feature());
        }
    }

    void ListKey(std::vector<std::string>& list, const std::string& value) {
        list.push_back(value);
        // The features are described further down, so the name is looked up in Finish, with this
        // line for the message.
        listLines_.emplace_back(value, line_);
    }

    // The feature being described: the last one begun.
    TFeature& Feature() { return plan_.Script.Features.back(); }

    fs::path Relative(const std::string& path) const { return fs::path(path).is_absolute() ? fs::path(path) : base_ / path; }

    std::string Picture(const std::string& path) {
        const fs::path file = Relative(path);
        if (!fs::is_regular_file(file)) Fail(file.string() + ": no such picture file");
        // The plan keeps the path on this machine, while the script gets the bare file name.
        plan_.Pictures.push_back(file.string());
        return file.filename().string();
    }

    TButtonSkin Buttons(const std::string& value) {
        const std::vector<std::string> f = SplitFields(value, '|');
        if (f.size() != 6)
            Fail("buttons is written BACK.bmp | NEXT.bmp | BACK-PRESSED.bmp | NEXT-PRESSED.bmp | BACK CAPTION | NEXT CAPTION");
        return {Picture(f[0]), Picture(f[1]), Picture(f[2]), Picture(f[3]), f[4], f[5]};
    }

    TInstallerPlan Finish() {
        TInstallScript& script = plan_.Script;
        // From here on an error belongs to no single line, unless one of the remembered lines is
        // used.
        line_ = 0;
        if (script.AppName.empty()) Fail("no \"name = ...\" given");
        if (!script.Caption) script.Caption = script.AppName + " Setup";
        if (script.ShortcutGroup.empty()) script.ShortcutGroup = script.AppName;
        // The defaults must be in place before CheckNames, which reads InstallFolder without
        // asking whether it has a value.
        if (!script.InstallFolder) script.InstallFolder = script.AppName;
        CheckNames();
        if (script.ArchiveName.empty()) script.ArchiveName = DefaultArchiveName(plan_.Compression.Method);
        if (script.NormalFeatures.empty())
            for (const TFeature& feature : script.Features) script.NormalFeatures.push_back(feature.Name);
        for (const auto& [name, line] : listLines_)
            if (!script.FindFeature(name)) LineError(path_, line, "no feature \"" + name + "\" is described");
        CheckShortcutTargets();
        if (english_.Given) plan_.EnglishScript = EnglishScript();
        plan_.Payload = payload_.Files();
        return std::move(plan_);
    }

    // The script with the English texts given; the others as in the script.
    TInstallScript EnglishScript() const {
        TInstallScript english = plan_.Script;
        if (english_.Caption) english.Caption = english_.Caption;
        if (!english_.InfoLines.empty()) english.InfoLines = english_.InfoLines;
        if (!english_.WelcomeLines.empty()) english.WelcomeLines = english_.WelcomeLines;
        // An optional, so that an empty English licence file still counts as given.
        if (english_.LicenseLines) {
            if (!english.HasLicense) LineError(path_, englishLicenseLine_, "license[en] needs a license");
            english.LicenseLines = *english_.LicenseLines;
        }
        return english;
    }

    // The record's name and the folders below their roots, each error on the
    // line that gave the value (name's for a default).
    void CheckNames() const {
        const auto lineOf = [&](const std::string& key) {
            const auto at = keyLines_.find(key);
            return at != keyLines_.end() ? at->second : keyLines_.at("name");
        };
        const TInstallScript& script = plan_.Script;
        if (const auto why = WhyNotOneKeyName(script.AppName))
            LineError(path_, lineOf("name"), "the name \"" + script.AppName + "\" cannot name the record: " + *why);
        if (const auto why = WhyNotBelowFolder(*script.InstallFolder))
            LineError(path_, lineOf("folder"), "the install folder \"" + *script.InstallFolder + "\": " + *why);
        if (const auto why = WhyNotBelowFolder(script.ShortcutGroup))
            LineError(path_, lineOf("shortcut-group"), "the shortcut group \"" + script.ShortcutGroup + "\": " + *why);
    }

    // A shortcut that points at no installed file would be a dead link.
    void CheckShortcutTargets() const {
        // Runs on across the features: with two shortcuts in the first feature, the first one of
        // the next has k = 2.
        std::size_t k = 0;
        for (const TFeature& feature : plan_.Script.Features)
            for (const TShortcut& shortcut : feature.Shortcuts) {
                const int line = shortcutLines_[k++];
                const auto installs = [&](const TFeature& f) {
                    return std::any_of(f.Files.begin(), f.Files.end(),
                                       [&](const std::string& file) { return SameName(file, shortcut.Target); });
                };
                // Checked at the end because a files line may follow the shortcut. Only the
                // shortcut's own feature counts, so a target that another feature installs is
                // refused.
                if (!installs(feature))
                    LineError(path_, line, "the shortcut's target \"" + shortcut.Target + "\" is no file of feature \"" +
                                               feature.Name + "\"");
            }
    }

    std::string path_;
    fs::path base_;
    int line_ = 0;
    TInstallerPlan plan_;
    bool inFeature_ = false;
    TPayloadCollector payload_;
    std::vector<int> shortcutLines_;
    std::map<std::string, int> shortcutNames_;  // folded name -> its line
    std::map<std::string, int> keyLines_;       // single key -> its line
    std::vector<std::pair<std::string, int>> listLines_;
    // Collected apart, since the script these texts are laid over is complete only in Finish.
    // Without Given the plan gets no EnglishScript.
    struct {
        bool Given = false;
        std::optional<std::string> Caption;
        std::vector<std::string> InfoLines, WelcomeLines;
        std::optional<std::vector<std::string>> LicenseLines;
    } english_;
    int englishLicenseLine_ = 0;
};

}  // namespace

TInstallerPlan PlanFolder(const std::string& name, const std::string& hostDir, const TCompressionChoice& compression) {
    if (!fs::is_directory(hostDir)) throw Exception(hostDir + ": no such folder");
    // The name serves as record, install folder and shortcut group at once, so it has to pass both
    // tests.
    if (const auto why = WhyNotOneKeyName(name)) throw Exception("the name \"" + name + "\" cannot name the record: " + *why);
    if (const auto why = WhyNotBelowFolder(name))
        throw Exception("the name \"" + name + "\" cannot name the install folder: " + *why);
    TInstallerPlan plan;
    plan.Compression = compression;
    TInstallScript& script = plan.Script;
    script.AppName = name;
    script.Caption = name + " Setup";
    script.WelcomeLines = {"This wizard installs " + name + "."};
    script.ArchiveName = DefaultArchiveName(compression.Method);
    script.ShortcutGroup = name;
    // Add fills this one feature with the files below, so it has to exist before front() is taken.
    script.Features = {{name, {}, {}}};
    script.NormalFeatures = {name};
    script.InstallFolder = name;
    TPayloadCollector payload;
    // An empty destination puts the folder's contents, not the folder itself, into the install
    // folder.
    payload.Add(hostDir, "", script.Features.front());
    plan.Payload = payload.Files();
    return plan;
}

TInstallerPlan ReadManifest(const std::string& hostPath, const TCompressionChoice& compression) {
    return TManifestReader(hostPath, compression).Read();
}

}  // namespace qor
