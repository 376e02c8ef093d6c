#include "tools/qorpack/InstallerWriter.h"

#include "tools/launcher/RuntimeEntry.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "installer/Package.h"
#include "platform/win/Exceptions.h"
#include "platform/win/NameCase.h"

namespace fs = std::filesystem;

namespace qor {
namespace {

constexpr const char* kScriptName = "install.qis";
constexpr const char* kEnglishScriptName = "install.en.qis";
constexpr const char* kExpanderName = "expand.exe";

// A folder of our own under the system's temporary folder, gone at the end.
class TStage {
public:
    TStage() {
        std::string pattern = (fs::temp_directory_path() / "qorpack.XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw Exception("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TStage() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TStage(const TStage&) = delete;
    TStage& operator=(const TStage&) = delete;
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

void WriteTextFile(const std::string& path, const std::string& text) {
    TFileStream out(path, fmCreate);
    out.WriteBuffer(text.data(), text.size());
}

// A file to pack under another name: a link in the stage.
std::string Linked(const TStage& stage, const std::string& name, const std::string& target) {
    if (!fs::is_regular_file(target)) throw Exception(target + ": no such file");
    const std::string link = stage / name;
    fs::create_symlink(fs::absolute(target), link);
    return link;
}

// The stub's data and the package behind it.
void WriteStubAndPackage(TFileStream& out, const std::string& stub, const std::vector<TPackageSource>& sources,
                         std::optional<std::int64_t> unpackedSize) {
    if (!stub.empty()) {
        TFileStream in(fs::absolute(stub).string(), fmOpenRead);
        out.CopyFrom(in, in.Size());
    }
    WritePackage(out, sources, unpackedSize);
}

// What the installer's files take once installed, for its free-space check.
std::int64_t UnpackedSize(const TInstallerPlan& plan) {
    std::int64_t total = 0;
    for (const TPayloadFile& file : plan.Payload) total += static_cast<std::int64_t>(fs::file_size(file.Source));
    return total;
}

void CheckInstaller(const std::string& output, const std::string& stub) {
    const auto stubSize = static_cast<std::int64_t>(fs::file_size(fs::absolute(stub)));
    if (StubLength(fs::absolute(output).string()) != stubSize)
        throw Exception(stub + ": no ELF executable ending where its image ends; an installer made "
                               "from it would not find its package");
    fs::permissions(fs::absolute(output), fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
}

std::vector<TPackageEntry> ReadDirectoryAt(TFileStream& file) {
    const std::optional<std::int64_t> offset = PackageOffset(file);
    if (!offset) throw Exception(file.FileName() + ": neither a package nor an installer with a package");
    file.SetPosition(*offset);
    return ReadPackageDirectory(file);
}

// The written installer as the installer will read it: its stub and its
// package verify, and its trailer records the unpacked size.
void VerifyInstaller(const std::string& output, const std::vector<TPackageSource>& sources,
                     const TInstallerPlan& plan, std::int64_t unpackedSize) {
    TFileStream file(output, fmOpenRead);
    const std::vector<TPackageEntry> entries = ReadDirectoryAt(file);
    bool same = entries.size() == sources.size();
    for (std::size_t i = 0; same && i < entries.size(); ++i)
        same = entries[i].Name == sources[i].Name && entries[i].Size == sources[i].Size;
    file.SetPosition(*PackageOffset(file));
    const TPackageLayout layout = CheckPackage(file);
    if (!same || !layout.Checksum || !layout.StubChecksum || layout.UnpackedSize != unpackedSize)
        throw Exception(output + ": the written package does not read back as it was written");
    const std::optional<TInstallScript> packed = ReadPackedScript(output);
    if (!packed || !(*packed == plan.Script))
        throw Exception(output + ": the written install script does not read back to its model");
    if (!plan.EnglishScript) return;
    const std::optional<TInstallScript> english = ReadPackedScript(output, kEnglishScriptName);
    if (!english || !(*english == *plan.EnglishScript))
        throw Exception(output + ": the written English install script does not read back to its model");
}

}  // namespace

TPartialOutput::~TPartialOutput() {
    std::error_code ec;
    if (!kept_) fs::remove(path_, ec);
}

void CheckOutputIsNoInput(const std::string& output, const std::vector<std::string>& inputs) {
    std::error_code ec;
    for (const std::string& input : inputs)
        if (fs::equivalent(input, output, ec)) throw Exception(output + " is also an input");
}

void WritePackageFile(const std::string& outputHostPath, const std::string& stubHostPath,
                      const std::vector<TPackageSource>& sources, std::optional<std::int64_t> unpackedSize) {
    const std::string output = fs::absolute(outputHostPath).string();
    TPartialOutput partial(output);
    {
        TFileStream out(output, fmCreate);
        WriteStubAndPackage(out, stubHostPath, sources, unpackedSize);
    }
    if (!stubHostPath.empty()) CheckInstaller(output, stubHostPath);
    partial.Keep();
}

std::optional<std::int64_t> PackageOffset(TFileStream& file) {
    const auto hasMagicAt = [&file](std::int64_t offset) {
        const auto size = static_cast<std::int64_t>(kPackageMagic.size());
        if (offset + size > file.Size()) return false;
        std::string magic(kPackageMagic.size(), '\0');
        file.SetPosition(offset);
        file.ReadBuffer(magic.data(), magic.size());
        return magic == kPackageMagic;
    };
    if (hasMagicAt(0)) return 0;
    const std::int64_t stub = StubLength(file.FileName());
    if (stub < file.Size() && hasMagicAt(stub)) return stub;
    return std::nullopt;
}

void WriteInstaller(const TInstallerPlan& plan, const TInstallerTools& tools, const std::string& outputHostPath) {
    const std::string output = fs::absolute(outputHostPath).string();
    std::vector<std::string> inputs = {tools.Stub, tools.Expander, tools.Runtime};
    inputs.insert(inputs.end(), plan.Pictures.begin(), plan.Pictures.end());
    for (const TPayloadFile& file : plan.Payload) inputs.push_back(file.Source);
    CheckOutputIsNoInput(output, inputs);
    if (!fs::is_regular_file(tools.Stub)) throw Exception(tools.Stub + ": no installer stub there (give --sfx STUB)");
    if (!fs::is_regular_file(tools.Expander))
        throw Exception(tools.Expander + ": no expander there (give --expander PROGRAM)");

    const std::string scriptText = InstallScriptText(plan.Script);
    const TStage stage;
    std::vector<std::string> packed = {stage / kScriptName, stage / plan.Script.ArchiveName};
    WriteTextFile(packed[0], scriptText);
    if (const std::string problem = EntryNameProblem(plan.Script.ArchiveName); !problem.empty())
        throw Exception("archive name " + problem);
    WritePayloadArchive(packed[1], plan.Payload, plan.Compression);
    if (plan.EnglishScript) {
        packed.push_back(stage / kEnglishScriptName);
        WriteTextFile(packed.back(), InstallScriptText(*plan.EnglishScript));
    }
    packed.push_back(Linked(stage, kExpanderName, tools.Expander));
    if (!tools.Runtime.empty()) packed.push_back(Linked(stage, std::string(kRuntimeEntry), tools.Runtime));
    // A picture used twice is packed once; another file of its name collides.
    std::vector<std::string> pictures;
    for (const std::string& picture : plan.Pictures)
        if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end()) pictures.push_back(picture);
    for (const std::string& picture : pictures) {
        const std::string name = fs::path(picture).filename().string();
        packed.push_back(fs::exists(stage / name) ? picture : Linked(stage, name, picture));
    }

    const std::vector<TPackageSource> sources = CollectSources(packed);
    const std::int64_t unpackedSize = UnpackedSize(plan);
    TPartialOutput partial(output);
    WritePackageFile(output, tools.Stub, sources, unpackedSize);
    VerifyInstaller(output, sources, plan, unpackedSize);
    partial.Keep();
}

std::optional<TInstallScript> ReadPackedScript(const std::string& hostPath, const std::string& name) {
    TFileStream file(fs::absolute(hostPath).string(), fmOpenRead);
    const std::vector<TPackageEntry> entries = ReadDirectoryAt(file);
    std::int64_t offset = file.Position();
    for (const TPackageEntry& entry : entries) {
        if (SameName(entry.Name, name)) {
            const TStage stage;
            file.SetPosition(offset);
            {
                TFileStream out(stage / kScriptName, fmCreate);
                out.CopyFrom(file, entry.Size);
            }
            return ReadInstallScript(stage / kScriptName);
        }
        offset += entry.Size;
    }
    return std::nullopt;
}

}  // namespace qor
