// The XML data file: a declaration, the root DATASET, the FILEPROPERTIES
// block and one element per dataset with its METADATA and ROWSET.
//
// The file is written as a stream. Its bytes are ISO-8859-1, the encoding it
// declares: characters outside it are numeric character references, and
// control characters XML does not allow become &#65533;. Lines end in CR LF
// and are indented with tabs. A detail table holds its rows for every row of
// its master, in master order: while the master is walked, each detail's
// rows are spooled to a temporary file of their own and appended when the
// detail's turn comes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "XALDAC/DataSet.h"
#include "export/ExportOutput.h"
#include "export/RowPlace.h"
#include "export/XMLTable.h"
#include "rtl/StringList.h"

namespace brevan {

// The encoding the file declares and is written in.
inline constexpr const char* kXMLFileEncoding = "ISO-8859-1";

class TXMLDatabase {
public:
    // A table whose rows are written under each row of master (null: a master itself).
    TXMLTable& AddTable(const std::string& name, TDataSet* dataSet, TXMLTable* master = nullptr);
    void Close() { FTables.Clear(); }
    const TXMLTables& Tables() const { return FTables; }

    // Writes every table into one file; details are spooled in spoolFolder.
    // Returns the number of rows written.
    std::int64_t Write(TByteSink& out, const std::string& spoolFolder);

    // The pieces of a file, for writers that give tables files of their own.
    void WriteHeader(TByteSink& out) const;
    void WriteFooter(TByteSink& out) const;
    void WriteTableStart(TByteSink& out, TXMLTable& table) const;
    void WriteTableEnd(TByteSink& out, const TXMLTable& table) const;
    // Walks table's rows and, under each row, its details' rows (recursively),
    // writing each table's rows to sinkOf(table). Returns the rows written.
    // master: the master's row whose details these are (null for a master).
    std::int64_t WriteRows(TXMLTable& table, const std::function<TByteSink&(TXMLTable&)>& sinkOf,
                           const TRowPlace* master = nullptr);

private:
    // buffer and text are scratch space kept across rows.
    void WriteRow(TByteSink& out, TXMLTable& table, std::string& buffer, std::string& text,
                  const TRowPlace& place) const;
    void AppendValue(std::string& buffer, std::string& text, const TField& field) const;

    TXMLTables FTables;
    std::string FRootNode = "DATASET";
    std::int32_t FXMLVersion = 1;
    std::string FDateTimeSeparator = "T";
    std::string FDateFormat = "yyyy-MM-dd";
    std::string FDateTimeFormat = "yyyy-MM-dd'T'hh:nn:ss";
    std::string FTimeFormat = "hh:nn:ss";
    std::string FEncoding = kXMLFileEncoding;
};

// Text helpers of the file, exposed for tests.
// Appends text (UTF-8) as ISO-8859-1 element content.
void AppendXMLText(std::string& out, std::string_view text);
// The ISO-8859-1 bytes of an element name; raises when name cannot be one.
std::string XMLElementName(const std::string& name, const char* what);
// Base64 with CR LF after every 76 characters (none at the end).
void AppendBase64(std::string& out, std::string_view bytes);

}  // namespace brevan
