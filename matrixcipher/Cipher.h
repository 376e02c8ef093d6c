#pragma once
// The transposition cipher: each character byte becomes a pair of bytes, the
// byte with its four 2-bit groups moved and the number of the matrix row
// that holds the ordering used. A cipher-text file is these pairs in text
// order, nothing else.

#include <ctime>
#include <string>
#include <string_view>

#include "matrixcipher/BitSet.h"
#include "matrixcipher/Matrix.h"
#include "platform/win/Exceptions.h"

namespace qor {

// A matrix or cipher-text file the cipher cannot work with.
class ECipherError : public Exception {
    using Exception::Exception;
};

// The character with group k moved to place ordering[k] in bits 0..7, and in
// bits 8..12 the first matrix row holding that ordering (0 when none does).
BitSet16 EncipherCharWith(const Matrix& matrix, BitSet8 character, const Ordering& ordering);
// The same with an ordering drawn from the generator seeded with the given
// second: characters enciphered within one second share their ordering.
BitSet16 EncipherChar(const Matrix& matrix, BitSet8 character, std::time_t seconds = std::time(nullptr));

// The matrix row a pair names: its bits 8..12 (0..31).
int PairRow(BitSet16 pair);
// Moves the groups back by the row the pair names, which must exist
// (std::out_of_range for rows 24..31).
BitSet8 DecipherPair(const Matrix& matrix, BitSet16 pair);

// Loads the matrix file and, unless it holds every ordering once, refuses
// (ECipherError) before anything is written: a pair enciphered with another
// matrix may be impossible to turn back. Then writes one pair per byte of
// text into the cipher-text file, replaced whole or not at all; a cipher-text
// file that is the matrix file itself is refused.
void EncipherTextFile(const std::string& matrixFile, const std::string& cipherFile, std::string_view text);

// The bytes deciphered from a cipher-text file (a regular file: a FIFO is
// refused rather than waited on). An odd last byte is
// deciphered with the second byte of the pair before it (0 for a one-byte
// file). A pair naming a row beyond 23 comes only from a damaged or foreign
// file: ECipherError naming the file, and nothing is given out.
std::string DecipherTextFile(const Matrix& matrix, const std::string& cipherFile);

}  // namespace qor
