// The tables of an XML data file: each a dataset under an element name, the
// fields it writes, and its place among masters and details.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "XALDAC/DataSet.h"
#include "rtl/StringList.h"

namespace brevan {

class TXMLTable {
public:
    // Raises "DataSet not defined." without a dataset.
    TXMLTable(std::string tableName, TDataSet* dataSet);

    TDataSet* DataSet;  // not owned
    std::string TableName;
    TStringList FExcludefields;
    // The table this one follows row by row (null for a master), and the
    // tables that follow it.
    TXMLTable* Master = nullptr;
    std::vector<TXMLTable*> Details;

    // The fields written and their element names, resolved once the dataset is open.
    struct TColumn {
        const TField* Field;
        std::string Element;
    };
    const std::vector<TColumn>& Columns();

private:
    std::vector<TColumn> FColumns;
    bool FResolved = false;
};

// The tables of one file, found by name at the same cost however many.
class TXMLTables {
public:
    void Clear() {
        FItems.clear();
        FByName.clear();
    }
    // First table of that name, without regard to case; null if none.
    TXMLTable* FindTable(const std::string& name) const;
    // Raises "Table \"<name>\" already exists." when the name is taken.
    TXMLTable& CreateTable(const std::string& name, TDataSet* dataSet);
    int Count() const { return static_cast<int>(FItems.size()); }
    TXMLTable& operator[](int index) const { return *FItems[static_cast<size_t>(index)]; }

private:
    std::vector<std::unique_ptr<TXMLTable>> FItems;
    std::unordered_map<std::string, TXMLTable*> FByName;  // by upper-cased name
};

}  // namespace brevan
