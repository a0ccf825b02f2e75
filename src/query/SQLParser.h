// Parameter declarations: the <PARAMS> ... </PARAMS> block of an SQL text
// declares what the operator is asked for before the SQL runs. The parser
// cuts the block out, reads and checks it, completes it (translated labels,
// evaluated defaults, list items from SELECTs or script blocks, positions)
// and writes it as the params XML text the parameter dialog shows. The
// dialog answers with a values document that AssignXMLParamValues binds.
//
//   TSQLParser parser;
//   parser.SetDataBase(&database);
//   std::string sql = parser.Parse(text);
//   if (parser.ParamCount() > 0) parser.GetParamsAsXML(lines);
#pragma once

#include <memory>
#include <string>

#include "XALDAC/DACParams.h"
#include "query/XML.h"
#include "rtl/StringList.h"

namespace brevan {

class TDACDatabase;
class TDACTransaction;
class TScript;
class TXalDictionary;

// A run parameter the operator is not shown.
class TInternalParam : public TDACParam {
public:
    using TDACParam::TDACParam;
    bool Visible = false;
};

// List items read from one SELECT stop here (one more item says so).
inline constexpr int MaxParamListItems = 20000;

class TSQLParser {
public:
    TSQLParser();
    ~TSQLParser();
    TSQLParser(const TSQLParser&) = delete;
    TSQLParser& operator=(const TSQLParser&) = delete;

    TDACDatabase* DataBase() const { return FDataBase; }
    // Needed before Parse when declarations hold SQL.
    void SetDataBase(TDACDatabase* database) { FDataBase = database; }
    const TDACParams& UserParams() const { return FUserParams; }
    // Copied: their values become the defaults and the values of SQL run here.
    void SetUserParams(const TODBCParams& params);
    TXalDictionary* Dictionary() const { return FXalDictionary; }
    void SetDictionary(TXalDictionary* dictionary) { FXalDictionary = dictionary; }
    // The declared names in declaration order.
    const TStringList& ParamNames() const { return ParamList; }

    // The SQL without its first declaration block; builds the declaration tree.
    std::string Parse(const std::string& sql);
    // param elements met by the last Parse.
    int ParamCount() const { return FParamcount; }
    bool SizeIsDefined() const { return FSizeIsDefined; }
    // The declaration tree of the last Parse that found a block, or null.
    TXMLNode* XML() const { return FXML.get(); }
    // "<params>", one item per declaration, "</params>"; nothing without a block.
    void GetParamsAsXML(TStringList& list) const;

private:
    void ProcessDeclarations(TXMLNode& node);
    void ProcessParam(TXMLNode& param);
    void LoadValueItems(const std::string& typeText, TXMLNode* values, bool translate);
    void EvaluateDefaultValue(TXMLNode* defaultValue);
    void AddPosition(TXMLNode& node);
    std::string CollectValuesText(const TXMLNode& values, TScript& script);
    // A reading transaction of its own on DataBase, never committed.
    std::unique_ptr<TDACTransaction> NewTransaction() const;

    TXalDictionary* FXalDictionary = nullptr;
    TDACDatabase* FDataBase = nullptr;
    TDACParams FUserParams;
    TStringList ParamList;
    int FParamcount = 0;
    bool FSizeIsDefined = false;
    bool FFoundBlock = false;
    std::unique_ptr<TXMLNode> FXML;
};

// Binds a values document (<value><struct><member><name>N</name><value>
// <type>text</type></value></member>...</struct></value>) into params, by
// name, adding parameters it does not find. A date must be given whole
// (yyyymmddThh:mm:ss): anything shorter or not a date is an EConvertError.
void AssignXMLParamValues(const std::string& text, TODBCParams& params);

// The values document of params (the form AssignXMLParamValues reads):
// strings, integers, 64-bit integers, floats and dates, text escaped; a null
// is a member whose type element is empty.
std::string XMLParamValues(const TODBCParams& params);

}  // namespace brevan
