/*
 * Implements a buffering dataset that fetches rows from an ODBC cursor only when navigation needs
 * them, converts each row once into a slot of the record cache, and serves positions and bookmarks
 * as zero-based cache positions. Opening resets the cache, runs the source through the derived
 * class, binds fields to the cursor and sizes the cache from that binding. FRecordPos is the
 * current position, from -1 before the first row to FPhyRecCount after the last, and FPhyRecCount
 * counts the rows fetched since the open. TODBCDataLink reruns the dataset, by closing and
 * reopening it, when its master opens or scrolls. The dataset also registers itself with its
 * connection.
 */
#include "XALDAC/ODBCDataSet.h"

#include <algorithm>

namespace brevan {

namespace {

// Records per cache chunk, used when SetBufferChunks is given a value of zero or less.
constexpr int DefaultBufferChunks = 32;

[[noreturn]] void UniDirectionalError() {
    throw EDatabaseError("Operation not allowed on a unidirectional dataset");
}

}  // namespace

// ---------------------------------------------------------------- data link

void TODBCDataLink::RecordChanged(TField* field) {
    // Only a call without a field reruns the detail, so a change to a single field of the master
    // does not.
    if (!field)
        RefreshDetail();
}

void TODBCDataLink::RefreshDetail() {
    // Nothing is done when either side is inactive or when the detail already holds the rows for
    // the master's current record.
    if (!FDataSet->Active() || !Active() || FDataSet->ShowsMasterRecord())
        return;
    // Controls are disabled across the close and reopen, and are enabled again before an exception
    // is rethrown, so the disable and enable calls stay balanced.
    FDataSet->DisableControls();
    try {
        FDataSet->Close();
        FDataSet->Open();
    } catch (...) {
        FDataSet->EnableControls();
        throw;
    }
    FDataSet->EnableControls();
}

// ---------------------------------------------------------------- dataset

TODBCCustomDataSet::TODBCCustomDataSet() : FDataLink(*this) {}

TODBCCustomDataSet::~TODBCCustomDataSet() {
    // Unregisters so that the connection does not keep a pointer to this destroyed dataset.
    if (FConnection)
        FConnection->UnRegisterDataSet(this);
}

void TODBCCustomDataSet::SetUniDirectional(bool value) {
    CheckInactive();
    FUniDirectional = value;
}

// cppcheck-suppress unusedFunction ; data-access interface member the ETL does not call yet
void TODBCCustomDataSet::SetBufferChunks(int value) {
    CheckInactive();
    // For example, 0 or -5 becomes 32 and 10 stays 10.
    FBufferChunks = value <= 0 ? DefaultBufferChunks : value;
}

void TODBCCustomDataSet::SetDataSource(TDataSource* value) {
    if (IsLinkedTo(value))
        throw EDatabaseError("Circular datalinks are not allowed");
    FDataLink.SetDataSource(value);
}

// Once a row has been fetched FPhyRecCount is above zero, so a later master change always reruns
// the detail.
bool TODBCCustomDataSet::ShowsMasterRecord() const {
    const TDataSet* master = DataSource() ? DataSource()->DataSet() : nullptr;
    return master && master->Active() && FPhyRecCount == 0 && master->RecordSerial() == FMasterSerial;
}

void TODBCCustomDataSet::CheckBiDirectional() {
    if (FUniDirectional)
        UniDirectionalError();
}

void TODBCCustomDataSet::ApplyMasterParams(TODBCParams& params) {
    TDataSource* source = DataSource();
    // Without a data source, parameters are left as they are.
    if (!source)
        return;
    TDataSet* master = source->DataSet();
    // A data source without a dataset gives no values, so every parameter must already be bound.
    if (!master) {
        for (int i = 0; i < params.Count(); ++i)
            if (!params[i].Bound())
                throw EDatabaseError("Required Param value not set");
        return;
    }
    for (int i = 0; i < params.Count(); ++i) {
        TODBCParam& param = params[i];
        // Values bound by a caller take precedence over the master's fields.
        if (param.Bound())
            continue;
        // A parameter whose name matches no master field stays unbound.
        if (const TField* field = master->FindField(param.Name()))
            param.Assign(*field);
    }
}

// ---------------------------------------------------------------- open and close

void TODBCCustomDataSet::ResetCache() {
    FCache.Clear();
    // -1 means before the first row, so the next forward read gives record 0.
    FRecordPos = -1;
    FPhyRecCount = 0;
}

void TODBCCustomDataSet::BindFields() {
    // The binding has to exist first because the cache is sized from its record size and
    // long-field count.
    FBinding.Bind(*FCursor, *this);
    FCache.Reset(FBinding.RecordSize(), FBinding.LongCount(), FBufferChunks, FUniDirectional);
    SetFields(FBinding.TakeFields());
}

TODBCCursor* TODBCCustomDataSet::RunSource() {
    TODBCCursor* cursor = ExecuteCursor();
    const TDataSet* master = DataSource() ? DataSource()->DataSet() : nullptr;
    // Stores the master's serial so that ShowsMasterRecord can tell whether the master has moved
    // since this run.
    FMasterSerial = master ? master->RecordSerial() : 0;
    // A cursor that is not active counts as no result set.
    return cursor && cursor->Active() ? cursor : nullptr;
}

bool TODBCCustomDataSet::InternalOpen() {
    ResetCache();
    FCursor = RunSource();
    // With no result set the open reports failure and no fields are bound.
    if (!FCursor)
        return false;
    BindFields();
    if (OnCreateFields)
        OnCreateFields(*this);
    return true;
}

void TODBCCustomDataSet::InternalClose() {
    // The pointer is cleared before CloseCursor, so FetchRow finds no cursor from here on.
    FCursor = nullptr;
    CloseCursor();
    FBinding.Clear();
    ResetCache();
}

void TODBCCustomDataSet::InternalRefresh() {
    // Unidirectional datasets skip the bookmark because GetBookmark would throw in
    // CheckBiDirectional.
    const TBookmark bookmark = FUniDirectional ? TBookmark() : GetBookmark();
    FCursor = nullptr;
    CloseCursor();
    ResetCache();
    FCursor = RunSource();
    if (FCursor)
        BindFields();
    PositionOnFirst();
    // Fetches rows again until the bookmarked row is cached; bookmark 7 needs FPhyRecCount of 8.
    // If there are fewer rows, the dataset stays on the first record. Bookmark 0 is skipped
    // because PositionOnFirst is already there.
    if (bookmark && *bookmark > 0) {
        while (*bookmark >= FPhyRecCount && FetchRow()) {
        }
        if (*bookmark < FPhyRecCount) {
            MakeCurrent(*bookmark);
            SetBofEof(false, false);
        }
    }
}

// ---------------------------------------------------------------- fetching

bool TODBCCustomDataSet::FetchRow() {
    // The cursor starts before its first row, so each call moves it first and then checks whether
    // a row arrived.
    if (!FCursor || !FCursor->Active() || FCursor->Eof())
        return false;
    FCursor->Next();
    if (FCursor->Eof())
        return false;
    // Rows fill slots in order, and the slot index equals the row's position.
    FBinding.Fill(FCache.SlotFor(FPhyRecCount));
    ++FPhyRecCount;
    if (OnFetchRecord)
        OnFetchRecord(*this);
    return true;
}

void TODBCCustomDataSet::FetchAll() {
    while (FetchRow()) {
    }
}

void TODBCCustomDataSet::MakeCurrent(int position) {
    FRecordPos = position;
    SetCurrent(FCache.View(position));
}

// ---------------------------------------------------------------- navigation

void TODBCCustomDataSet::InternalFirst() {
    // Record 0 is still in its slot while no more than two rows came.
    if (FUniDirectional && FPhyRecCount > 2)
        UniDirectionalError();
    // The next forward GetRecord then reads record 0.
    FRecordPos = -1;
}

void TODBCCustomDataSet::InternalLast() {
    CheckBiDirectional();
    FetchAll();
    // One past the last row, so that a backward read gives the last row.
    FRecordPos = FPhyRecCount;
}

TODBCCustomDataSet::TGetResult TODBCCustomDataSet::GetRecord(TGetMode mode) {
    if (mode == TGetMode::gmPrior) {
        CheckBiDirectional();
        if (FRecordPos <= 0)
            return TGetResult::grBOF;
        // The min call clamps a position past the end; after InternalLast on 5 rows, FRecordPos is
        // 5 and record 4 becomes current.
        MakeCurrent(std::min(FRecordPos, FPhyRecCount) - 1);
        return TGetResult::grOK;
    }
    // The row is read from the cache when it has already been fetched, and one more row is fetched
    // only otherwise.
    if (FRecordPos + 1 < FPhyRecCount || FetchRow()) {
        MakeCurrent(FRecordPos + 1);
        return TGetResult::grOK;
    }
    return TGetResult::grEOF;
}

int TODBCCustomDataSet::RecordCount() {
    if (!Active())
        return 0;
    CheckBiDirectional();
    CurrentRecord();
    FetchAll();
    return FPhyRecCount;
}

int TODBCCustomDataSet::RecNo() {
    if (!Active())
        return 0;
    CheckBiDirectional();
    // Returns a one-based number, or 0 when the current record is not fixed.
    return CurrentRecord().Fixed ? FRecordPos + 1 : 0;
}

void TODBCCustomDataSet::SetRecNo(int value) {
    CheckActive();
    CheckBiDirectional();
    if (!CurrentRecord().Fixed)
        return;
    // Clamps to 1 to the row count; with 40 rows, asking for 0 gives record 1 and asking for 100
    // fetches everything and gives record 40.
    value = std::max(value, 1);
    while (value > FPhyRecCount && FetchRow()) {
    }
    value = std::min(value, FPhyRecCount);
    MakeCurrent(value - 1);
    SetBofEof(false, false);
    Scrolled();
}

// ---------------------------------------------------------------- bookmarks

TBookmark TODBCCustomDataSet::GetBookmark() {
    CheckBiDirectional();
    if (!Active() || !CurrentRecord().Fixed)
        return {};
    // The bookmark is the zero-based cache position.
    return FRecordPos;
}

bool TODBCCustomDataSet::BookmarkValid(const TBookmark& bookmark) {
    CheckBiDirectional();
    // Only rows already fetched are valid.
    return bookmark && *bookmark >= 0 && *bookmark < FPhyRecCount;
}

void TODBCCustomDataSet::GotoBookmark(const TBookmark& bookmark) {
    CheckActive();
    CheckBiDirectional();
    CurrentRecord();
    // Fetches forward so that a bookmark to a row not yet fetched becomes valid when the result
    // has that many rows.
    if (bookmark)
        while (*bookmark >= FPhyRecCount && FetchRow()) {
        }
    if (!BookmarkValid(bookmark))
        throw Exception("Invalid Bookmark.");
    MakeCurrent(*bookmark);
    SetBofEof(false, false);
    Scrolled();
}

// ---------------------------------------------------------------- connection

void TODBCCustomDataSet::SetConnection(TODBCConnection* connection) {
    // Setting the same connection again is a no-op, even while the dataset is active.
    if (connection == FConnection)
        return;
    CheckInactive();
    // The old connection is unregistered before ConnectionChanged runs, and the new one is
    // registered after it.
    if (FConnection)
        FConnection->UnRegisterDataSet(this);
    FConnection = connection;
    ConnectionChanged();
    if (FConnection)
        FConnection->RegisterDataSet(this);
}

// The statement hears of it by itself.
void TODBCCustomDataSet::ConnectionDestroyed() { FConnection = nullptr; }

void TODBCCustomDataSet::EnsureConnection() {
    if (!FConnection)
        throw EDatabaseError("Connection property not assigned");
    // A closed connection is opened here rather than reported as an error.
    if (!FConnection->Connected())
        FConnection->Open();
}

}  // namespace brevan
