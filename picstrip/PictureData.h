#pragma once
// Dumped picture data: a 4-byte header, then a plain bitmap file.

#include <cstdint>
#include <string>

namespace qor::picstrip {

constexpr const char* kInputName = "image1picturedata.bmp";
constexpr const char* kOutputName = "i1pd.bmp";
constexpr std::int64_t kHeaderSize = 4;

// Copies input without its header into output, which is replaced whole or
// not at all (TOutputFile): a failure leaves an existing output as it was.
// The input is opened first, so a missing one leaves no output behind; an
// input that is no regular file (a FIFO), or shorter than the header, is
// refused before the output is made, and so is an output that is the input.
// The copy moves in bounded chunks, whatever the file's size.
void StripHeader(const std::string& input, const std::string& output);

}  // namespace qor::picstrip
