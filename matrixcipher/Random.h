#pragma once
// The cipher's randomness: a generator of non-negative integers seeded with
// the calendar time in whole seconds, so that everything drawn within one
// second comes out the same.

#include <ctime>
#include <random>
#include <vector>

namespace qor {

class TRandom {
public:
    explicit TRandom(std::time_t seconds);

    // One generated value modulo n.
    int Draw(int n);
    // n values drawn modulo n in turn, each drawn again while it equals one
    // drawn before it: a random ordering of 0..n-1.
    std::vector<int> DrawOrdering(int n);

private:
    std::mt19937 engine_;
};

}  // namespace qor
