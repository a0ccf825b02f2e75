/*
 * Maps a record number to a chunk and an index inside it. SlotFor appends chunks on demand, while
 * View reads only chunks that exist.
 */
#include "XALDAC/ODBCRecordCache.h"

namespace brevan {

void TODBCRecordCache::Reset(std::size_t recordSize, int longCount, int chunkRecords, bool uniDirectional) {
    FChunks.clear();
    FRecordSize = recordSize;
    FLongCount = longCount;
    FUniDirectional = uniDirectional;
    // A uni-directional cache ignores chunkRecords and holds two records.
    FChunkRecords = uniDirectional ? 2 : chunkRecords;
}

TODBCRecordCache::TSlot TODBCRecordCache::Slot(int chunk, int index) const {
    const TChunk& c = FChunks[static_cast<std::size_t>(chunk)];
    return {c.Fixed.get() + static_cast<std::size_t>(index) * FRecordSize,
            c.Longs ? c.Longs.get() + static_cast<std::size_t>(index) * static_cast<std::size_t>(FLongCount)
                    : nullptr};
}

TODBCRecordCache::TSlot TODBCRecordCache::SlotFor(int n) {
    // With 32 records per chunk, n = 70 is chunk 2, index 6; uni-directional, n = 70 is chunk 0,
    // index 0. At most one chunk is added per call, so n must fall in an existing chunk or the
    // next one.
    const int chunk = FUniDirectional ? 0 : n / FChunkRecords;
    if (chunk >= ChunkCount()) {
        TChunk added;
        added.Fixed = std::make_unique<std::uint8_t[]>(FRecordSize * static_cast<std::size_t>(FChunkRecords));
        if (FLongCount > 0)
            added.Longs = std::make_unique<std::string[]>(static_cast<std::size_t>(FLongCount * FChunkRecords));
        FChunks.push_back(std::move(added));
    }
    return Slot(chunk, n % FChunkRecords);
}

TRecordView TODBCRecordCache::View(int n) const {
    // Never allocates, so n's chunk must already exist.
    const TSlot slot = Slot(FUniDirectional ? 0 : n / FChunkRecords, n % FChunkRecords);
    return {slot.Fixed, slot.Longs};
}

}  // namespace brevan
