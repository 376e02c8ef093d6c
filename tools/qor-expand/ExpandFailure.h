#pragma once
// Ends the expansion with a message and exit status 1.

#include <stdexcept>

namespace qor {

class ExpandFailure : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace qor
