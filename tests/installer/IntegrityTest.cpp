// The package checksum: the trailer qorpack's writer puts behind the data,
// verified in the extraction's own pass, and a listing's escaped names. Real
// packages written to a throw-away prefix.

#include <gtest/gtest.h>
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "installer/Package.h"
#include "installer/PackageWriter.h"
#include "platform/win/Exceptions.h"
#include "platform/win/FileStream.h"
#include "platform/win/Paths.h"
#include "tests/support/PackageFixture.h"
#include "tests/support/TempPrefix.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

class CountingProgress : public TUnpackProgress {
public:
    int shown = 0, closed = 0;
    void Show() override { ++shown; }
    void Step(int) override {}
    void Close() override { ++closed; }
};

// The files of the packages below: an empty one among them, a big one
// crossing copy chunks.
const test::PackageFiles kFiles = {
    {"install.qis", "App\r\n"}, {"empty.dat", ""}, {"big.bin", std::string(3 << 20, 'x') + "end"}, {"last.txt", "z"}};

class IntegrityTest : public testing::Test {
protected:
    void SetUp() override {
        EnsurePrefix();
        fs::create_directories(prefix.Host("TEMP/unpack"));
        fs::create_directories(prefix.Host("TEMP/src"));
    }

    // The package of kFiles as qorpack writes it, as bytes: a package file,
    // or behind the stub with the unpacked size given.
    std::string Written(const std::string& stub = "", std::optional<std::int64_t> unpackedSize = {}) const {
        std::vector<std::string> paths;
        for (const auto& [name, contents] : kFiles) {
            paths.push_back(prefix.Host("TEMP/src/" + name));
            WriteFile(paths.back(), contents);
        }
        const std::string out = prefix.Host("TEMP/written.qsm");
        {
            TFileStream stream(out, fmCreate);
            stream.WriteBuffer(stub.data(), stub.size());
            WritePackage(stream, CollectSources(paths), unpackedSize);
        }
        return ReadFile(out);
    }

    // An installer as qorpack makes one: this stub, the package, its trailer.
    std::string Installer() const { return Written(kStub, kUnpackedSize); }

    std::string PutInstaller(const std::string& bytes) const {
        WriteFile(prefix.Host("TEMP/setup"), bytes);
        return "C:\\TEMP\\setup";
    }
    TExtractResult ExtractInstaller(const std::string& bytes) {
        return ExtractPackage(PutInstaller(bytes), folder, progress);
    }
    // The reason CheckPackage gives at the installer's package; empty when it verifies.
    std::string CheckInstaller(const std::string& bytes) const {
        WriteFile(prefix.Host("TEMP/setup"), bytes);
        TFileStream stream(prefix.Host("TEMP/setup"), fmOpenRead);
        stream.SetPosition(kStubSize);
        try {
            CheckPackage(stream);
            return {};
        } catch (const EPackageDamaged& error) {
            return error.what();
        }
    }

    const std::string kStub = ReadFile("/bin/true");
    const std::int64_t kStubSize = std::int64_t(kStub.size());
    static constexpr std::int64_t kUnpackedSize = 0x0102030405;

    std::string Put(const std::string& bytes) const {
        WriteFile(prefix.Host("TEMP/setup.qsm"), bytes);
        return "C:\\TEMP\\setup.qsm";
    }

    std::vector<std::string> Unpacked() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(prefix.Host("TEMP/unpack")))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TExtractResult Extract(const std::string& bytes) { return ExtractPackageFile(Put(bytes), folder, progress); }

    test::TempPrefix prefix;
    const std::string folder = "C:\\TEMP\\unpack\\";
    CountingProgress progress;
};

TEST_F(IntegrityTest, TheTrailerIsTheTagAndTheDigestOfEveryByteUpToTheDataEnd) {
    const std::string bytes = Written();
    const std::string plain = test::PackageBytes(kFiles);
    // The package itself is what a writer without the trailer makes, but for
    // the one terminator it uses.
    ASSERT_EQ(bytes.size(), plain.size() + kChecksumRecordSize);
    const std::string body = bytes.substr(0, bytes.size() - kChecksumRecordSize);

    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits(body.data(), body.size()));
    EXPECT_EQ(bytes.substr(body.size()),
              std::string(kChecksumTag) + std::string(reinterpret_cast<const char*>(canonical.digest), 16));

    TFileStream stream(prefix.Host("TEMP/written.qsm"), fmOpenRead);
    const TPackageLayout layout = ReadPackageLayout(stream);
    EXPECT_EQ(layout.DataEnd, std::int64_t(body.size()));
    ASSERT_TRUE(layout.Checksum);
    EXPECT_EQ(std::string(layout.Checksum->begin(), layout.Checksum->end()), bytes.substr(body.size() + 8));
    EXPECT_EQ(stream.Position(), layout.DataStart);
}

TEST_F(IntegrityTest, AVerifiedPackageUnpacksWhole) {
    EXPECT_EQ(Extract(Written()), TExtractResult::Unpacked);
    for (const auto& [name, contents] : kFiles) EXPECT_EQ(ReadFile(prefix.Host("TEMP/unpack/" + name)), contents);
    EXPECT_EQ(progress.shown, 1);
    EXPECT_EQ(progress.closed, 1);
}

// Any byte changed, from the count to the digest, makes the package damaged,
// and nothing it unpacked stays.
TEST_F(IntegrityTest, AnyChangedByteIsDamageAndLeavesNothing) {
    const std::string good = Written();
    const std::size_t dataEnd = good.size() - kChecksumRecordSize;
    const std::size_t bigData = good.find("xxxx");
    const std::map<std::string, std::size_t> places = {
        {"the first data byte", good.find("App\r\n")},
        {"inside the big entry", bigData + (2 << 20)},
        {"the last data byte", dataEnd - 1},
        {"the tag", dataEnd + 2},
        {"the digest", good.size() - 1},
    };
    for (const auto& [label, offset] : places) {
        std::string bad = good;
        bad[offset] ^= 0x01;
        EXPECT_EQ(Extract(bad), TExtractResult::Damaged) << label;
        EXPECT_EQ(Unpacked(), std::vector<std::string>{}) << label;
        EXPECT_EQ(progress.shown, progress.closed) << label;
    }
}

TEST_F(IntegrityTest, APackageWithoutTrailerStillInstallsAsBefore) {
    EXPECT_EQ(Extract(test::PackageBytes(kFiles)), TExtractResult::Unpacked);
    for (const auto& [name, contents] : kFiles) EXPECT_EQ(ReadFile(prefix.Host("TEMP/unpack/" + name)), contents);
}

// Behind the data there is nothing or exactly one trailer.
TEST_F(IntegrityTest, ATrailerCutShortOrOtherBytesBehindTheDataAreDamage) {
    const std::string good = Written();
    const std::vector<std::string> packages = {
        good.substr(0, good.size() - 1), good.substr(0, good.size() - kChecksumSize - 1), good + "\n",
        test::PackageBytes(kFiles) + "bytes that are no trailer"};
    for (const std::string& bytes : packages) {
        EXPECT_EQ(Extract(bytes), TExtractResult::Damaged) << bytes.size();
        EXPECT_EQ(Unpacked(), std::vector<std::string>{});
    }
}

TEST_F(IntegrityTest, CheckPackageVerifiesWithoutWriting) {
    const std::string good = Written();
    {
        TFileStream stream(Put(good), fmOpenRead);
        EXPECT_TRUE(CheckPackage(stream).Checksum);
    }
    std::string bad = good;
    bad[bad.find("end")] = 'E';
    {
        TFileStream stream(Put(bad), fmOpenRead);
        EXPECT_THROW(CheckPackage(stream), EPackageDamaged);
    }
    {
        TFileStream stream(Put(test::PackageBytes(kFiles)), fmOpenRead);
        EXPECT_FALSE(CheckPackage(stream).Checksum);
    }
    EXPECT_EQ(Unpacked(), std::vector<std::string>{});
}

// A file the folder cannot take stops the extraction with the library's
// error, and the files unpacked before it go again.
TEST_F(IntegrityTest, AFailedWriteTakesBackWhatWasUnpacked) {
    fs::create_directory(prefix.Host("TEMP/unpack/big.bin"));
    EXPECT_THROW(Extract(Written()), EFCreateError);
    EXPECT_EQ(Unpacked(), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(progress.shown, 1);
    EXPECT_EQ(progress.closed, 1);
}

std::string Digest(std::string_view bytes) {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits(bytes.data(), bytes.size()));
    return std::string(reinterpret_cast<const char*>(canonical.digest), 16);
}

// An installer's trailer: its unpacked size, the stub's digest, then the
// checksum over the package and both records.
TEST_F(IntegrityTest, AnInstallersTrailerRecordsTheUnpackedSizeAndTheStubsDigest) {
    const std::string bytes = Installer();
    // The package as PackageBytes lays it out, but for its name terminator.
    const std::string package = bytes.substr(kStub.size(), test::PackageBytes(kFiles).size());
    const std::string records = "UNPACKED" + std::string("\x05\x04\x03\x02\x01\0\0\0", 8) + "XXH3STUB" + Digest(kStub);
    const std::string sealed = package + records;
    EXPECT_TRUE(bytes.starts_with(kStub));
    EXPECT_EQ(bytes.substr(kStub.size() + package.size()), records + "XXH3-128" + Digest(sealed));

    TFileStream stream(prefix.Host("TEMP/written.qsm"), fmOpenRead);
    stream.SetPosition(kStubSize);
    const TPackageLayout layout = CheckPackage(stream);
    EXPECT_EQ(layout.Start, kStubSize);
    EXPECT_EQ(layout.DataEnd, kStubSize + std::int64_t(package.size()));
    EXPECT_EQ(layout.SealedEnd, layout.DataEnd + std::int64_t(records.size()));
    EXPECT_EQ(layout.UnpackedSize, kUnpackedSize);
    ASSERT_TRUE(layout.StubChecksum);
    EXPECT_EQ(std::string(layout.StubChecksum->begin(), layout.StubChecksum->end()), Digest(kStub));
    EXPECT_EQ(ExtractInstaller(bytes), TExtractResult::Unpacked);
}

// A byte changed in the stub's code, in a record or in a digest: the
// installer does not verify and unpacks nothing.
TEST_F(IntegrityTest, AnyChangedByteOfAnInstallerIsDamageStubIncluded) {
    const std::string good = Installer();
    const std::size_t trailer = good.size() - kChecksumRecordSize - 40;
    const std::map<std::string, std::pair<std::size_t, std::string>> places = {
        {"the stub's code", {kStub.size() / 2, "stub does not match"}},
        {"the stub's data", {kStub.size() / 4, "stub does not match"}},
        {"the unpacked size", {trailer + 8, "checksum does not match"}},
        {"the stub's digest", {trailer + 30, "stub does not match"}},
        {"the package checksum", {good.size() - 1, "checksum does not match"}},
        {"the package's data", {good.find("xxxx") + 10, "checksum does not match"}},
    };
    ASSERT_EQ(CheckInstaller(good), "");
    for (const auto& [label, place] : places) {
        std::string bad = good;
        bad[place.first] ^= 0x01;
        EXPECT_NE(CheckInstaller(bad).find(place.second), std::string::npos) << label << ": " << CheckInstaller(bad);
        EXPECT_EQ(ExtractInstaller(bad), TExtractResult::Damaged) << label;
        EXPECT_EQ(Unpacked(), std::vector<std::string>{}) << label;
    }
}

// Cut anywhere in the trailer, the package is damaged; cut exactly at the
// end of its data it is one without a trailer, which nothing can tell apart.
TEST_F(IntegrityTest, AnInstallerCutAnywhereInItsTrailerIsDamage) {
    const std::string good = Installer();
    const std::size_t dataEnd = kStub.size() + test::PackageBytes(kFiles).size();
    for (std::size_t size = dataEnd + 1; size < good.size(); ++size) {
        EXPECT_EQ(ExtractInstaller(good.substr(0, size)), TExtractResult::Damaged) << size;
        EXPECT_EQ(Unpacked(), std::vector<std::string>{}) << size;
    }
    EXPECT_EQ(CheckInstaller(good.substr(0, dataEnd)), "");
    EXPECT_EQ(ExtractInstaller(good.substr(0, dataEnd)), TExtractResult::Unpacked);
    EXPECT_FALSE(AppendedPackageLayout(prefix.Host("TEMP/setup"))->Checksum);
}

// A stub and a package file joined by cat: the package part verifies, as a
// package file does.
TEST_F(IntegrityTest, AStubAndAPackageFileJoinedByOtherMeansVerifyThePackage) {
    const std::string joined = kStub + Written();
    EXPECT_EQ(CheckInstaller(joined), "");
    EXPECT_FALSE(AppendedPackageLayout(prefix.Host("TEMP/setup"))->StubChecksum);
    EXPECT_EQ(ExtractInstaller(joined), TExtractResult::Unpacked);
}

// The records come in their order, once each, sealed by the checksum.
TEST_F(IntegrityTest, RecordsUnknownTwiceOutOfOrderOrUnsealedAreDamage) {
    const std::string package = test::PackageBytes(kFiles);
    const std::string unpacked = "UNPACKED" + std::string(8, '\0'), stub = "XXH3STUB" + std::string(16, 's');
    const std::string checksum = "XXH3-128" + std::string(16, 'c');
    const std::map<std::string, std::string> trailers = {
        {"an unknown tag", "UNKNOWN!" + std::string(8, '\0') + checksum},
        {"a record twice", unpacked + unpacked + checksum},
        {"out of order", stub + unpacked + checksum},
        {"a record behind the checksum", checksum + unpacked},
        {"no checksum", unpacked + stub},
        {"a negative unpacked size", "UNPACKED" + std::string(8, '\xff') + checksum},
        {"a record cut short", unpacked.substr(0, 12) + checksum},
    };
    for (const auto& [label, trailer] : trailers) {
        TFileStream stream(Put(package + trailer), fmOpenRead);
        EXPECT_THROW(ReadPackageLayout(stream), EPackageDamaged) << label;
    }
    TFileStream stream(Put(package + unpacked + stub + checksum), fmOpenRead);
    EXPECT_EQ(ReadPackageLayout(stream).UnpackedSize, 0);
}

struct NameCase {
    std::string label, name, printed;
};

TEST(PrintableNameTest, EscapesWhatIsNoPrintableCharacter) {
    const std::vector<NameCase> cases = {
        {"plain", "setup.exe", "setup.exe"},
        {"escape sequence", "\x1b[2Jx", "\\x1B[2Jx"},
        {"tab and bell", "a\tb\a", "a\\x09b\\x07"},
        {"delete", "a\x7f", "a\\x7F"},
        {"UTF-8 Cyrillic", "файл.txt", "файл.txt"},
        {"C1 control in UTF-8", "a\xc2\x9b" "b", "a\\xC2\\x9Bb"},
        {"Windows-1251 bytes", "\xf4\xe0\xe9\xeb", "\\xF4\\xE0\\xE9\\xEB"},
        {"overlong slash", "\xc0\xaf", "\\xC0\\xAF"},
        {"cut-short sequence", "a\xd1", "a\\xD1"},
        {"backslash", "a\\b", "a\\x5Cb"},
    };
    for (const NameCase& c : cases) EXPECT_EQ(PrintableName(c.name), c.printed) << c.label;
}

}  // namespace
}  // namespace qor
