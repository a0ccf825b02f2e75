/*
 * Implements the dataset's open and close cycle, navigation with BOF and EOF flags, key searching,
 * and the chain of events from a dataset through its data sources to their data links. Opening
 * does not fetch a record. FNeedFirst stays set until Eof, Bof, Next, Prior, First, Last or
 * CurrentRecord first needs a position. Every change reaches links through DataEvent, which is
 * held back while controls are disabled and summed up by the last EnableControls. Datasets,
 * sources and links hold raw pointers to one another and clear them when destroyed. Insert,
 * Append, Edit and Delete always throw.
 */
#include "XALDAC/DataSet.h"

#include <algorithm>
#include <utility>

#include "XALDAC/ODBCBcd.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// Only these three types are matched as text, with the locate options. Every other type is matched
// by value, and the options are ignored.
bool IsStringField(TFieldType type) { return type == ftString || type == ftFixedChar || type == ftWideString; }

// Settings and Layout are not compared. Equal descriptions let SetFields keep the existing field
// objects.
bool SameDescription(const TField& a, const TField& b) {
    const TField::TDescription& x = a.Description();
    const TField::TDescription& y = b.Description();
    return x.FieldName == y.FieldName && x.DataType == y.DataType && x.Size == y.Size &&
           x.Precision == y.Precision && x.Required == y.Required;
}

// Trailing blanks are trimmed on both sides, so padded CHAR data still matches. For example, field
// "ABC  " and key "abc" match under loCaseInsensitive. Under loPartialKey, the key "AB" matches
// "ABC".
bool MatchesString(const TField& field, const Variant& key, TLocateOptions options) {
    std::string value = TrimRight(field.AsString());
    std::string wanted = TrimRight(key.AsString());
    if (options & loCaseInsensitive) {
        value = AnsiUpperCase(value);
        wanted = AnsiUpperCase(wanted);
    }
    if (options & loPartialKey)
        return value.starts_with(wanted);
    return value == wanted;
}

// The key converted to the kind of the field's value, then compared.
bool MatchesValue(const TField& field, const Variant& key) {
    // The key is converted through Variant to the kind the field stores. Doubles must be exactly
    // equal. Decimal text is compared as BCD, so "1.50" matches the key "1.5".
    switch (field.Layout().Storage) {
        case TFieldStorage::fsInt16: case TFieldStorage::fsInt32: case TFieldStorage::fsInt64:
            return field.AsLargeInt() == key.AsInt64();
        case TFieldStorage::fsDouble:
            return field.AsFloat() == key.AsDouble();
        case TFieldStorage::fsBoolean:
            return field.AsBoolean() == key.AsBoolean();
        case TFieldStorage::fsDateTime:
            return field.AsDateTime() == key.AsDateTime();
        case TFieldStorage::fsDecimalText:
            return BcdCompare(field.AsBcd(), StrToBcdChecked(key.AsDecimalText(), ".", ",")) == 0;
        case TFieldStorage::fsLongBytes:
            return field.AsBytes() == key.AsBytes();
        default:
            return field.AsString() == key.AsString();
    }
}

// Null rule: a null field matches only a null or empty key, and a null or empty key matches only a
// null field. Two nulls match.
bool MatchesField(const TField& field, const Variant& key, TLocateOptions options) {
    const bool keyNull = key.IsNullOrEmpty();
    if (field.IsNull() || keyNull)
        return field.IsNull() && keyNull;
    if (IsStringField(field.DataType()))
        return MatchesString(field, key, options);
    return MatchesValue(field, key);
}

}  // namespace

// ---------------------------------------------------------------- dataset

TDataSet::TDataSet() = default;

// Sources are detached so they no longer point at this dataset. Their links are not told.
TDataSet::~TDataSet() {
    for (TDataSource* source : FDataSources)
        source->FDataSet = nullptr;
}

void TDataSet::CheckActive() const {
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckInactive() const {
    if (Active())
        throw EDatabaseError("Cannot perform this operation on an open dataset");
}

// Asking for the current state does nothing and fires no events.
void TDataSet::SetActive(bool value) {
    if (value == Active())
        return;
    if (value)
        DoOpen();
    else
        DoClose();
}

// If InternalOpen returns false or throws, InternalClose runs and the dataset stays inactive. No
// AfterOpen fires and no link is told. On success the state becomes dsBrowse with BOF true and EOF
// false, but no record is fetched until positioning is needed.
void TDataSet::DoOpen() {
    Notify(BeforeOpen);
    try {
        if (!InternalOpen()) {
            InternalClose();
            return;
        }
    } catch (...) {
        InternalClose();
        throw;
    }
    FState = dsBrowse;
    ++FRecordSerial;
    FNeedFirst = true;
    FBof = true;
    FEof = false;
    DataEvent(TDataEvent::deActiveChanged);
    Notify(AfterOpen);
}

// The current record view is cleared before the source closes, so every field reads as null
// afterwards.
void TDataSet::DoClose() {
    Notify(BeforeClose);
    FState = dsInactive;
    ++FRecordSerial;
    FNeedFirst = false;
    ClearCurrent();
    FBof = FEof = true;
    InternalClose();
    DataEvent(TDataEvent::deActiveChanged);
    Notify(AfterClose);
}

// During a search, First and Next run once per record. This check silences their listeners, so
// Locate and Lookup fire BeforeScroll and AfterScroll once around the whole search.
void TDataSet::Notify(const TDataSetNotifyEvent& event) {
    if (event && !FSearching)
        event(*this);
}

// ---------------------------------------------------------------- fields

TField& TDataSet::Fields(int index) const {
    // FieldCount is 0 while inactive, so every index throws on a closed dataset.
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError("List index out of bounds (" + std::to_string(index) + ")");
    return *FFields[static_cast<size_t>(index)];
}

// Returns null while inactive even though FFields still holds the fields of the last open. The
// first case-insensitive name match wins.
TField* TDataSet::FindField(std::string_view name) const {
    if (!Active())
        return nullptr;
    for (const auto& field : FFields)
        if (SameText(field->Name(), name))
            return field.get();
    return nullptr;
}

TField& TDataSet::FieldByName(std::string_view name) const {
    TField* field = FindField(name);
    if (!field)
        throw EDatabaseError("Field '" + std::string(name) + "' not found");
    return *field;
}

// Descriptions are compared pairwise in order. If all are the same, the old TField objects stay
// and only their layouts are refreshed, so pointers to them remain valid across a reopen.
void TDataSet::SetFields(std::vector<std::unique_ptr<TField>> fields) {
    const bool same = fields.size() == FFields.size() &&
                      std::equal(fields.begin(), fields.end(), FFields.begin(),
                                 [](const auto& a, const auto& b) { return SameDescription(*a, *b); });
    if (same) {
        for (size_t i = 0; i < fields.size(); ++i)
            FFields[i]->FLayout = fields[i]->FLayout;
        return;
    }
    // Settings are copied from the first old field with the same name, ignoring case. The old
    // objects are then released.
    for (const auto& field : fields) {
        const auto old = std::find_if(FFields.begin(), FFields.end(),
                                      [&](const auto& o) { return SameText(o->Name(), field->Name()); });
        if (old != FFields.end())
            field->Settings = (*old)->Settings;
    }
    FFields = std::move(fields);
}

// For example, "A; B;;C" gives A, B and C, and empty pieces are skipped. An unknown name throws
// through FieldByName, as does any name on an inactive dataset.
std::vector<TField*> TDataSet::FieldList(std::string_view names) const {
    std::vector<TField*> list;
    for (const std::string& name : SplitString(names, ';'))
        if (!Trim(name).empty())
            list.push_back(&FieldByName(Trim(name)));
    return list;
}

// ---------------------------------------------------------------- navigation

void TDataSet::PositionOnFirst() {
    // BOF is always true afterwards. EOF is true only when no record came back, so an empty result
    // has both set, which IsEmpty reports.
    FNeedFirst = false;
    InternalFirst();
    const bool found = GetRecord(TGetMode::gmNext) == TGetResult::grOK;
    FBof = true;
    FEof = !found;
    if (!found)
        ClearCurrent();
}

// onFirst is taken before moving. Right after an open, FBof is true and FEof is false, so First
// reports no move and leaves RecordSerial as the open set it.
void TDataSet::First() {
    CheckActive();
    // On the first record already (nothing moved since the open or the last
    // First): listeners hear of the scroll, but the record is the same.
    const bool onFirst = FBof && !FEof;
    Notify(BeforeScroll);
    PositionOnFirst();
    Scrolled(!onFirst);
}

// If positioning is still pending, Next first lands on record 1 and then advances. At EOF nothing
// happens and no listener hears. A failed move sets EOF and keeps the current record, after
// BeforeScroll but without AfterScroll.
void TDataSet::Next() {
    CheckActive();
    if (FNeedFirst)
        PositionOnFirst();
    if (FEof)
        return;
    Notify(BeforeScroll);
    if (GetRecord(TGetMode::gmNext) == TGetResult::grOK) {
        FBof = false;
        Scrolled();
    } else {
        FEof = true;
    }
}

// Mirrors Next: at BOF it does nothing. A failed move sets BOF and keeps the record, with no
// AfterScroll.
void TDataSet::Prior() {
    CheckActive();
    if (FNeedFirst)
        PositionOnFirst();
    if (FBof)
        return;
    Notify(BeforeScroll);
    if (GetRecord(TGetMode::gmPrior) == TGetResult::grOK) {
        FEof = false;
        Scrolled();
    } else {
        FBof = true;
    }
}

// InternalLast goes past the end, and gmPrior fetches the last record. Scrolled always counts this
// as a move, even when the result is empty.
void TDataSet::Last() {
    CheckActive();
    Notify(BeforeScroll);
    FNeedFirst = false;
    InternalLast();
    const bool found = GetRecord(TGetMode::gmPrior) == TGetResult::grOK;
    FEof = true;
    FBof = !found;
    if (!found)
        ClearCurrent();
    Scrolled();
}

// A closed dataset reports EOF. An open one resolves pending positioning first, which is why this
// is not const.
bool TDataSet::Eof() {
    if (!Active())
        return true;
    if (FNeedFirst)
        PositionOnFirst();
    return FEof;
}

bool TDataSet::Bof() {
    if (!Active())
        return true;
    if (FNeedFirst)
        PositionOnFirst();
    return FBof;
}

// Bof runs first and resolves positioning, so Eof reads settled flags.
bool TDataSet::IsEmpty() { return Bof() && Eof(); }

// Only a change event follows, no scroll. The position after the refresh is left to
// InternalRefresh.
void TDataSet::Refresh() {
    CheckActive();
    ++FRecordSerial;
    InternalRefresh();
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::Scrolled(bool moved) {
    if (moved)
        ++FRecordSerial;
    Notify(AfterScroll);
    DataEvent(TDataEvent::deDataSetScroll);
}

// For example, null against 5 gives -1, 5 against null gives 1, two nulls give 0, and 3 against 7
// gives -1.
int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

// ---------------------------------------------------------------- searching

bool TDataSet::MatchesKeys(const std::vector<TField*>& fields, const std::vector<Variant>& keyValues,
                           TLocateOptions options) const {
    // A count mismatch throws before any field is compared.
    if (fields.size() != keyValues.size())
        throw EDatabaseError("Invalid number of key values");
    for (size_t i = 0; i < fields.size(); ++i)
        if (!MatchesField(*fields[i], keyValues[i], options))
            return false;
    return true;
}

// From the first record on; stays where it matched or at the end. Links and
// scroll listeners hear once, afterwards.
bool TDataSet::Search(const std::vector<TField*>& fields, const std::vector<Variant>& keyValues,
                      TLocateOptions options) {
    // Each First and Next inside the loop calls DataEvent. While controls are disabled, those
    // calls only set the changed flag, so links get one deDataSetChange at EnableControls. The
    // catch restores both flags before rethrowing.
    DisableControls();
    FSearching = true;
    bool found = false;
    try {
        for (First(); !Eof(); Next())
            if ((found = MatchesKeys(fields, keyValues, options)))
                break;
    } catch (...) {
        FSearching = false;
        EnableControls();
        throw;
    }
    FSearching = false;
    EnableControls();
    return found;
}

// If the current record already matches, Locate returns true without moving and without events.
// Otherwise it scans from the first record, and on failure goes back to where it started.
bool TDataSet::Locate(std::string_view keyFields, const std::vector<Variant>& keyValues, TLocateOptions options) {
    CheckActive();
    CheckBiDirectional();
    const std::vector<TField*> fields = FieldList(keyFields);
    if (!IsEmpty() && MatchesKeys(fields, keyValues, options))
        return true;
    const TBookmark start = GetBookmark();
    Notify(BeforeScroll);
    const bool found = Search(fields, keyValues, options);
    if (!found && start) {
        // The return trip is silenced and held like the search, so links hear at most one
        // deDataSetChange for it.
        FSearching = true;
        DisableControls();
        GotoBookmark(start);
        FSearching = false;
        EnableControls();
    }
    Notify(AfterScroll);
    return found;
}

// Lookup always scans from the first record with exact, case-sensitive matching, and never returns
// to the starting record. Result values are read from the record the search stopped on.
std::vector<Variant> TDataSet::Lookup(std::string_view keyFields, const std::vector<Variant>& keyValues,
                                      std::string_view resultFields) {
    CheckActive();
    CheckBiDirectional();
    const std::vector<TField*> fields = FieldList(keyFields);
    const std::vector<TField*> results = FieldList(resultFields);
    Notify(BeforeScroll);
    const bool found = Search(fields, keyValues, 0);
    Notify(AfterScroll);
    std::vector<Variant> values;
    for (const TField* field : results)
        values.push_back(found ? field->AsVariant() : Variant::Null());
    return values;
}

// ---------------------------------------------------------------- editing

void TDataSet::Insert() {
    // CheckActive runs first, so a closed dataset gets the closed-dataset message instead.
    CheckActive();
    throw EDatabaseError("Cannot insert into dataset. (No insert query)");
}

void TDataSet::Append() { Insert(); }

void TDataSet::Edit() {
    CheckActive();
    throw EDatabaseError("Cannot update. (No update query)");
}

void TDataSet::Delete() {
    CheckActive();
    throw EDatabaseError("Cannot delete from dataset. (No delete query)");
}

// ---------------------------------------------------------------- links

void TDataSet::DisableControls() {
    // A nesting counter: only the outermost call records the active state and resets the changed
    // flag.
    if (FDisableCount++ == 0) {
        FActiveWhenDisabled = Active();
        FChangedWhileDisabled = false;
    }
}

void TDataSet::EnableControls() {
    // A surplus call at zero is ignored. On the outermost call, an open or close that happened
    // meanwhile is sent as deActiveChanged. Otherwise any held event on an open dataset becomes
    // one deDataSetChange.
    if (FDisableCount == 0 || --FDisableCount > 0)
        return;
    const bool changed = std::exchange(FChangedWhileDisabled, false);
    if (Active() != FActiveWhenDisabled)
        DataEvent(TDataEvent::deActiveChanged);
    else if (changed && Active())
        DataEvent(TDataEvent::deDataSetChange);
}

// While disabled, the event is dropped and only remembered. The loop runs over a copy because a
// link's handler may attach or detach sources.
void TDataSet::DataEvent(TDataEvent event) {
    if (FDisableCount > 0) {
        FChangedWhileDisabled = true;
        return;
    }
    const std::vector<TDataSource*> sources = FDataSources;
    for (TDataSource* source : sources)
        source->Send(event);
}

// Walks from the source's dataset up through each master source's dataset, and is true if this
// dataset appears anywhere on the way.
bool TDataSet::IsLinkedTo(const TDataSource* dataSource) const {
    const TDataSet* dataSet = dataSource ? dataSource->DataSet() : nullptr;
    while (dataSet) {
        if (dataSet == this)
            return true;
        const TDataSource* master = dataSet->DataSource();
        dataSet = master ? master->DataSet() : nullptr;
    }
    return false;
}

// ---------------------------------------------------------------- data source

TDataSource::TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }

// SetDataSet(nullptr) still sends deActiveChanged to the links, and only then are they cut loose
// so none refers to a destroyed source.
TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    for (TDataLink* link : FLinks)
        link->FDataSource = nullptr;
}

// Unregisters from the old dataset and registers with the new one. Links are told even when the
// new dataset is null.
void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == FDataSet)
        return;
    if (FDataSet)
        std::erase(FDataSet->FDataSources, this);
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->FDataSources.push_back(this);
    Send(TDataEvent::deActiveChanged);
}

// Runs over a copy, and rechecks membership, so a link removed by an earlier link's handler is
// skipped.
void TDataSource::Send(TDataEvent event) {
    if (!Enabled)
        return;
    const std::vector<TDataLink*> links = FLinks;
    for (TDataLink* link : links)
        if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end())
            link->DataEvent(event);
}

// ---------------------------------------------------------------- data link

TDataLink::~TDataLink() { SetDataSource(nullptr); }

// Keeps the source's FLinks in step with this pointer, so the link never appears twice.
void TDataLink::SetDataSource(TDataSource* dataSource) {
    if (dataSource == FDataSource)
        return;
    if (FDataSource)
        std::erase(FDataSource->FLinks, this);
    FDataSource = dataSource;
    if (FDataSource)
        FDataSource->FLinks.push_back(this);
}

// Every event except deActiveChanged becomes RecordChanged(nullptr), meaning the whole record.
void TDataLink::DataEvent(TDataEvent event) {
    if (event == TDataEvent::deActiveChanged)
        ActiveChanged();
    else
        RecordChanged(nullptr);
}

}  // namespace brevan
