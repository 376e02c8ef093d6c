/*
 * Runs one command per call: the first argument is looked up in a table that gives the number of
 * operands and the function to run. Help and version are answered before the lookup. The functions
 * report trouble by throwing, and RunCommandLine turns that into a message on err and a status, so
 * the table entries need no status of their own.
 */
#include "matrixcipher/CommandLine.h"

#include <exception>
#include <functional>
#include <map>

#include "matrixcipher/Cipher.h"
#include "matrixcipher/Matrix.h"

namespace qor::matrixcipher {

namespace {

constexpr const char* kUsage =
    "Usage: matrixcipher [COMMAND]\n"
    "The matrix-cipher test bench. Without a command its window opens.\n"
    "\n"
    "  --write-standard FILE        write the standard matrix to FILE\n"
    "  --random FILE                write a random matrix to FILE\n"
    "  --encipher MATRIX OUT TEXT   encipher the bytes of TEXT with the matrix file\n"
    "                               MATRIX into the cipher-text file OUT\n"
    "  --decipher MATRIX IN         decipher the cipher-text file IN with MATRIX and\n"
    "                               write the bytes to standard output as they are\n"
    "  --help                       show this help\n"
    "  --version                    show the version\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be used, 2 for bad usage.\n";

constexpr const char* kVersion = "matrixcipher (QOR) 1.0.0\n";

// The usage text promises these numbers to scripts; change both together.
enum { kDone = 0, kFailed = 1, kBadUsage = 2 };

using Arguments = std::vector<std::string>;

struct Command {
    std::size_t operands;
    std::function<void(const Arguments&, std::ostream& out)> run;
};

const std::map<std::string, Command>& Commands() {
    static const std::map<std::string, Command> commands = {
        {"--write-standard", {1, [](const Arguments& a, std::ostream&) { SaveMatrix(a[0], StandardMatrix); }}},
        {"--random", {1, [](const Arguments& a, std::ostream&) { SaveMatrix(a[0], MakeRandomMatrix()); }}},
        {"--encipher", {3, [](const Arguments& a, std::ostream&) { EncipherTextFile(a[0], a[1], a[2]); }}},
        {"--decipher", {2, [](const Arguments& a, std::ostream& out) {
             const Matrix matrix = LoadMatrix(a[0]);
             // The whole file is deciphered before the first byte goes to out, so a bad pair
             // leaves no partial text behind.
             const std::string text = DecipherTextFile(matrix, a[1]);
             // The flush brings a write error to light here, before status 0 is returned.
             if (!out.write(text.data(), std::streamsize(text.size())).flush())
                 throw Exception("Cannot write the deciphered text to standard output");
         }}},
    };
    return commands;
}

}  // namespace

int RunCommandLine(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    // The comma operator drops the stream and returns the status after it, here and in the
    // printing returns below.
    if (arguments.empty()) return err << kUsage, kBadUsage;
    const std::string& name = arguments.front();
    if (name == "--help") return out << kUsage, kDone;
    if (name == "--version") return out << kVersion, kDone;
    const auto command = Commands().find(name);
    if (command == Commands().end()) return err << "matrixcipher: unknown command " << name << "\n" << kUsage, kBadUsage;
    const Arguments operands(arguments.begin() + 1, arguments.end());
    // The count must match exactly: an unquoted TEXT of two words makes four operands for
    // --encipher and ends in status 2.
    if (operands.size() != command->second.operands)
        return err << "matrixcipher: " << name << " takes " << command->second.operands << " operand(s)\n" << kUsage,
               kBadUsage;
    try {
        command->second.run(operands, out);
        return kDone;
    } catch (const std::exception& error) {
        err << "matrixcipher: " << error.what() << "\n";
        return kFailed;
    }
}

}  // namespace qor::matrixcipher
