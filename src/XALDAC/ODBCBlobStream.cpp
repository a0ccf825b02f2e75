/*
 * Serves one field's bytes from a private copy taken at construction, so moving the dataset
 * afterwards does not change what Read returns; Seek only sets the position that Read copies from.
 */
#include "XALDAC/ODBCBlobStream.h"

#include <algorithm>
#include <cstring>

#include "rtl/Exception.h"

namespace brevan {

TODBCBlobStream::TODBCBlobStream(const TField& field, TBlobStreamMode mode) : FField(&field), FMode(mode) {
    if (mode != bmRead)
        throw EDatabaseError("Field '" + field.DisplayName() + "' cannot be modified");
    const TBytes bytes = field.AsBytes();
    FBlobData.assign(bytes.begin(), bytes.end());
}

std::int64_t TODBCBlobStream::Read(void* buffer, std::int64_t count) {
    // Example: size 10, position 7, count 5 gives n = 3; a position at or past the end, or a
    // negative count, gives 0 and leaves nothing copied.
    const std::int64_t n = std::clamp<std::int64_t>(Size() - FPosition, 0, std::max<std::int64_t>(count, 0));
    if (n > 0)
        std::memcpy(buffer, FBlobData.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

std::int64_t TODBCBlobStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    switch (origin) {
        case soBeginning: FPosition = offset; break;
        case soCurrent: FPosition += offset; break;
        case soEnd: FPosition = Size() + offset; break;
    }
    return FPosition;
}

}  // namespace brevan
