#pragma once
// Shared by the cipher tests: a throw-away working folder (file names
// without a folder land there, as the programs use them) and file helpers.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "matrixcipher/Matrix.h"
#include "tests/support/TempPrefix.h"

namespace qor::test {

class InWorkFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::string Read(const std::string& name) { return ReadFile(name); }
    static void Write(const std::string& name, const std::string& bytes) {
        WriteFile(std::filesystem::absolute(name), bytes);
    }
    static bool Exists(const std::string& name) { return std::filesystem::exists(name); }

private:
    TempPrefix prefix_;
    std::filesystem::path previous_;
};

// A matrix whose rows hold the given orderings.
Matrix FromOrderings(const std::vector<Ordering>& rows);
// The 24 file bytes of a matrix.
std::string MatrixBytes(const Matrix& matrix);

}  // namespace qor::test
