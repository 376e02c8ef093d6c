/*
 * Copies a file without its first bytes through a buffer of at most 1 MiB, writing to an output
 * that takes effect only at the final Commit, so each exception thrown on the way leaves before
 * that point.
 */
#include "picstrip/PictureData.h"

#include <algorithm>
#include <vector>

#include "platform/win/Exceptions.h"
#include "platform/win/FileStream.h"
#include "platform/win/OutputFile.h"

namespace qor::picstrip {

namespace {
// The copy moves in steps of this size, whatever the file's.
constexpr std::int64_t kChunk = std::int64_t{1} << 20;
}  // namespace

void StripHeader(const std::string& input, const std::string& output) {
    RequireRegularInputFile(input);
    TFileStream in(input, fmOpenRead);
    const std::int64_t size = in.Size();
    if (size < kHeaderSize)
        throw Exception(input + " holds " + std::to_string(size) + " bytes, fewer than its " +
                        std::to_string(kHeaderSize) + "-byte header; " + output + " was not written");
    // An input of exactly 4 bytes gets this far and gives an empty output, as the loop then has
    // nothing to copy.
    TOutputFile out = OutputFileFor(output, {input});
    in.SetPosition(kHeaderSize);
    std::vector<char> buffer(static_cast<std::size_t>(std::min(size - kHeaderSize, kChunk)));
    for (std::int64_t left = size - kHeaderSize; left > 0;) {
        const auto step = static_cast<std::size_t>(std::min(left, kChunk));
        // Size was taken at the start, so a short read means the input ended early or failed.
        if (in.Read(buffer.data(), step) != step)
            throw EStreamError("Cannot read file " + input + " to its end (" + std::to_string(size) + " bytes); " +
                               output + " was not written");
        out.Write(buffer.data(), step);
        left -= static_cast<std::int64_t>(step);
    }
    out.Commit();
}

}  // namespace qor::picstrip
