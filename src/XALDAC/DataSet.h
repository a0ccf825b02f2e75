// The dataset model of the data-access layer: a dataset with ordered fields,
// navigation, bookmarks, searching, events, and data sources through which
// data links (grids, master/detail) follow it. Datasets are read-only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "XALDAC/Field.h"
#include "rtl/FormatSettings.h"
#include "rtl/Variant.h"

namespace brevan {

class TDataSource;
class TDataLink;

enum class TDataSetState : std::uint8_t { dsInactive, dsBrowse };
using enum TDataSetState;

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

// A record number; empty is the null bookmark.
using TBookmark = std::optional<std::int32_t>;

enum class TDataEvent : std::uint8_t {
    deActiveChanged,   // opened or closed
    deDataSetScroll,   // another record became current
    deDataSetChange,   // anything may have changed (refresh, controls enabled again)
};

class TDataSet {
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;

    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    std::string Name;
    // The formats of the run that reads this dataset: date fields as text
    // (AsString) and date text that is not in ISO form use them. Values
    // themselves stay native (numbers as the driver's text or binary, dates
    // as day numbers), whatever the formats.
    TFormatSettings Formats;

    // State.
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }

    // Fields (none while inactive).
    int FieldCount() const { return Active() ? static_cast<int>(FFields.size()) : 0; }
    TField& Fields(int index) const;
    // Without regard to case; null if none.
    TField* FindField(std::string_view name) const;
    // FindField, or EDatabaseError "Field '%s' not found".
    TField& FieldByName(std::string_view name) const;

    // Navigation.
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof();
    bool Bof();
    bool IsEmpty();
    virtual int RecordCount() = 0;
    virtual int RecNo() = 0;
    virtual void SetRecNo(int value) = 0;
    void Refresh();

    // Bookmarks.
    virtual TBookmark GetBookmark() = 0;
    virtual void GotoBookmark(const TBookmark& bookmark) = 0;
    virtual bool BookmarkValid(const TBookmark& bookmark) = 0;
    // Null before non-null, otherwise by record number (-1, 0, 1).
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

    // Searching. keyFields and resultFields are names separated by ";",
    // one key value per key field.
    bool Locate(std::string_view keyFields, const std::vector<Variant>& keyValues, TLocateOptions options = 0);
    // Stays on the found record (or at the end); null values when nothing matched.
    std::vector<Variant> Lookup(std::string_view keyFields, const std::vector<Variant>& keyValues,
                                std::string_view resultFields);

    // Editing: no dataset of this layer can be modified.
    virtual bool CanModify() const { return false; }
    void Insert();
    void Append();
    void Edit();
    void Delete();
    void Post() {}
    void Cancel() {}

    // Links are not told about changes while controls are disabled; the
    // last EnableControls tells them what changed meanwhile.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeScroll, AfterScroll;

    // Changes whenever another record may have become current: an open or
    // close, a move, a refresh; First on the first record leaves it. A
    // detail compares it to tell whether its master moved.
    std::uint64_t RecordSerial() const { return FRecordSerial; }

    // The master data source of a detail dataset; null for others.
    virtual TDataSource* DataSource() const { return nullptr; }
    // Whether this dataset is source, directly or through masters, of dataSource.
    bool IsLinkedTo(const TDataSource* dataSource) const;

    // The current record (positions on the first record when opening
    // has not done so yet). Fields read through it.
    const TRecordView& CurrentRecord() {
        if (FNeedFirst)
            PositionOnFirst();
        return FCurrent;
    }

protected:
    enum class TGetResult : std::uint8_t { grOK, grBOF, grEOF };
    enum class TGetMode : std::uint8_t { gmNext, gmPrior };

    // Opens the source and creates the fields; false abandons the open silently.
    virtual bool InternalOpen() = 0;
    virtual void InternalClose() = 0;
    // Position before the first record.
    virtual void InternalFirst() = 0;
    // Position after the last record.
    virtual void InternalLast() = 0;
    // Moves to the next or previous record and makes it current; at the end
    // the position stays and BOF/EOF is returned.
    virtual TGetResult GetRecord(TGetMode mode) = 0;
    // Runs the source again, before the first record.
    virtual void InternalRefresh() = 0;
    // Refuses operations that need records already passed (default: allowed).
    virtual void CheckBiDirectional() {}

    void CheckActive() const;
    void CheckInactive() const;
    // Fields: replaced when the new descriptions differ from the old ones,
    // kept (settings and all) when they are the same; settings of a field
    // that reappears under its name are carried over.
    void SetFields(std::vector<std::unique_ptr<TField>> fields);
    void ClearCurrent() { FCurrent = {}; }
    void SetCurrent(const TRecordView& view) { FCurrent = view; }
    void SetBofEof(bool bof, bool eof) { FBof = bof; FEof = eof; }
    // Sends a scroll to listeners and links after a direct move (moved: to
    // another record).
    void Scrolled(bool moved = true);
    void DataEvent(TDataEvent event);
    // Positions on the first record without telling anyone (after opening).
    void PositionOnFirst();

private:
    friend class TDataSource;
    void DoOpen();
    void DoClose();
    bool MatchesKeys(const std::vector<TField*>& fields, const std::vector<Variant>& keyValues,
                     TLocateOptions options) const;
    bool Search(const std::vector<TField*>& fields, const std::vector<Variant>& keyValues,
                TLocateOptions options);
    std::vector<TField*> FieldList(std::string_view names) const;
    void Notify(const TDataSetNotifyEvent& event);

    TDataSetState FState = dsInactive;
    std::vector<std::unique_ptr<TField>> FFields;
    std::vector<TDataSource*> FDataSources;
    TRecordView FCurrent;
    bool FBof = true;
    bool FEof = true;
    bool FNeedFirst = false;
    std::uint64_t FRecordSerial = 0;
    int FDisableCount = 0;
    bool FChangedWhileDisabled = false;
    bool FActiveWhenDisabled = false;
    bool FSearching = false;
};

// Connects a dataset to data links.
class TDataSource {
public:
    explicit TDataSource(TDataSet* dataSet = nullptr);
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    // A disabled source passes no events.
    bool Enabled = true;

private:
    friend class TDataLink;
    friend class TDataSet;
    void Send(TDataEvent event);

    TDataSet* FDataSet = nullptr;
    std::vector<TDataLink*> FLinks;
};

// Follows the dataset of a data source.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* dataSource);
    TDataSet* DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
    bool Active() const { return DataSet() && DataSet()->Active(); }

protected:
    friend class TDataSource;
    virtual void DataEvent(TDataEvent event);
    virtual void ActiveChanged() {}
    // field null: the whole record (scroll or any change).
    virtual void RecordChanged(TField* field) { (void)field; }

private:
    TDataSource* FDataSource = nullptr;
};

}  // namespace brevan
