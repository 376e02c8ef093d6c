/*
 * Draws numbers and orderings from one seeded engine whose state moves on with every value, so the
 * order of calls decides the results.
 */
#include "matrixcipher/Random.h"

#include <algorithm>

namespace qor {

TRandom::TRandom(std::time_t seconds) : engine_(static_cast<std::mt19937::result_type>(seconds)) {}

// n must be above 0, being the modulus.
int TRandom::Draw(int n) { return static_cast<int>(engine_() % static_cast<unsigned>(n)); }

std::vector<int> TRandom::DrawOrdering(int n) {
    std::vector<int> drawn;
    drawn.reserve(static_cast<std::size_t>(n));
    while (int(drawn.size()) < n) {
        const int value = Draw(n);
        if (std::find(drawn.begin(), drawn.end(), value) == drawn.end()) drawn.push_back(value);
    }
    return drawn;
}

}  // namespace qor
