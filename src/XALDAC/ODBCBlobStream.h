// Reading the value of one field of a dataset's current record as a stream
// of bytes (a long value, or any value as its text). Datasets are read-only:
// a stream for writing is refused.
#pragma once

#include <cstdint>
#include <string>

#include "XALDAC/Field.h"

namespace brevan {

enum class TBlobStreamMode : std::uint8_t { bmRead, bmWrite, bmReadWrite };
using enum TBlobStreamMode;

enum class TSeekOrigin : std::uint8_t { soBeginning, soCurrent, soEnd };
using enum TSeekOrigin;

class TODBCBlobStream {
public:
    // A copy of the field's bytes in the current record. Writing modes fail
    // with "Field '%s' cannot be modified".
    explicit TODBCBlobStream(const TField& field, TBlobStreamMode mode = bmRead);

    // At most count bytes from the position on; the number read.
    std::int64_t Read(void* buffer, std::int64_t count);
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin);
    std::int64_t Position() const { return FPosition; }
    std::int64_t Size() const { return static_cast<std::int64_t>(FBlobData.size()); }
    const std::string& Bytes() const { return FBlobData; }
    const TField& Field() const { return *FField; }
    TBlobStreamMode Mode() const { return FMode; }

private:
    const TField* FField;
    TBlobStreamMode FMode;
    std::string FBlobData;
    std::int64_t FPosition = 0;
};

}  // namespace brevan
