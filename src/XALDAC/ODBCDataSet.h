// The buffering dataset over an ODBC cursor on a connection: rows are
// fetched only when navigation needs them, converted once into fixed-size
// records kept in chunks; a uni-directional dataset keeps the current and the
// previous row only. TODBCDataLink makes a dataset the detail of a master
// data source.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "XALDAC/DataSet.h"
#include "XALDAC/ODBCBlobStream.h"
#include "XALDAC/ODBCConnection.h"
#include "XALDAC/ODBCCursor.h"
#include "XALDAC/ODBCFieldBinding.h"
#include "XALDAC/ODBCParams.h"
#include "XALDAC/ODBCRecordCache.h"

namespace brevan {

class TODBCCustomDataSet;

// Runs its detail dataset again (closed and reopened, so that it takes the
// master's values) whenever the master opens or moves to another record.
class TODBCDataLink : public TDataLink {
public:
    explicit TODBCDataLink(TODBCCustomDataSet& dataSet) : FDataSet(&dataSet) {}
    TODBCCustomDataSet& DetailDataSet() const { return *FDataSet; }

protected:
    void ActiveChanged() override { RefreshDetail(); }
    void RecordChanged(TField* field) override;

private:
    void RefreshDetail();
    TODBCCustomDataSet* FDataSet;
};

// Registered with its connection, so that closing the connection closes the
// dataset and a pool can detach it.
class TODBCCustomDataSet : public TDataSet, public TODBCConnectionClient {
public:
    using TDataSetEvent = std::function<void(TODBCCustomDataSet& dataSet)>;

    TODBCCustomDataSet();
    ~TODBCCustomDataSet() override;

    TODBCConnection* Connection() const { return FConnection; }
    // Only while inactive; null detaches.
    void SetConnection(TODBCConnection* connection);
    // The statement handle.
    virtual SQLHSTMT Handle() const = 0;

    bool ClientActive() const override { return Active(); }
    void CloseClient() override { Close(); }
    void ConnectionDestroyed() override;

    // Only while inactive.
    bool UniDirectional() const { return FUniDirectional; }
    void SetUniDirectional(bool value);
    // Records per chunk of the cache; a value <= 0 is taken as 32.
    int BufferChunks() const { return FBufferChunks; }
    void SetBufferChunks(int value);

    // The master: "Circular datalinks are not allowed" when it would make
    // datasets depend on each other in a circle.
    TDataSource* DataSource() const override { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* value);

    // After the fields exist; after each row placed in the cache.
    TDataSetEvent OnCreateFields, OnFetchRecord;

    int RecordCount() override;
    int RecNo() override;
    void SetRecNo(int value) override;
    TBookmark GetBookmark() override;
    void GotoBookmark(const TBookmark& bookmark) override;
    bool BookmarkValid(const TBookmark& bookmark) override;
    // Every remaining row into the cache; the current record stays.
    void FetchAll();
    bool IsSequenced() const { return false; }
    // A reading stream over field in the current record.
    std::unique_ptr<TODBCBlobStream> CreateBlobStream(const TField& field, TBlobStreamMode mode = bmRead) const {
        return std::make_unique<TODBCBlobStream>(field, mode);
    }

    // What the cache holds: rows fetched since the open, chunks and record
    // slots allocated.
    int FetchedCount() const { return FPhyRecCount; }
    int ChunkCount() const { return FCache.ChunkCount(); }
    int RecordSlots() const { return FCache.RecordSlots(); }

    // A detail that ran for its master's current record and has read no row
    // since: running it again would give what it holds.
    bool ShowsMasterRecord() const;

protected:
    // Called whenever the dataset is about to need its connection (opening,
    // preparing, executing): "Connection property not assigned" without one;
    // a closed connection is opened. Derived datasets may do more here.
    virtual void EnsureConnection();
    // The connection changed: the statement follows it.
    virtual void ConnectionChanged() {}

    // Runs the source; its cursor, open before the first row, or null when
    // the source gives no result set.
    virtual TODBCCursor* ExecuteCursor() = 0;
    virtual void CloseCursor() = 0;
    // The master's values into parameters not bound by a caller.
    void ApplyMasterParams(TODBCParams& params);

    bool InternalOpen() override;
    void InternalClose() override;
    void InternalFirst() override;
    void InternalLast() override;
    TGetResult GetRecord(TGetMode mode) override;
    void InternalRefresh() override;
    void CheckBiDirectional() override;

private:
    void BindFields();
    // Runs the source; the cursor when it gave a result set, else null.
    TODBCCursor* RunSource();
    bool FetchRow();
    void MakeCurrent(int position);
    void ResetCache();

    TODBCConnection* FConnection = nullptr;
    TODBCDataLink FDataLink;
    std::uint64_t FMasterSerial = 0;  // the master's record serial when the source last ran
    TODBCCursor* FCursor = nullptr;
    TODBCFieldBinding FBinding;
    TODBCRecordCache FCache;
    int FRecordPos = -1;
    int FPhyRecCount = 0;
    int FBufferChunks = 32;
    bool FUniDirectional = false;
};

}  // namespace brevan
