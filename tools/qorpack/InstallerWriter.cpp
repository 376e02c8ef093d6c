/*
 * Turns a plan or a list of sources into one file: optional stub first, package right behind it.
 * WriteInstaller gathers the scripts, the payload archive and links to the tools in a TStage, and
 * CollectSources turns those paths into package sources. From there it shares WriteUncommitted
 * with WritePackageFile; both commit the TOutputFile last, so an exception on the way leaves it
 * uncommitted. The reading half finds the package through PackageOffset and serves both
 * ReadPackedScript and the check of a fresh installer before its commit.
 */
#include "tools/qorpack/InstallerWriter.h"

#include "installer/RuntimeEntry.h"

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "installer/Package.h"
#include "platform/win/Exceptions.h"
#include "platform/win/NameCase.h"
#include "platform/win/SignalCleanup.h"

namespace fs = std::filesystem;

namespace qor {
namespace {

// Also the scratch file name in ReadPackedScript, whichever entry is being read.
constexpr const char* kScriptName = "install.qis";
constexpr const char* kEnglishScriptName = "install.en.qis";
constexpr const char* kExpanderName = "expand.exe";

// A folder of our own under the system's temporary folder, gone at the end
// and on a termination signal. It holds files only.
class TStage {
public:
    // The path is set before the signal registration, which needs the finished name. mkdtemp
    // replaces the X's inside pattern itself, so pattern holds the real folder name only after the
    // call.
    TStage() {
        std::string pattern = (fs::temp_directory_path() / "qorpack.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw Exception("cannot make a temporary folder in " + fs::temp_directory_path().string() + ": " +
                            std::strerror(errno));
        path_ = pattern;
        signalTemporary_.emplace(path_.string(), TSignalTemporary::FlatFolder);
    }
    // The body runs before the members are destroyed, so the folder stays registered for signals
    // until it is removed. The error code keeps a failed removal from throwing out of a
    // destructor; links are removed, not the files they point to.
    ~TStage() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A copy would delete the folder while the first stage still uses it.
    TStage(const TStage&) = delete;
    TStage& operator=(const TStage&) = delete;
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
    std::optional<TSignalTemporary> signalTemporary_;
};

// Takes the error as a number, so callers pass the failing stream's own code rather than whatever
// errno holds by then.
[[noreturn]] void FailTemporary(const std::string& path, int error) {
    throw Exception("cannot write the temporary file " + path + ": " + std::strerror(error));
}

void WriteTextFile(const std::string& path, const std::string& text) {
    TFileStream out(path, fmCreate);
    // A short count is the failure sign here: Write returns what it wrote, and a full disk may
    // take only part of the text.
    if (out.Write(text.data(), text.size()) != text.size()) FailTemporary(path, out.LastError());
}

// A file to pack under another name: a link in the stage.
std::string Linked(const TStage& stage, const std::string& name, const std::string& target) {
    if (!fs::is_regular_file(target)) throw Exception(target + ": no such file");
    const std::string link = stage / name;
    // The target must be absolute: a relative one such as "build/expand" would be looked up from
    // the stage folder, not from the current one.
    fs::create_symlink(fs::absolute(target), link);
    return link;
}

// Read errors of the stub are rethrown as other exceptions, because WriteStubAndPackage takes an
// EReadError to be the output's. Write errors pass through to it unchanged.
void CopyStub(TFileStream& out, const std::string& stub) {
    TFileStream in(fs::absolute(stub).string(), fmOpenRead);
    const std::int64_t size = in.Size();
    try {
        out.CopyFrom(in, size);
    } catch (const EReadError&) {
        // No system error behind a failed read means the data ended before the size measured
        // above.
        if (in.LastError() == 0) throw EInputRefused(stub + " shrank while it was read");
        throw Exception("Cannot read file " + stub + ": " + std::strerror(in.LastError()));
    }
}

// The stub's data and the package behind it, in the output's temporary
// file; the output's own errors name it and say why.
void WriteStubAndPackage(TOutputFile& output, const std::string& stub, const std::vector<TPackageSource>& sources,
                         std::optional<std::int64_t> unpackedSize) {
    // Opened for reading as well, since writing the package can read the output back; see the
    // second handler below.
    TFileStream out(output.TemporaryPath(), fmOpenReadWrite);
    try {
        if (!stub.empty()) CopyStub(out, stub);
        WritePackage(out, sources, unpackedSize);
    } catch (const EWriteError&) {
        output.Fail("write", out.LastError());
    } catch (const EReadError&) {
        output.Fail("read back", out.LastError());
    }
}

// What the installer's files take once installed, for its free-space check.
std::int64_t UnpackedSize(const TInstallerPlan& plan) {
    // Sums plain file lengths, without rounding to disk blocks: files of 1000 and 24 bytes give
    // 1024. An empty payload gives 0, and a file that has vanished throws.
    std::int64_t total = 0;
    for (const TPayloadFile& file : plan.Payload) total += static_cast<std::int64_t>(fs::file_size(file.Source));
    return total;
}

// The stub must end where its ELF image ends; the installer runs.
void CheckInstaller(const TOutputFile& output, const std::string& stub) {
    const auto stubSize = static_cast<std::int64_t>(fs::file_size(fs::absolute(stub)));
    // PackageOffset looks for the package exactly at StubLength, so that must equal the whole
    // stub's size. A stub of 50000 bytes whose image ends at 49800 is refused: the search would
    // start 200 bytes too early.
    if (StubLength(output.TemporaryPath()) != stubSize)
        throw Exception(stub + ": no ELF executable ending where its image ends; an installer made "
                               "from it would not find its package");
    fs::permissions(output.TemporaryPath(), fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
}

// Leaves the commit to the caller, so that WriteInstaller can verify the temporary file in
// between.
void WriteUncommitted(TOutputFile& output, const std::string& stub, const std::vector<TPackageSource>& sources,
                      std::optional<std::int64_t> unpackedSize) {
    WriteStubAndPackage(output, stub, sources, unpackedSize);
    if (!stub.empty()) CheckInstaller(output, stub);
}

std::vector<std::string> InputsOf(const std::string& stub, const std::vector<TPackageSource>& sources) {
    std::vector<std::string> inputs;
    if (!stub.empty()) inputs.push_back(fs::absolute(stub).string());
    for (const TPackageSource& source : sources) inputs.push_back(source.Path);
    return inputs;
}

// Leaves the file just behind the directory, where the first entry's data starts; ReadPackedScript
// relies on that position.
std::vector<TPackageEntry> ReadDirectoryAt(TFileStream& file) {
    const std::optional<std::int64_t> offset = PackageOffset(file);
    if (!offset) throw Exception(file.FileName() + ": neither a package nor an installer with a package");
    file.SetPosition(*offset);
    return ReadPackageDirectory(file);
}

// The written installer as the installer will read it: its stub and its
// package verify, and its trailer records the unpacked size. Exception
// saying what differs.
void CheckWritten(const std::string& written, const std::vector<TPackageSource>& sources, const TInstallerPlan& plan,
                  std::int64_t unpackedSize) {
    TFileStream file(written, fmOpenRead);
    const std::optional<std::int64_t> offset = PackageOffset(file);
    if (!offset) throw Exception("no package behind the stub");
    file.SetPosition(*offset);
    const std::vector<TPackageEntry> entries = ReadPackageDirectory(file);
    // The size comparison comes first and guards the index into sources; entries must match in
    // order as well. The result is reported only after CheckPackage, whose own errors say more.
    bool same = entries.size() == sources.size();
    for (std::size_t i = 0; same && i < entries.size(); ++i)
        same = entries[i].Name == sources[i].Name && entries[i].Size == sources[i].Size;
    // Reading the directory moved the position, and CheckPackage starts from the package's
    // beginning.
    file.SetPosition(*offset);
    const TPackageLayout layout = CheckPackage(file);
    // Both checksums must be present, not merely correct. A trailer without an unpacked size fails
    // too, as an empty optional never equals a number.
    if (!same || !layout.Checksum || !layout.StubChecksum || layout.UnpackedSize != unpackedSize)
        throw Exception("the package is not as it was written");
    const std::optional<TInstallScript> packed = ReadPackedScript(written);
    if (!packed || !(*packed == plan.Script)) throw Exception("the install script does not read back to its model");
    if (!plan.EnglishScript) return;
    const std::optional<TInstallScript> english = ReadPackedScript(written, kEnglishScriptName);
    if (!english || !(*english == *plan.EnglishScript))
        throw Exception("the English install script does not read back to its model");
}

void VerifyInstaller(const TOutputFile& output, const std::vector<TPackageSource>& sources,
                     const TInstallerPlan& plan, std::int64_t unpackedSize) {
    try {
        CheckWritten(output.TemporaryPath(), sources, plan, unpackedSize);
    } catch (const Exception& error) {
        // Puts the output's name in front, as the user knows that one and not the temporary file.
        throw Exception(output.Name() + ": the written installer does not read back: " + error.what());
    }
}

}  // namespace

void WritePackageFile(const std::string& output, const std::string& stubHostPath,
                      const std::vector<TPackageSource>& sources, std::optional<std::int64_t> unpackedSize) {
    TOutputFile out(fs::absolute(output).string(), InputsOf(stubHostPath, sources), output);
    WriteUncommitted(out, stubHostPath, sources, unpackedSize);
    out.Commit();
}

// Moves the file position while probing, so callers set it themselves afterwards. A bare package
// is recognised at 0 without looking for a stub; a stub with nothing behind it gives none.
std::optional<std::int64_t> PackageOffset(TFileStream& file) {
    const auto hasMagicAt = [&file](std::int64_t offset) {
        const auto size = static_cast<std::int64_t>(kPackageMagic.size());
        // A file too short to hold the magic is a plain no instead of a read error.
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

void WriteInstaller(const TInstallerPlan& plan, const TInstallerTools& tools, const std::string& output) {
    std::vector<std::string> inputs = {tools.Stub, tools.Expander, tools.Runtime};
    inputs.insert(inputs.end(), plan.Pictures.begin(), plan.Pictures.end());
    for (const TPayloadFile& file : plan.Payload) inputs.push_back(file.Source);
    // Changes the copies only; the plan keeps its paths. An empty Runtime stays empty, as there is
    // no file to name.
    for (std::string& input : inputs)
        if (!input.empty()) input = fs::absolute(input).string();
    // Refused outputs and a second writer fail before any work.
    TOutputFile out(fs::absolute(output).string(), inputs, output);
    if (!fs::is_regular_file(tools.Stub)) throw Exception(tools.Stub + ": no installer stub there (give --sfx STUB)");
    if (!fs::is_regular_file(tools.Expander))
        throw Exception(tools.Expander + ": no expander there (give --expander PROGRAM)");

    const std::string scriptText = InstallScriptText(plan.Script);
    // Must live until the package is written and verified, because the sources are read through
    // its files and links.
    const TStage stage;
    std::vector<std::string> packed = {stage / kScriptName, stage / plan.Script.ArchiveName};
    WriteTextFile(packed[0], scriptText);
    // Tested before the archive is written, since the name is also used as a file name in the
    // stage.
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
    // Compares the paths as written, keeping the first of each and the plan's order.
    for (const std::string& picture : plan.Pictures)
        if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end()) pictures.push_back(picture);
    for (const std::string& picture : pictures) {
        const std::string name = fs::path(picture).filename().string();
        // With a/logo.png and b/logo.png the second finds its name taken and goes in by its own
        // path. Both then reach CollectSources under one base name, where linking would have
        // failed on the existing file.
        packed.push_back(fs::exists(stage / name) ? picture : Linked(stage, name, picture));
    }

    const std::vector<TPackageSource> sources = CollectSources(packed);
    const std::int64_t unpackedSize = UnpackedSize(plan);
    WriteUncommitted(out, tools.Stub, sources, unpackedSize);
    VerifyInstaller(out, sources, plan, unpackedSize);
    out.Commit();
}

std::optional<TInstallScript> ReadPackedScript(const std::string& hostPath, const std::string& name) {
    TFileStream file(fs::absolute(hostPath).string(), fmOpenRead);
    const std::vector<TPackageEntry> entries = ReadDirectoryAt(file);
    // Entry data lies back to back in directory order, so adding up sizes finds each start: with
    // data from 100 and sizes 40 and 60, the third entry starts at 200.
    std::int64_t offset = file.Position();
    for (const TPackageEntry& entry : entries) {
        if (SameName(entry.Name, name)) {
            const TStage stage;
            file.SetPosition(offset);
            {
                // The inner block closes the stream before the script is read, so all its data is
                // in the file by then.
                TFileStream out(stage / kScriptName, fmCreate);
                try {
                    out.CopyFrom(file, entry.Size);
                } catch (const EWriteError&) {
                    FailTemporary(stage / kScriptName, out.LastError());
                }
            }
            return ReadInstallScript(stage / kScriptName);
        }
        offset += entry.Size;
    }
    return std::nullopt;
}

}  // namespace qor
