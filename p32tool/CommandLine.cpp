/*
 * Runs one batch command per call. RunCommandLine looks up the first word in kCommands,
 * ParseArguments sorts the remaining words, Expect compares them with the table row, and the row's
 * function does the work. Failures travel as exceptions up to RunCommandLine, which turns them
 * into a message and an exit code. The command functions read all their inputs before they open an
 * output, and commit last.
 */
#include "p32tool/CommandLine.h"

#include <cctype>
#include <functional>
#include <optional>
#include <stdexcept>

#include "p32/Composite.h"
#include "p32/P32.h"
#include "p32tool/HexText.h"
#include "p32tool/Pictures.h"
#include "platform/gfx/Canvas.h"
#include "platform/win/Exceptions.h"
#include "platform/win/OutputFile.h"

#ifndef QOR_VERSION
#define QOR_VERSION "unknown"
#endif

namespace qor {

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "Usage: p32tool [FILE.p32]              open the window (showing FILE.p32)\n"
    "       p32tool --merge COLOR ALPHA -o OUT.p32\n"
    "                 write a P32 picture: colours from COLOR, alpha from the red\n"
    "                 channel of ALPHA (BMP of any depth, or PNG)\n"
    "       p32tool --split IN.p32 COLOR.bmp ALPHA.bmp\n"
    "                 write the colours and the alpha (as grey) as 24-bit BMPs\n"
    "       p32tool --composite IN.p32 --background RRGGBB -o OUT.bmp\n"
    "                 composite IN over a solid colour (hex) into a 24-bit BMP\n"
    "       p32tool --hex2bmp IN.txt -o OUT.bmp\n"
    "                 convert a hex text (\"W x H\", then W*H hex greys) into a BMP\n"
    "       p32tool --help | --version\n";

// A command line that makes no sense.
class EUsage : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The command's words: operands in order, and the values of -o and
// --background.
struct TArguments {
    std::vector<std::string> Operands;
    std::optional<std::string> Output;
    std::optional<std::string> Background;
};

// Starts at 1 because args[0] is the command itself. Options may stand before, between or after
// the operands.
TArguments ParseArguments(const std::vector<std::string>& args) {
    TArguments result;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-o" || a == "--background") {
            if (i + 1 >= args.size()) throw EUsage(a + " needs a value");
            // A reference into result, so the one assignment below serves both options.
            auto& slot = a == "-o" ? result.Output : result.Background;
            if (slot) throw EUsage(a + " given twice");
            // The next word is taken as it is, even with a leading dash: "-o --x" names the output
            // "--x".
            slot = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not get here; it counts as an operand.
            throw EUsage("unknown option " + a);
        } else {
            result.Operands.push_back(a);
        }
    }
    return result;
}

// Once this returns, the command functions may index Operands and dereference Output and
// Background without checks of their own. An option the command does not take is an error too, not
// ignored.
void Expect(const TArguments& a, std::size_t operands, bool output, bool background, const std::string& command) {
    if (a.Operands.size() != operands)
        throw EUsage(command + " takes " + std::to_string(operands) + " file name" + (operands == 1 ? "" : "s"));
    if (output != bool(a.Output)) throw EUsage(command + (output ? " needs -o OUT" : " takes no -o"));
    if (background != bool(a.Background))
        throw EUsage(command + (background ? " needs --background RRGGBB" : " takes no --background"));
}

TColor ParseColour(const std::string& text) {
    // Checked digit by digit because stoul alone would accept a sign or leading space and stop
    // quietly at the first wrong character. "ff8000" gives 255, 128, 0; with six digits at most,
    // the red part needs no mask.
    bool hex = text.size() == 6;
    for (char c : text) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
    if (!hex) throw EUsage("the background colour must be six hexadecimal digits RRGGBB, not \"" + text + "\"");
    const unsigned long v = std::stoul(text, nullptr, 16);
    return RGB(int(v >> 16), int((v >> 8) & 0xff), int(v & 0xff));
}

void Merge(const TArguments& a) {
    const TBitmap colour = LoadPicture24(a.Operands[0]);
    const TBitmap alpha = LoadPicture24(a.Operands[1]);
    TOutputFile out = OutputFileFor(*a.Output, a.Operands);
    WriteP32(out, colour, alpha);
    out.Commit();
}

void SplitP32(const TArguments& a) {
    TBitmap colour, alpha;
    ReadP32(a.Operands[0], colour, alpha);
    // Only the first operand is an input here. The list is therefore built by hand: a.Operands
    // would also contain the output names themselves.
    TOutputFile colourOut = OutputFileFor(a.Operands[1], {a.Operands[0]});
    TOutputFile alphaOut = OutputFileFor(a.Operands[2], {a.Operands[0]});
    colour.SaveToFile(colourOut);
    alpha.SaveToFile(alphaOut);
    // Both pictures are saved before either is committed, so a failed save leaves both final names
    // as they were.
    colourOut.Commit();
    alphaOut.Commit();
}

void Composite(const TArguments& a) {
    // Parsed before any file is opened, so a bad colour is reported as a usage error even when the
    // input is missing as well.
    const TColor background = ParseColour(*a.Background);
    TBitmap colour, alpha;
    ReadP32(a.Operands[0], colour, alpha);
    TBitmap result(colour.Width(), colour.Height());
    result.Canvas().Brush.Color = background;
    result.Canvas().Brush.Style = bsSolid;
    // Must come before CompositeP32, which blends over whatever result already holds.
    result.Canvas().FillRect({0, 0, result.Width(), result.Height()});
    CompositeP32(result, {0, 0}, colour, alpha);
    TOutputFile out = OutputFileFor(*a.Output, a.Operands);
    result.SaveToFile(out);
    out.Commit();
}

void HexToBmp(const TArguments& a) {
    const TBitmap picture = ReadHexText(a.Operands[0]);
    TOutputFile out = OutputFileFor(*a.Output, a.Operands);
    picture.SaveToFile(out);
    out.Commit();
}

struct TCommand {
    const char* Name;
    std::size_t Operands;
    bool Output;
    bool Background;
    std::function<void(const TArguments&)> Run;
};

// Each row gives the operand count, then whether -o and --background are required; false means the
// option is refused. A new command needs a row here and its text in kUsage.
const TCommand kCommands[] = {
    {"--merge", 2, true, false, Merge},
    {"--split", 3, false, false, SplitP32},
    {"--composite", 1, true, true, Composite},
    {"--hex2bmp", 1, true, false, HexToBmp},
};

}  // namespace

// With a start position of 0, rfind tests only the beginning: "--merge" matches, while "-o" or a
// file name does not.
bool IsBatchCommandLine(const std::vector<std::string>& args) { return !args.empty() && args[0].rfind("--", 0) == 0; }

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        if (args.empty()) throw EUsage("no command");
        // Help and version are answered before ParseArguments runs, so words after them are
        // ignored.
        if (args[0] == "--help") {
            out << kUsage;
            return 0;
        }
        if (args[0] == "--version") {
            out << "p32tool " << QOR_VERSION << '\n';
            return 0;
        }
        for (const TCommand& command : kCommands) {
            if (args[0] != command.Name) continue;
            const TArguments a = ParseArguments(args);
            Expect(a, command.Operands, command.Output, command.Background, command.Name);
            command.Run(a);
            return 0;
        }
        throw EUsage("unknown command " + args[0]);
    } catch (const EUsage& e) {
        // This handler has to stand before the one for std::exception, from which EUsage also
        // derives; the other way round, usage errors would return 1.
        err << "p32tool: " << e.what() << " (see p32tool --help)\n";
        return kExitUsage;
    } catch (const std::exception& e) {
        err << "p32tool: " << e.what() << '\n';
        return kExitFailure;
    }
}

}  // namespace qor
