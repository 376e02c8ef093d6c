// The bit sets, the matrix value, its file and the random matrix.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "matrixcipher/BitSet.h"
#include "matrixcipher/Matrix.h"
#include "platform/win/Exceptions.h"
#include "platform/win/OutputFile.h"
#include "tests/matrixcipher/CipherFixture.h"

namespace qor {
namespace {

using test::FromOrderings;
using test::MatrixBytes;

// Checks the bit sets at three widths, the matrix of orderings, its 24-byte file form and the
// random matrix made from a time. The bit-set tests run once for each width. The matrix tests
// damage a good list of rows and rebuild it with FromOrderings, while the file tests work in the
// fixture's folder and compare raw bytes with those of MatrixBytes. StandardMatrix is the
// yardstick: a random matrix must hold the same rows, merely in another order.
template <class Set>
class BitSetTest : public ::testing::Test {};
using BitSets = ::testing::Types<BitSet8, BitSet16, BitSet32>;
TYPED_TEST_SUITE(BitSetTest, BitSets);

TYPED_TEST(BitSetTest, GetSetAndClearFollowTheRules) {
    TypeParam set;
    const int width = TypeParam::kWidth;
    set.Set(0, 1);
    set.Set(width - 1, 3);  // the lowest bit of the value counts
    set.Set(1, 2);          // lowest bit 0
    EXPECT_EQ(set.Get(0), 1);
    EXPECT_EQ(set.Get(1), 0);
    EXPECT_EQ(set.Get(width - 1), 1);
    // Bits 0 and width - 1 remain, so 0x81 for the 8-bit set. The 64-bit constant keeps the shift
    // by 31 valid for the 32-bit set.
    EXPECT_EQ(std::uint64_t(set.Bits()), 1ull | 1ull << (width - 1));

    const auto before = set.Bits();
    set.Set(width, 1);  // outside: nothing changes
    set.Set(-1, 1);
    EXPECT_EQ(set.Bits(), before);
    EXPECT_EQ(set.Get(width), 0);
    // With 48, 56 or 72 as the index, a bare 32-bit shift would be undefined, so Get has to
    // compare the index with the width first.
    EXPECT_EQ(set.Get(width + 40), 0);
    EXPECT_EQ(set.Get(-1), 0);

    set.Set(0, 0);
    EXPECT_EQ(set.Get(0), 0);
    set.Clear();
    EXPECT_EQ(set.Bits(), 0u);
}

// Four values can be ordered in 4! = 24 ways and there are 24 rows, so 24 distinct valid orderings
// mean that none is missing and none repeats.
TEST(MatrixTest, StandardMatrixHoldsEveryOrderingOnce) {
    EXPECT_TRUE(IsWellFormed(StandardMatrix));
    std::set<Ordering> orderings;
    for (int r = 0; r < kMatrixRows; ++r) {
        const Ordering ordering = RowOrdering(StandardMatrix, r);
        EXPECT_TRUE(IsOrdering(ordering)) << "row " << r;
        orderings.insert(ordering);
        // Entries are single bits; two of them form one group number.
        for (int j = 0; j < kRowEntries; ++j) EXPECT_LE(StandardMatrix.Entry[r][j], 1) << r << "," << j;
    }
    EXPECT_EQ(orderings.size(), 24u);
}

// Each pair holds the low bit first: entries 0,1 give 0 + 2 * 1 = 2.
TEST(MatrixTest, RowGroupNumbersComeFromEntryPairs) {
    Matrix matrix;
    // t0 = 1 (bits 0,1 = 1,0), t1 = 2 (0,1), t2 = 3 (1,1), t3 = 0.
    matrix.Entry[5] = {1, 0, 0, 1, 1, 1, 0, 0};
    EXPECT_EQ(RowOrdering(matrix, 5), (Ordering{1, 2, 3, 0}));
    // Row 23 is the last one, so 24 is the nearest index that must throw.
    EXPECT_THROW(RowOrdering(matrix, 24), std::out_of_range);
}

TEST(MatrixTest, MalformedMatricesAreRecognised) {
    std::vector<Ordering> rows;
    for (int r = 0; r < kMatrixRows; ++r) rows.push_back(RowOrdering(StandardMatrix, r));
    // The undamaged rows pass through FromOrderings first, so the failures below come from the
    // damage and not from the rebuilding.
    EXPECT_TRUE(IsWellFormed(FromOrderings(rows)));

    auto twice = rows;
    // Row 7 is still a valid ordering; only the rule that no two rows are equal is broken.
    twice[7] = twice[3];
    EXPECT_FALSE(IsWellFormed(FromOrderings(twice)));
    auto notAnOrdering = rows;
    // Here the row itself is wrong: 0 occurs twice and 3 is missing.
    notAnOrdering[23] = {0, 0, 1, 2};
    EXPECT_FALSE(IsWellFormed(FromOrderings(notAnOrdering)));
    EXPECT_FALSE(IsWellFormed(Matrix{}));
    EXPECT_FALSE(IsOrdering({0, 1, 2, 2}));
    EXPECT_TRUE(IsOrdering({3, 1, 0, 2}));
}

class MatrixFileTest : public test::InWorkFolder {};

// Each group number takes two bits of the byte, t0 the lowest. The terms left out of the sums
// below are those whose number is 0.
TEST_F(MatrixFileTest, FileByteIsT0Plus4T1Plus16T2Plus64T3) {
    struct Case {
        Ordering t;
        unsigned byte;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, 0 + 4 * 1 + 16 * 2 + 64 * 3},  // 228
        {{3, 2, 1, 0}, 3 + 4 * 2 + 16 * 1},           // 27
        {{1, 3, 0, 2}, 1 + 4 * 3 + 64 * 2},           // 141
        {{2, 0, 3, 1}, 2 + 16 * 3 + 64 * 1},          // 114
    };
    std::vector<Ordering> rows;
    for (const Case& c : cases) rows.push_back(c.t);
    SaveMatrix("rows.qfm", FromOrderings(rows));
    const std::string bytes = Read("rows.qfm");
    ASSERT_EQ(bytes.size(), 24u);
    // The cast matters where char is signed: 228 would otherwise compare as -28.
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(std::uint8_t(bytes[i]), cases[i].byte) << i;
    EXPECT_EQ(bytes.substr(4), std::string(20, '\0'));  // empty rows
}

TEST_F(MatrixFileTest, SavedMatrixLoadsBackAndReplacesALongerFile) {
    // A save that overwrote without truncating would leave 76 of these bytes behind the 24 new
    // ones.
    Write("standart.qfm", std::string(100, 'x'));
    SaveMatrix("standart.qfm", StandardMatrix);
    EXPECT_EQ(Read("standart.qfm"), MatrixBytes(StandardMatrix));
    EXPECT_EQ(LoadMatrix("standart.qfm"), StandardMatrix);
}

// Loading never fails on length: the last byte read fills the rows that are missing, an empty file
// gives zero bytes, and anything after byte 24 is ignored.
TEST_F(MatrixFileTest, ShortLongAndEmptyFilesLoadByTheOldRules) {
    const std::string full = MatrixBytes(StandardMatrix);
    struct Case {
        const char* what;
        std::string file;
        std::string rows;  // the 24 bytes the loaded matrix holds
    };
    const Case cases[] = {
        {"empty", "", std::string(24, '\0')},
        {"one byte", full.substr(0, 1), std::string(24, full[0])},
        {"ten bytes", full.substr(0, 10), full.substr(0, 10) + std::string(14, full[9])},
        {"23 bytes", full.substr(0, 23), full.substr(0, 23) + full[22]},
        {"exact", full, full},
        {"long", full + "\x01\x02\x03trailing", full},
    };
    for (const Case& c : cases) {
        Write("m.qfm", c.file);
        // Bytes are compared because the result need not be well formed: the one-byte file loads
        // as 24 equal rows.
        EXPECT_EQ(MatrixBytes(LoadMatrix("m.qfm")), c.rows) << c.what;
    }
}

TEST_F(MatrixFileTest, FileErrorsNameTheFile) {
    try {
        LoadMatrix("missing.qfm");
        FAIL() << "no error";
    } catch (const EFOpenError& error) {
        EXPECT_STREQ(error.what(), "Cannot open file missing.qfm");
    }
    std::filesystem::create_directory("folder.qfm");
    try {
        SaveMatrix("folder.qfm", StandardMatrix);
        FAIL() << "no error";
    } catch (const EFCreateError& error) {
        EXPECT_STREQ(error.what(), "Cannot create file folder.qfm: it is a folder, not a regular file");
    }
    // A missing parent folder raises the same error type as a name that is taken by a folder.
    EXPECT_THROW(SaveMatrix("no-such-folder/m.qfm", StandardMatrix), EFCreateError);
}

TEST(RandomMatrixTest, HoldsTheStandardRowsInAnotherOrder) {
    const std::string standard = MatrixBytes(StandardMatrix);
    // A multiset ignores the order of the rows but keeps their number, so a lost or doubled row
    // shows.
    const std::multiset<char> standardRows(standard.begin(), standard.end());
    int reordered = 0;
    for (std::time_t second : {0, 1, 2, 1765000000, 1765000001}) {
        const Matrix matrix = MakeRandomMatrix(second);
        EXPECT_TRUE(IsWellFormed(matrix)) << second;
        const std::string rows = MatrixBytes(matrix);
        EXPECT_EQ(std::multiset<char>(rows.begin(), rows.end()), standardRows) << second;
        reordered += rows != standard;
    }
    // One of the five seconds may happen to give the standard order without failing the test.
    EXPECT_GE(reordered, 4);
}

// The matrix depends on the second alone, so two calls within the same second yield the same one;
// neighbouring seconds must still differ.
TEST(RandomMatrixTest, OneSecondGivesOneMatrixAndAnotherSecondAnother) {
    EXPECT_EQ(MakeRandomMatrix(1765000000), MakeRandomMatrix(1765000000));
    EXPECT_NE(MakeRandomMatrix(1765000000), MakeRandomMatrix(1765000001));
}

// A FIFO would be read as a matrix while a writer fills it, or block for
// ever without one: it is refused. Here the test holds the other end open
// with a whole matrix in it, so an unguarded reader would take it.
TEST_F(MatrixFileTest, AFifoIsNoMatrixFile) {
    ASSERT_EQ(::mkfifo("fifo.qfm", 0644), 0);
    // Opened for both reading and writing, the FIFO needs no second process: the open does not
    // wait for a peer and the write below has a reader.
    const int fifo = ::open("fifo.qfm", O_RDWR | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    const std::string bytes = test::MatrixBytes(StandardMatrix);
    // 24 bytes fit into the pipe's buffer, so the non-blocking write takes them in one piece.
    ASSERT_EQ(::write(fifo, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    try {
        LoadMatrix("fifo.qfm");
        // Unlike FAIL, this does not return, so the descriptor is still closed below.
        ADD_FAILURE() << "read a FIFO";
    } catch (const EInputRefused& error) {
        EXPECT_STREQ(error.what(), "Cannot open file fifo.qfm: it is a FIFO, not a regular file");
    }
    ::close(fifo);
}

TEST_F(MatrixFileTest, RandomMatrixWrittenAndReadBackKeepsItsOrderings) {
    const Matrix random = MakeRandomMatrix();
    SaveMatrix("very2.qfm", random);
    const Matrix loaded = LoadMatrix("very2.qfm");
    EXPECT_EQ(loaded, random);
    EXPECT_TRUE(IsWellFormed(loaded));
}

}  // namespace
}  // namespace qor
