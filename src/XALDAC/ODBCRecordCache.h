// The record cache of a dataset: fixed-size records kept in chunks of a
// number of records, allocated as rows arrive, each with its long-value
// strings. A uni-directional cache has one chunk of two records that are
// reused in turn (record number mod 2): the current and the previous row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "XALDAC/Field.h"

namespace brevan {

class TODBCRecordCache {
public:
    struct TSlot {
        std::uint8_t* Fixed;
        std::string* Longs;
    };

    // Drops every record and takes a new layout.
    void Reset(std::size_t recordSize, int longCount, int chunkRecords, bool uniDirectional);
    // Drops every record; the layout stays.
    void Clear() { FChunks.clear(); }

    // The slot of record number n, allocating its chunk when n is the first
    // record of a chunk not yet there. Fixed bytes are zero in a new chunk.
    TSlot SlotFor(int n);
    TRecordView View(int n) const;

    int ChunkCount() const { return static_cast<int>(FChunks.size()); }
    // Records memory is held for.
    int RecordSlots() const { return ChunkCount() * FChunkRecords; }
    std::size_t RecordSize() const { return FRecordSize; }

private:
    struct TChunk {
        std::unique_ptr<std::uint8_t[]> Fixed;
        std::unique_ptr<std::string[]> Longs;
    };
    TSlot Slot(int chunk, int index) const;

    std::vector<TChunk> FChunks;
    std::size_t FRecordSize = 0;
    int FLongCount = 0;
    int FChunkRecords = 32;
    bool FUniDirectional = false;
};

}  // namespace brevan
