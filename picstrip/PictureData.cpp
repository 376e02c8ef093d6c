#include "picstrip/PictureData.h"

#include "platform/win/Exceptions.h"
#include "platform/win/FileStream.h"

namespace qor::picstrip {

void StripHeader(const std::string& input, const std::string& output) {
    TFileStream in(input, fmOpenRead);
    const std::int64_t size = in.Size();
    if (size < kHeaderSize)
        throw Exception(input + " holds " + std::to_string(size) + " bytes, fewer than its " +
                        std::to_string(kHeaderSize) + "-byte header; " + output + " was not written");
    TFileStream out(output, fmCreate);
    in.SetPosition(kHeaderSize);
    out.SetPosition(0);
    out.CopyFrom(in, size - kHeaderSize);
}

}  // namespace qor::picstrip
