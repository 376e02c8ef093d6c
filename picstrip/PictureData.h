#pragma once
// Dumped picture data: a 4-byte header, then a plain bitmap file.

#include <cstdint>
#include <string>

namespace qor::picstrip {

constexpr const char* kInputName = "image1picturedata.bmp";
constexpr const char* kOutputName = "i1pd.bmp";
constexpr std::int64_t kHeaderSize = 4;

// Copies input without its header into output, created anew. The input is
// opened first, so a missing one leaves no output behind; an input shorter
// than the header is refused before the output is made. The copy moves in
// bounded chunks, whatever the file's size.
void StripHeader(const std::string& input, const std::string& output);

}  // namespace qor::picstrip
