#pragma once
// The cipher builds and reads every value one bit at a time: a character is a
// BitSet8, a cipher pair a BitSet16, a group or row number a BitSet32.

#include <cstdint>

namespace qor {

template <class Word>
class BitSet {
public:
    static constexpr int kWidth = int(sizeof(Word)) * 8;

    constexpr BitSet() = default;
    constexpr explicit BitSet(Word bits) : bits_(bits) {}

    // 0 or 1; 0 for an index outside the set.
    constexpr int Get(int index) const { return Inside(index) ? (bits_ >> index) & 1 : 0; }
    // Stores the lowest bit of value; an index outside the set changes nothing.
    constexpr void Set(int index, int value) {
        if (!Inside(index)) return;
        const Word mask = Word(Word{1} << index);
        bits_ = (value & 1) ? Word(bits_ | mask) : Word(bits_ & ~mask);
    }
    constexpr void Clear() { bits_ = 0; }

    constexpr Word Bits() const { return bits_; }
    constexpr bool operator==(const BitSet&) const = default;

private:
    static constexpr bool Inside(int index) { return index >= 0 && index < kWidth; }
    Word bits_ = 0;
};

using BitSet8 = BitSet<std::uint8_t>;
using BitSet16 = BitSet<std::uint16_t>;
using BitSet32 = BitSet<std::uint32_t>;

}  // namespace qor
