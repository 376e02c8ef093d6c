// One character enciphered and deciphered, and whole texts through the
// cipher-text file.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "matrixcipher/Cipher.h"
#include "matrixcipher/Random.h"
#include "platform/win/Exceptions.h"
#include "tests/matrixcipher/CipherFixture.h"

namespace qor {
namespace {

using test::FromOrderings;
using test::MatrixBytes;

// Groups (low to high) 0, 1, 2, 3: every group different, so every ordering
// but the identity changes it.
constexpr std::uint8_t kAllGroups = 0b11'10'01'00;

// Starts from the sorted ordering because next_permutation steps upwards and stops after the last
// one; from any later start the earlier orderings would be missed. Gives all 24.
std::vector<Ordering> AllOrderings() {
    std::vector<Ordering> all;
    Ordering o{0, 1, 2, 3};
    do all.push_back(o);
    while (std::next_permutation(o.begin(), o.end()));
    return all;
}

// Looks a row up by its ordering, independently of the cipher code. The -1 for no match can never
// equal a pair's second byte, so a missing row fails the comparison.
int RowOf(const Matrix& matrix, const Ordering& ordering) {
    for (int r = 0; r < kMatrixRows; ++r)
        if (RowOrdering(matrix, r) == ordering) return r;
    return -1;
}

// The two bytes of one character as they lie in the file: the enciphered byte first, then the row
// byte.
std::string Pair(std::uint8_t low, std::uint8_t high) { return {char(low), char(high)}; }

TEST(CipherCharTest, IdentityOrderingLeavesTheByte) {
    const Ordering identity{0, 1, 2, 3};
    for (int c = 0; c < 256; ++c) {
        const BitSet16 pair = EncipherCharWith(StandardMatrix, BitSet8(std::uint8_t(c)), identity);
        EXPECT_EQ(pair.Bits() & 0xFF, c);
        EXPECT_EQ(PairRow(pair), RowOf(StandardMatrix, identity));
    }
}

TEST(CipherCharTest, GroupsMoveToTheirPlaces) {
    // Group 0 (value 0) to place 1, group 1 (1) to place 2, group 2 (2) to
    // place 3, group 3 (3) to place 0.
    const Ordering ordering{1, 2, 3, 0};
    const BitSet16 pair = EncipherCharWith(StandardMatrix, BitSet8(kAllGroups), ordering);
    // From place 3 down to place 0 the values are 2, 1, 0, 3. ordering[g] is the place group g
    // moves to, not the group that place g takes.
    EXPECT_EQ(pair.Bits() & 0xFF, 0b10'01'00'11);
    EXPECT_EQ(pair.Bits() >> 8, RowOf(StandardMatrix, ordering));
    EXPECT_EQ(DecipherPair(StandardMatrix, pair).Bits(), kAllGroups);
}

TEST(CipherCharTest, EveryByteAndOrderingComesBack) {
    // The random matrix holds the orderings in other rows, so a row number tied to the standard
    // matrix would show up here.
    for (const Matrix& matrix : {StandardMatrix, MakeRandomMatrix(1765000000)}) {
        for (const Ordering& ordering : AllOrderings())
            for (int c = 0; c < 256; ++c) {
                const BitSet16 pair = EncipherCharWith(matrix, BitSet8(std::uint8_t(c)), ordering);
                // ASSERT rather than EXPECT: the first failure ends the test instead of repeating
                // through thousands of combinations.
                ASSERT_EQ(pair.Bits() >> 8, RowOf(matrix, ordering));  // 0..23, bits 5..7 clear
                ASSERT_EQ(DecipherPair(matrix, pair).Bits(), c);
            }
    }
}

TEST(CipherCharTest, OneSecondGivesOneOrdering) {
    const std::time_t second = 1765432100;
    TRandom random(second);
    // Draws the expected ordering the way EncipherChar has to: a generator started from the same
    // second, and its first draw. All characters enciphered within one second therefore share an
    // ordering and a row.
    const std::vector<int> drawn = random.DrawOrdering(kGroups);
    const Ordering expected{drawn[0], drawn[1], drawn[2], drawn[3]};
    for (int c : {'E', 'd', 'i', 't', '2'}) {
        const BitSet16 pair = EncipherChar(StandardMatrix, BitSet8(std::uint8_t(c)), second);
        EXPECT_EQ(pair, EncipherCharWith(StandardMatrix, BitSet8(std::uint8_t(c)), expected));
    }
    // Another second draws again; over a few seconds the orderings vary.
    std::set<int> rows;
    // The seconds are fixed, so the outcome is the same on each run. Eight of them need to give
    // just two different rows.
    for (std::time_t s = second; s < second + 8; ++s) rows.insert(PairRow(EncipherChar(StandardMatrix, BitSet8(0), s)));
    EXPECT_GT(rows.size(), 1u);
}

TEST(CipherCharTest, DrawnOrderingsAreOrderings) {
    for (std::time_t s = 0; s < 200; ++s) {
        TRandom random(s);
        const std::vector<int> drawn = random.DrawOrdering(kGroups);
        // The cipher needs every place exactly once; a repeated place would lose a group for good.
        ASSERT_TRUE(IsOrdering({drawn[0], drawn[1], drawn[2], drawn[3]})) << s;
    }
}

TEST(CipherCharTest, NoMatchingRowLeavesTheSecondByteZero) {
    // An all-zero matrix has (0, 0, 0, 0) in every row, so the ordering is found nowhere. The
    // groups are still moved, but the zero second byte looks just like a real row 0, and the pair
    // can't be turned back with this matrix.
    const BitSet16 pair = EncipherCharWith(Matrix{}, BitSet8(kAllGroups), {3, 2, 1, 0});
    EXPECT_EQ(pair.Bits() >> 8, 0);
    EXPECT_EQ(pair.Bits() & 0xFF, 0b00'01'10'11);
}

TEST(CipherCharTest, DecipheringIgnoresTheTopBitsAndReadsRowsAsTheyAre) {
    const BitSet16 pair = EncipherCharWith(StandardMatrix, BitSet8(kAllGroups), {2, 0, 3, 1});
    // 0xE000 sets bits 5..7 of the row byte. The row number is in the five bits below them, so the
    // result must not change.
    EXPECT_EQ(DecipherPair(StandardMatrix, BitSet16(std::uint16_t(pair.Bits() | 0xE000))).Bits(), kAllGroups);

    // A row that is no ordering takes several groups from one place.
    const Matrix allZero;
    // Place 0 of the byte 0x02 holds 2, and all four groups are read from there, which gives 2
    // four times.
    EXPECT_EQ(DecipherPair(allZero, BitSet16(0x00'02)).Bits(), 0b10'10'10'10);
    // 24 is the first number past the last row, 23. Five bits can hold up to 31, so the check
    // can't be left to the mask.
    EXPECT_THROW(DecipherPair(StandardMatrix, BitSet16(24 << 8)), std::out_of_range);
    EXPECT_EQ(PairRow(BitSet16(0xFF'00)), 31);
}

TEST(CipherCharTest, AnotherWellFormedMatrixGivesOtherBytes) {
    const Ordering ordering{1, 2, 3, 0};
    const int row = RowOf(StandardMatrix, ordering);
    // The same orderings with row `row` swapped with its neighbour.
    Matrix other = StandardMatrix;
    // Swapping two rows keeps the set of orderings, so the matrix stays well formed, yet the row
    // number in the pair now picks the neighbour's ordering. The swap needs `row` to be below 23.
    std::swap(other.Entry[row], other.Entry[row + 1]);
    ASSERT_TRUE(IsWellFormed(other));
    const BitSet16 pair = EncipherCharWith(StandardMatrix, BitSet8(kAllGroups), ordering);
    EXPECT_NE(DecipherPair(other, pair).Bits(), kAllGroups);
}

class CipherFileTest : public test::InWorkFolder {
protected:
    // The base must go first: it enters the work folder, and the matrix file has to be saved there
    // for the tests to find it by its bare name.
    void SetUp() override {
        InWorkFolder::SetUp();
        SaveMatrix("very2.qfm", MakeRandomMatrix());
    }
};

TEST_F(CipherFileTest, Edit2GivesTenBytesAndComesBack) {
    EncipherTextFile("very2.qfm", "test.enc", "Edit2");
    const std::string pairs = Read("test.enc");
    ASSERT_EQ(pairs.size(), 10u);
    // The odd offsets hold the row bytes. The cast keeps a byte of 128 or more from turning
    // negative and passing the test.
    for (std::size_t i = 1; i < pairs.size(); i += 2) EXPECT_LT(std::uint8_t(pairs[i]), 24) << i;
    EXPECT_EQ(DecipherTextFile(LoadMatrix("very2.qfm"), "test.enc"), "Edit2");
}

TEST_F(CipherFileTest, EveryByteValueComesBack) {
    // Includes the zero byte and those above 127, so neither the text nor the file may be treated
    // as a C string.
    std::string text(256, '\0');
    std::iota(text.begin(), text.end(), char(0));
    EncipherTextFile("very2.qfm", "all.enc", text);
    EXPECT_EQ(Read("all.enc").size(), 512u);
    EXPECT_EQ(DecipherTextFile(LoadMatrix("very2.qfm"), "all.enc"), text);
}

TEST_F(CipherFileTest, LongTextCrossesReadChunks) {
    std::string text;
    // The file becomes 200,000 bytes long, and a pair must stay together wherever a read ends.
    for (int i = 0; i < 100'000; ++i) text += char('a' + i % 26);
    EncipherTextFile("very2.qfm", "long.enc", text);
    EXPECT_EQ(DecipherTextFile(LoadMatrix("very2.qfm"), "long.enc"), text);
}

TEST_F(CipherFileTest, EmptyTextGivesAnEmptyFileAndBack) {
    Write("test.enc", "old contents");
    // An empty text is still written: the old contents must go, not stay behind.
    EncipherTextFile("very2.qfm", "test.enc", "");
    EXPECT_EQ(Read("test.enc"), "");
    EXPECT_EQ(DecipherTextFile(LoadMatrix("very2.qfm"), "test.enc"), "");
}

TEST_F(CipherFileTest, OddLastByteBorrowsTheRowBeforeIt) {
    const Ordering ordering{1, 2, 3, 0};
    const BitSet16 pair = EncipherCharWith(StandardMatrix, BitSet8(kAllGroups), ordering);
    const auto low = std::uint8_t(pair.Bits()), high = std::uint8_t(pair.Bits() >> 8);
    // Three bytes: the last has no row byte of its own and is deciphered with the `high` of the
    // pair before it, so both characters come out as kAllGroups.
    Write("odd.enc", Pair(low, high) + char(low));
    EXPECT_EQ(DecipherTextFile(StandardMatrix, "odd.enc"), std::string(2, char(kAllGroups)));

    // One byte alone: the second byte is 0, the matrix's row 0.
    Write("one.enc", std::string(1, char(0b10'01'00'11)));
    const BitSet8 expected = DecipherPair(StandardMatrix, BitSet16(0b10'01'00'11));
    EXPECT_EQ(DecipherTextFile(StandardMatrix, "one.enc"), std::string(1, char(expected.Bits())));
}

TEST_F(CipherFileTest, ShortMatrixFilesStillDecipherByTheirRules) {
    // Two bytes: row 0 the identity, rows 1..23 all repeat (3, 2, 1, 0).
    Write("short.qfm", std::string{char(228), char(27)});
    const Matrix matrix = LoadMatrix("short.qfm");
    // Row 0 gives the byte back unchanged, while rows 23 and 5 both come from the repeated byte
    // and reverse its groups.
    Write("c.enc", Pair(kAllGroups, 0) + Pair(kAllGroups, 23) + Pair(kAllGroups, 5));
    const std::string reversed(1, char(0b00'01'10'11));
    EXPECT_EQ(DecipherTextFile(matrix, "c.enc"), std::string(1, char(kAllGroups)) + reversed + reversed);

    Write("empty.qfm", "");  // every row (0, 0, 0, 0): group 0's place read four times
    EXPECT_EQ(DecipherTextFile(LoadMatrix("empty.qfm"), "c.enc"), std::string(3, '\0'));
}

TEST_F(CipherFileTest, RowsBeyond23AreADamagedFile) {
    for (int row = 24; row < 32; ++row) {
        // The top bits are set as well, so the message must give the masked number: row 24 is
        // stored as 248. The damaged pair is the third, so its offset counted from 0 is 4.
        Write("bad.enc", Pair('a', 0) + Pair('b', 3) + Pair('c', std::uint8_t(row | 0xE0)) + Pair('d', 1));
        try {
            DecipherTextFile(StandardMatrix, "bad.enc");
            FAIL() << "row " << row << " deciphered";
        } catch (const ECipherError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("bad.enc"), std::string::npos) << message;
            EXPECT_NE(message.find("row " + std::to_string(row)), std::string::npos) << message;
            EXPECT_NE(message.find("byte 4"), std::string::npos) << message;
        }
    }
    // Bits 5..7 alone are no damage.
    Write("top.enc", Pair(kAllGroups, 0xE0));
    // 0xE0 masks to row 0, the identity in the standard matrix, so the byte comes back as it was.
    EXPECT_EQ(DecipherTextFile(StandardMatrix, "top.enc"), std::string(1, char(kAllGroups)));
}

TEST_F(CipherFileTest, MalformedMatrixIsRefusedBeforeAnythingIsWritten) {
    const std::string standard = MatrixBytes(StandardMatrix);
    Matrix twice = StandardMatrix;
    // With one row there twice, some ordering has no row, and characters drawn with it could not
    // be deciphered.
    twice.Entry[5] = twice.Entry[6];
    // Loading fills up the short ones by repeating a byte, so even 23 bytes give a matrix with two
    // equal rows. The last one has the full length and fails on its contents alone.
    const std::string malformed[] = {"", standard.substr(0, 5), standard.substr(0, 23), MatrixBytes(twice)};
    for (const std::string& bytes : malformed) {
        Write("bad.qfm", bytes);
        // Written again for each matrix, so the check below speaks for this round only.
        Write("test.enc", "kept");
        try {
            EncipherTextFile("bad.qfm", "test.enc", "Edit2");
            FAIL() << "enciphered with a " << bytes.size() << "-byte matrix";
        } catch (const ECipherError& error) {
            EXPECT_NE(std::string(error.what()).find("bad.qfm"), std::string::npos) << error.what();
        }
        EXPECT_EQ(Read("test.enc"), "kept");
        // With no earlier file there, a refusal must not leave an empty one behind either.
        EXPECT_THROW(EncipherTextFile("bad.qfm", "new.enc", "x"), ECipherError);
        EXPECT_FALSE(Exists("new.enc"));
    }
    // A long file's first 24 bytes make a good matrix.
    Write("long.qfm", standard + "junk");
    EncipherTextFile("long.qfm", "test.enc", "ok");
    EXPECT_EQ(DecipherTextFile(LoadMatrix("long.qfm"), "test.enc"), "ok");
}

TEST_F(CipherFileTest, FileErrorsLeaveTheCipherFileAlone) {
    Write("test.enc", "kept");
    try {
        // The matrix is read before the output is touched, so a missing one costs nothing.
        EncipherTextFile("missing.qfm", "test.enc", "Edit2");
        FAIL() << "no error";
    } catch (const EFOpenError& error) {
        EXPECT_STREQ(error.what(), "Cannot open file missing.qfm");
    }
    EXPECT_EQ(Read("test.enc"), "kept");

    std::filesystem::create_directory("folder.enc");
    try {
        // The matrix is good here, so the error can come only from the output name.
        EncipherTextFile("very2.qfm", "folder.enc", "Edit2");
        FAIL() << "no error";
    } catch (const EFCreateError& error) {
        EXPECT_STREQ(error.what(), "Cannot create file folder.enc: it is a folder, not a regular file");
    }
    try {
        DecipherTextFile(StandardMatrix, "missing.enc");
        FAIL() << "no error";
    } catch (const EFOpenError& error) {
        EXPECT_STREQ(error.what(), "Cannot open file missing.enc");
    }
}

}  // namespace
}  // namespace qor
