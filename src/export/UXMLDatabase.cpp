/*
 * Writes datasets as one XML file: a header carrying the version, then for each table an element
 * with a METADATA type per column and a ROWSET of ROW elements, then the closing root. Tables are
 * written in creation order; AddTable needs an existing master, so every detail comes after its
 * master. Write streams master rows straight into the output and sends each detail's rows, while
 * its master is walked, to a spool file of its own. When the detail's element comes up, that spool
 * is moved into the output.
 */
#include "export/UXMLDatabase.h"

#include <cmath>

#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/FormatDateTime.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// Every line is written with tab indents and a CR LF end.
void Line(TByteSink& out, int indent, std::string_view text) {
    std::string line(static_cast<size_t>(indent), '\t');
    line += text;
    line += "\r\n";
    out.Write(line);
}

// A string column gives its size, e.g. "STRING=40"; types not listed get the fallback text.
std::string TypeText(const TField& field) {
    switch (field.DataType()) {
        case ftString: case ftWideString: return "STRING=" + std::to_string(field.Size());
        case ftSmallint: case ftInteger: case ftBoolean: case ftAutoInc: case ftLargeint: return "INTEGER";
        case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: return "FLOAT";
        case ftDate: return "DATE";
        case ftTime: return "TIME";
        case ftDateTime: return "DATETIME";
        case ftBlob: return "BLOB";
        case ftMemo: return "MEMO";
        default: return "UNKOWN";
    }
}

// Binary types, or fields stored as long bytes, are written as Base64.
bool IsBinary(const TField& field) {
    switch (field.DataType()) {
        case ftBlob: case ftBytes: case ftVarBytes: case ftGraphic: case ftTypedBinary: case ftOraBlob: return true;
        default: return field.Layout().Storage == TFieldStorage::fsLongBytes;
    }
}

// Numbers always with "." and without thousands separators.
const TFormatSettings& NumberFormats() {
    // Built once and shared by all instances: the C formats with no thousands separator, so 1234.5
    // is written as "1234.5".
    static const TFormatSettings formats = [] {
        TFormatSettings f = CFormatSettings();
        f.ThousandSeparator.clear();
        return f;
    }();
    return formats;
}

}  // namespace

TXMLTable::TXMLTable(std::string tableName, TDataSet* dataSet) : DataSet(dataSet), TableName(std::move(tableName)) {
    if (!dataSet)
        throw Exception("DataSet not defined.");
}

// Resolved on the first call and cached. Excluded names are skipped, and each element name comes
// from the upper-cased field name. Exclusions changed after the first call no longer matter.
const std::vector<TXMLTable::TColumn>& TXMLTable::Columns() {
    if (!FResolved) {
        for (int i = 0; i < DataSet->FieldCount(); ++i) {
            const TField& field = DataSet->Fields(i);
            if (FExcludefields.IndexOf(field.Name()) < 0)
                FColumns.push_back({&field, XMLElementName(UpperCase(field.Name()), "Column")});
        }
        FResolved = true;
    }
    return FColumns;
}

TXMLTable* TXMLTables::FindTable(const std::string& name) const {
    // Names are compared upper-cased, so "Orders" and "ORDERS" are the same table.
    const auto found = FByName.find(AnsiUpperCase(name));
    return found == FByName.end() ? nullptr : found->second;
}

// A duplicate name raises. The list owns the table and the map only points into it.
TXMLTable& TXMLTables::CreateTable(const std::string& name, TDataSet* dataSet) {
    if (FindTable(name))
        throw Exception("Table \"" + name + "\" already exists.");
    FItems.push_back(std::make_unique<TXMLTable>(name, dataSet));
    FByName.emplace(AnsiUpperCase(name), FItems.back().get());
    return *FItems.back();
}

void TXMLDatabase::WriteHeader(TByteSink& out) const {
    Line(out, 0, "<?xml version=\"1.0\" encoding=\"" + FEncoding + "\"?>");
    Line(out, 0, "<" + FRootNode + ">");
    Line(out, 1, "<FILEPROPERTIES>");
    Line(out, 2, "<METADATA>");
    Line(out, 3, "<PROPERTY>STRING=20</PROPERTY>");
    Line(out, 3, "<VALUE>STRING=20</VALUE>");
    Line(out, 2, "</METADATA>");
    Line(out, 2, "<ROWSET>");
    Line(out, 3, "<ROW>");
    Line(out, 4, "<PROPERTY>Version</PROPERTY>");
    // Version 1 is written as "1.0".
    Line(out, 4, "<VALUE>" + Format("%1.1f", {static_cast<double>(FXMLVersion)}, NumberFormats()) + "</VALUE>");
    Line(out, 3, "</ROW>");
    Line(out, 2, "</ROWSET>");
    Line(out, 1, "</FILEPROPERTIES>");
}

void TXMLDatabase::WriteFooter(TByteSink& out) const { Line(out, 0, "</" + FRootNode + ">"); }

void TXMLDatabase::WriteTableStart(TByteSink& out, TXMLTable& table) const {
    // Opened first so that Columns can read the dataset's fields.
    if (!table.DataSet->Active())
        table.DataSet->Open();
    const std::string name = XMLElementName(UpperCase(table.TableName), "Table");
    Line(out, 1, "<" + name + ">");
    Line(out, 2, "<METADATA>");
    for (const TXMLTable::TColumn& column : table.Columns())
        Line(out, 3, "<" + column.Element + ">" + TypeText(*column.Field) + "</" + column.Element + ">");
    Line(out, 2, "</METADATA>");
    Line(out, 2, "<ROWSET>");
}

void TXMLDatabase::WriteTableEnd(TByteSink& out, const TXMLTable& table) const {
    Line(out, 2, "</ROWSET>");
    Line(out, 1, "</" + XMLElementName(UpperCase(table.TableName), "Table") + ">");
}

// The whole row is built in buffer and written with one call. Hidden and null fields get no
// element at all. A conversion error is raised again with the row's place and the field.
void TXMLDatabase::WriteRow(TByteSink& out, TXMLTable& table, std::string& buffer, std::string& text,
                            const TRowPlace& place) const {
    buffer.assign("\t\t\t<ROW>\r\n");
    for (const TXMLTable::TColumn& column : table.Columns()) {
        const TField& field = *column.Field;
        if (!field.Visible() || field.IsNull())
            continue;
        buffer.append("\t\t\t\t<").append(column.Element).append(">");
        try {
            AppendValue(buffer, text, field);
        } catch (const std::exception& error) {
            ThrowWithPlace(error, place, field);
        }
        buffer.append("</").append(column.Element).append(">\r\n");
    }
    buffer += "\t\t\t</ROW>\r\n";
    out.Write(buffer);
    out.CountRow();
}

void TXMLDatabase::AppendValue(std::string& buffer, std::string& text, const TField& field) const {
    switch (field.DataType()) {
        case ftBoolean:
            // Booleans are written as 1 and 0.
            buffer += field.AsBoolean() ? "1" : "0";
            return;
        case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
            // Up to 15 significant digits the general float text is exact;
            // a decimal of more is written as the driver gives it.
            if (const std::string_view exact = field.ExactDecimalText(); !exact.empty())
                buffer += exact;
            else
                buffer += FloatToStr(field.AsFloat(), NumberFormats());
            return;
        // A zero date leaves the element empty; the picture is chosen by type, e.g. a date is
        // written as yyyy-MM-dd.
        case ftDate: case ftTime: case ftDateTime: {
            const double value = field.AsDateTime();
            const std::string& picture = field.DataType() == ftDate   ? FDateFormat
                                         : field.DataType() == ftTime ? FTimeFormat
                                                                      : FDateTimeFormat;
            if (value != 0)
                AppendFormatDateTime(buffer, picture, value, CFormats());
            return;
        }
        default:
            break;
    }
    if (IsBinary(field)) {
        const TBytes bytes = field.AsBytes();
        AppendBase64(buffer, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return;
    }
    // Other fields are written as text with trailing blanks cut, then encoded for element content.
    text.clear();
    field.AppendString(text);
    size_t end = text.size();
    while (end > 0 && IsBlankByte(text[end - 1]))
        --end;
    AppendXMLText(buffer, std::string_view(text).substr(0, end));
}

TXMLTable& TXMLDatabase::AddTable(const std::string& name, TDataSet* dataSet, TXMLTable* master) {
    TXMLTable& table = FTables.CreateTable(name, dataSet);
    // The link goes both ways: the detail knows its master, and the master lists the detail for
    // WriteRows.
    table.Master = master;
    if (master)
        master->Details.push_back(&table);
    return table;
}

std::int64_t TXMLDatabase::WriteRows(TXMLTable& table, const std::function<TByteSink&(TXMLTable&)>& sinkOf,
                                     const TRowPlace* master) {
    TDataSet& dataSet = *table.DataSet;
    if (!dataSet.Active())
        dataSet.Open();
    TByteSink& out = sinkOf(table);
    std::string buffer, text;
    std::int64_t rows = 0;
    TRowPlace place = TRowPlace::OfDataSet(table.TableName, master);
    // place.Row is raised before the row is written, so rows count from 1.
    for (FirstRow(dataSet, place); !dataSet.Eof(); NextRow(dataSet, place)) {
        ++place.Row;
        WriteRow(out, table, buffer, text, place);
        ++rows;
        // Under each row, every detail writes its rows to its own sink, and those rows count
        // toward the total.
        for (TXMLTable* detail : table.Details)
            rows += WriteRows(*detail, sinkOf, &place);
    }
    return rows;
}

std::int64_t TXMLDatabase::Write(TByteSink& out, const std::string& spoolFolder) {
    WriteHeader(out);
    std::map<TXMLTable*, std::unique_ptr<TSpoolFile>> spools;
    // Masters write to out. Each detail gets a spool file in spoolFolder, made the first time it
    // gets a row.
    auto sinkOf = [&](TXMLTable& table) -> TByteSink& {
        if (!table.Master)
            return out;
        auto& spool = spools[&table];
        if (!spool)
            spool = std::make_unique<TSpoolFile>(spoolFolder);
        return *spool;
    };
    std::int64_t rows = 0;
    for (int i = 0; i < FTables.Count(); ++i) {
        TXMLTable& table = FTables[i];
        WriteTableStart(out, table);
        if (!table.Master)
            rows += WriteRows(table, sinkOf);
        else if (auto found = spools.find(&table); found != spools.end())
            found->second->MoveTo(out);
        WriteTableEnd(out, table);
    }
    WriteFooter(out);
    return rows;
}

}  // namespace brevan
