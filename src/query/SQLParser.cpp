/*
 * Cuts the PARAMS section out of a query text, reads it as XML and rewrites each declaration in
 * place: names are checked, labels translated, list values filled from a SELECT or from
 * caption=code pairs, defaults replaced by the user's value, the current time or a SELECT's
 * result, and positions split into x, y, w and h children. GetParamsAsXML then hands the rewritten
 * declarations on as a params document. The second half reads and writes values documents, binding
 * each member to a parameter of the same name by its typed element. SetUserParams has to come
 * before Parse for user values to become defaults and to feed the SELECTs, and those SELECTs need
 * FDataBase.
 */
#include "query/SQLParser.h"

#include <cctype>

#include "XALDAC/DACSQL.h"
#include "XALDAC/DACTransaction.h"
#include "query/ParamDialogModel.h"
#include "query/Script.h"
#include "query/Sections.h"
#include "query/Translation.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/ISODateTime.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// The text of a node's first child, as stored; empty without one.
std::string FirstText(const TXMLNode* node) {
    return node && node->ChildCount() > 0 ? node->Child(0)->text : std::string();
}

// Text nodes are neither identifiers nor parents, so this is false only for them.
bool IsElement(const TXMLNode& node) { return node.NodeType == TNodeType::ndIdent || node.ChildCount() > 0; }

bool IsListType(std::string_view type) {
    return SameText(type, "single") || SameText(type, "multiple") || SameText(type, "combotree") ||
           SameText(type, "tree");
}

bool StartsWithSelect(std::string_view text) { return StartsText("SELECT", text); }

// The label's text translated, stored escaped once (an escaped text is read
// back first, so translating twice changes nothing).
void TranslateLabel(TXMLNode* label) {
    // A missing label or one without text is left untouched.
    if (!label || label->ChildCount() == 0)
        return;
    TXMLNode* text = label->Child(0);
    // For example, "a &amp; b" is read as "a & b", translated, and escaped again.
    text->text = XMLEscape(Translate(XMLUnescape(text->text)));
}

// The element's text column of the current row (a null is empty).
std::string ColumnText(const TDACSQL& sql, int index) {
    const TODBCColumn& column = sql.Fields(index);
    return column.IsNull() ? std::string() : column.AsMemo();
}

// An item's code and text are stored escaped once, so that the params XML
// carries them escaped and its reader gets them back exactly.
// A tree item has a parent_id between the two.
void AddItem(TXMLNode& values, const std::string& id, const std::string& parentId, const std::string& text,
             bool tree) {
    // Builds <item><id/>[<parent_id/>]<text/></item>, the shape the params reader expects for each
    // row of a list or tree.
    TXMLNode* item = values.AddChild("item", TNodeType::ndIdent);
    item->AddChild("id", TNodeType::ndIdent)->AddChild(XMLEscape(id), TNodeType::ndValue);
    if (tree)
        item->AddChild("parent_id", TNodeType::ndIdent)->AddChild(XMLEscape(parentId), TNodeType::ndValue);
    item->AddChild("text", TNodeType::ndIdent)->AddChild(XMLEscape(text), TNodeType::ndValue);
}

void AddItem(TXMLNode& values, const std::string& id, const std::string& text) {
    AddItem(values, id, std::string(), text, false);
}

}  // namespace

TSQLParser::TSQLParser() = default;
TSQLParser::~TSQLParser() = default;

// Replaces any earlier user params; they become defaults and are assigned to the parameters of
// SELECTs in values and defaults.
void TSQLParser::SetUserParams(const TODBCParams& params) {
    FUserParams.Clear();
    for (int i = 0; i < params.Count(); ++i)
        FUserParams.Add().Assign(params[i]);
}

std::string TSQLParser::Parse(const std::string& sql) {
    // A blank text returns at once and leaves the previous parse's state as it was.
    if (IsBlank(sql))
        return "";
    // Reset for each text, so duplicate names are caught only within this text.
    FParamcount = 0;
    FSizeIsDefined = false;
    FFoundBlock = false;
    ParamList.Clear();
    std::string rest = sql;
    if (SectionExists(rest, "PARAMS")) {
        const TSectionPos block = FindSection(rest, "PARAMS", 1);
        // LeftPos is used 1-based here; only the first PARAMS section is cut out, and what remains
        // is returned as the SQL.
        rest.erase(block.LeftPos - 1, block.Count);
        FXML = ReadXML(GetSectionText(block.Section, "PARAMS"), false);
        // GetParamsAsXML writes nothing unless the section read as XML.
        FFoundBlock = FXML != nullptr;
        if (FXML)
            ProcessDeclarations(*FXML);
    }
    return rest;
}

// Walks the tree depth first. A PARAM is handled whole, and its subtree is not searched further.
// Any other node with children is searched, so params inside groups and tabs are found. A PARAM or
// GROUP node then gets its label translated and its position added after its children are done.
void TSQLParser::ProcessDeclarations(TXMLNode& node) {
    for (int i = 0; i < node.ChildCount(); ++i) {
        TXMLNode& p = *node.Child(i);
        if (SameText(p.text, "LABEL"))
            TranslateLabel(&p);
        // A SIZE node at any depth counts.
        if (SameText(p.text, "SIZE"))
            FSizeIsDefined = true;
        const bool isParam = p.NodeType == TNodeType::ndIdent && SameText(p.text, "PARAM");
        if (isParam)
            ProcessParam(p);
        else if (p.ChildCount() > 0)
            ProcessDeclarations(p);
        if (p.NodeType == TNodeType::ndIdent && (isParam || SameText(p.text, "GROUP"))) {
            TranslateLabel(p.Child("label"));
            AddPosition(p);
        }
    }
}

void TSQLParser::ProcessParam(TXMLNode& param) {
    // The count rises before the checks, so a param that throws is still counted.
    ++FParamcount;
    const std::string name = Trim(XMLUnescape(FirstText(param.Child("name"))));
    if (name.empty())
        throw Exception("Parameter without name");
    if (ParamList.IndexOf(name) >= 0)
        throw Exception("Duplicated parameter :" + name);
    ParamList.Add(name);

    TXMLNode* type = param.Child("type");
    const std::string typeText = Trim(FirstText(type));
    // An empty type element is refused; a param with no type element gets past this point.
    if (type && typeText.empty())
        throw Exception("Parameter " + name + " has a type without text");
    TXMLNode* label = param.Child("label");
    if (label && FirstText(label).empty())
        throw Exception("Parameter " + name + " has a label without text");
    if (IsListType(typeText)) {
        TXMLNode* translate = param.Child("translate");
        // The translate flag is on only for the text "true", trimmed and ignoring case.
        LoadValueItems(typeText, param.Child("values"), translate && SameText(Trim(FirstText(translate)), "true"));
    }

    TXMLNode* defaultValue = param.Child("defaultvalue");
    const TDACParam* user = FUserParams.FindParam(name);
    const bool isDate = SameText(typeText, "date");
    // A non-null user value replaces the declared default, but only when a type is declared. A
    // date is written as ISO text and anything else via AsString.
    if (type && user && !user->IsNull()) {
        if (defaultValue)
            defaultValue->DeleteChilds();
        else
            defaultValue = param.AddChild("defaultvalue", TNodeType::ndIdent);
        defaultValue->AddChild(isDate ? DateTimeToISO(user->AsDateTime()) : user->AsString(), TNodeType::ndValue);
    } else if (type && isDate) {
        if (!defaultValue)
            defaultValue = param.AddChild("defaultvalue", TNodeType::ndIdent);
        // A date with no default, or an empty one, falls back to "now", which writes the current
        // time as ISO. A text that is neither "now" nor ISO adds nothing.
        const std::string value = defaultValue->ChildCount() > 0 ? Trim(FirstText(defaultValue)) : "now";
        if (SameText(value, "now"))
            defaultValue->AddChild(DateTimeToISO(Now()), TNodeType::ndValue);
        else if (IsISODateTime(value))
            defaultValue->AddChild(value, TNodeType::ndValue);
    } else {
        // Every other case keeps the default text, or replaces it with what its SELECT returns.
        EvaluateDefaultValue(defaultValue);
    }
}

void TSQLParser::AddPosition(TXMLNode& node) {
    TStringList items;
    if (TXMLNode* position = node.Child("position"))
        items.SetCommaText(FirstText(position));
    // Missing positions count as 0, so "10,20" gives x=10, y=20, w=0, h=0, and a zero size means
    // the kind's own size. Only the first four entries are used.
    while (items.Count() < 4)
        items.Add("0");
    const char* names[] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; ++i)
        node.AddChild(names[i], TNodeType::ndIdent)->AddChild(items[i], TNodeType::ndValue);
}

// The text of a values element: texts decoded, script blocks replaced by
// what they print, other elements flattened.
std::string TSQLParser::CollectValuesText(const TXMLNode& values, TScript& script) {
    // Every child is preceded by a space. Text is unescaped. A SCRIPT or CODE element is rebuilt
    // as tagged text and run, SCRIPT blocks first and then CODE, and whatever it prints is put in
    // its place. Other elements are flattened recursively.
    std::string out;
    for (int i = 0; i < values.ChildCount(); ++i) {
        const TXMLNode& child = *values.Child(i);
        out += " ";
        if (!IsElement(child)) {
            out += XMLUnescape(child.text);
            continue;
        }
        const std::string name = UpperCase(Trim(child.text));
        if (name == "SCRIPT" || name == "CODE") {
            std::string block = "<" + child.token + ">" + child.xml + "</" + child.token + ">";
            block = script.ExecuteScripts(block, "SCRIPT", nullptr, &FUserParams);
            out += script.ExecuteScripts(block, "CODE", nullptr, &FUserParams);
        } else {
            out += CollectValuesText(child, script);
        }
    }
    return out;
}

std::unique_ptr<TDACTransaction> TSQLParser::NewTransaction() const {
    // Lists and defaults built from a SELECT fail here when no database is set.
    if (!FDataBase)
        throw EDatabaseError("Default Database not set");
    return TDACTransaction::CreateNewTransaction(FDataBase, "read_committed,nowait");
}

void TSQLParser::LoadValueItems(const std::string& typeText, TXMLNode* values, bool translate) {
    if (!values)
        return;
    // The transaction is never committed: it only reads.
    std::unique_ptr<TDACTransaction> transaction = FDataBase ? NewTransaction() : nullptr;
    TScript script;
    script.Database = FDataBase;
    script.Transaction = transaction.get();
    script.ScriptDic = FXalDictionary;
    std::string text = Trim(CollectValuesText(*values, script));
    if (text.empty())
        return;
    // Rows replace the declared values. Code and text come from column 0 alone, from columns 0 and
    // 1, or, for trees, from code 0, parent 1 and text 2. Once MaxParamListItems rows are added, a
    // NULL-coded item marks the cut.
    if (StartsWithSelect(text)) {
        values->DeleteChilds();
        if (!transaction)
            transaction = NewTransaction();
        TDACSQL sql(FDataBase, transaction.get(), text);
        sql.Params().AssignValues(FUserParams);
        sql.ExecQuery();
        const bool tree = typeText == "combotree" || typeText == "tree";
        if (tree && sql.FieldCount() < 3)
            throw Exception("Invalid sintax for tree params.");
        for (int count = 0; !sql.Eof(); sql.Next()) {
            // One column is both the code and the text of its items.
            const std::string itemText = ColumnText(sql, tree ? 2 : sql.FieldCount() == 1 ? 0 : 1);
            AddItem(*values, ColumnText(sql, 0), tree ? ColumnText(sql, 1) : std::string(),
                    translate ? Translate(itemText) : itemText, tree);
            if (++count >= MaxParamListItems) {
                AddItem(*values, "NULL", Translate("Limit of 20000 items reached..."));
                break;
            }
        }
        return;
    }
    // Text without any '=' keeps the declared values as they are.
    if (text.find('=') == std::string::npos)
        return;
    values->DeleteChilds();
    // The appended ';' leaves each remainder ending in one, so find always succeeds. "Yes=1;No=0"
    // gives the items (1, Yes) and (0, No), while a bare piece "5" becomes its own code with an
    // empty caption.
    text += ";";
    while (!text.empty()) {
        const size_t cut = text.find(';');
        const std::string piece = Trim(text.substr(0, cut));
        text = Trim(text.substr(cut + 1));
        if (piece.empty())
            continue;
        const size_t equals = piece.find('=');
        const std::string caption = equals == std::string::npos ? std::string() : piece.substr(0, equals);
        const std::string id = equals == std::string::npos ? piece : piece.substr(equals + 1);
        AddItem(*values, id, Translate(caption));
    }
}

void TSQLParser::EvaluateDefaultValue(TXMLNode* defaultValue) {
    // Nothing is done when there is no default, when it is empty, or when its first child is an
    // element.
    if (!defaultValue || defaultValue->ChildCount() == 0 || IsElement(*defaultValue->Child(0)))
        return;
    const std::string text = Trim(XMLUnescape(FirstText(defaultValue)));
    if (text.empty())
        return;
    defaultValue->DeleteChilds();
    if (!StartsWithSelect(text)) {
        defaultValue->AddChild(text, TNodeType::ndValue);
        return;
    }
    std::unique_ptr<TDACTransaction> transaction = NewTransaction();
    TDACSQL sql(FDataBase, transaction.get(), text);
    sql.Params().AssignValues(FUserParams);
    sql.ExecQuery();
    std::string joined;
    // The first column of every row is joined with commas: rows A and B give "A,B", and no rows
    // give an empty text.
    for (bool first = true; !sql.Eof(); sql.Next(), first = false)
        joined += (first ? "" : ",") + ColumnText(sql, 0);
    defaultValue->AddChild(joined, TNodeType::ndValue);
}

void TSQLParser::GetParamsAsXML(TStringList& list) const {
    // Nothing is added when Parse found no readable PARAMS block.
    if (!FFoundBlock || !FXML)
        return;
    list.Add("<params>");
    for (int i = 0; i < FXML->ChildCount(); ++i)
        list.Add(FXML->Child(i)->AsString(true));
    list.Add("</params>");
}

// ---------------------------------------------------------------- values documents

namespace {

bool DigitsAt(std::string_view text, size_t start, size_t count) {
    // This is false as soon as the text ends before the run does.
    for (size_t i = start; i < start + count; ++i)
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

int Number(std::string_view text, size_t start, size_t count) {
    return StrToIntDef(text.substr(start, count), 0);
}

// yyyymmddThh:mm:ss read from its fixed positions; anything else is refused.
TDateTime ReadValueDate(const std::string& text, const std::string& name) {
    // Year, month and day must be digits at 0-3, 4-5 and 6-7, and hours, minutes and seconds at
    // 9-10, 12-13 and 15-16. The characters at 8, 11 and 14, and anything after 17, are not
    // checked. Out-of-range values such as a month of 13 fail the encoders and throw.
    TDateTime date = 0, time = 0;
    const bool whole = text.size() >= 17 && DigitsAt(text, 0, 8) && DigitsAt(text, 9, 2) && DigitsAt(text, 12, 2) &&
                       DigitsAt(text, 15, 2);
    if (!whole || !TryEncodeDate(Number(text, 0, 4), Number(text, 4, 2), Number(text, 6, 2), date) ||
        !TryEncodeTime(Number(text, 9, 2), Number(text, 12, 2), Number(text, 15, 2), 0, time))
        throw EConvertError("Invalid date \"" + text + "\" for parameter " + name);
    return date + time;
}

void BindValue(TODBCParam& param, const std::string& typeName, const std::string& value) {
    // Type names are matched ignoring case. An empty value sets the type and leaves the parameter
    // null. Number text that does not parse binds as 0.
    const std::string type = UpperCase(typeName);
    TFieldType fieldType;
    if (type == "STRING")
        fieldType = ftString;
    else if (type == "INT")
        fieldType = ftInteger;
    else if (type == "INT64" || type == "I8")
        fieldType = ftLargeint;
    else if (type == "DOUBLE")
        fieldType = ftFloat;
    else if (type == "DATETIME.ISO8601")
        fieldType = ftDateTime;
    else
        return;  // a kind this document does not know leaves the parameter as it is
    param.SetDataType(fieldType);
    if (value.empty()) {
        param.Clear();
        return;
    }
    switch (fieldType) {
        case ftString: param.SetAsString(value); break;
        case ftInteger: param.SetAsInteger(StrToIntDef(value, 0)); break;
        case ftLargeint: param.SetAsLargeInt(StrToInt64Def(value, 0)); break;
        case ftFloat: param.SetAsFloat(StrToFloatDef(value, 0, TFormatSettings{})); break;
        default: param.SetAsDateTime(ReadValueDate(value, param.Name())); break;
    }
}

// Each field type picks a typed element, so a currency field is written as <double> and all
// unlisted types as <string>. A null is written as an empty element, such as <int></int>, which
// AssignXMLParamValues reads back as null.
std::string ValueElement(const TODBCParam& param) {
    std::string type = "string", text;
    switch (param.DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc: type = "int"; break;
        case ftLargeint: type = "i8"; break;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd: type = "double"; break;
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp: type = "dateTime.iso8601"; break;
        default: break;
    }
    if (!param.IsNull()) {
        // Dates are written as ISO text and floats via ExactFloatText, so both read back to the
        // same value; everything else is escaped.
        if (type == "dateTime.iso8601")
            text = DateTimeToISO(param.AsDateTime());
        else if (type == "double")
            text = ExactFloatText(param.AsFloat());
        else
            text = XMLEscape(param.AsString());
    }
    return "<" + type + ">" + text + "</" + type + ">";
}

}  // namespace

void AssignXMLParamValues(const std::string& text, TODBCParams& params) {
    // Text that cannot be read, or that lacks value/struct, leaves the params unchanged.
    std::unique_ptr<TXMLNode> root = ReadXML(text, false);
    if (!root)
        return;
    TXMLNode* members = root->Child("value\\struct");
    if (!members)
        return;
    for (int i = 0; i < members->ChildCount(); ++i) {
        const TXMLNode& member = *members->Child(i);
        const std::string name = Trim(XMLUnescape(FirstText(member.Child("name"))));
        if (name.empty())
            continue;
        const TXMLNode* value = member.Child("value");
        // A named member needs a typed element inside <value>; otherwise EConvertError is raised.
        if (!value || value->ChildCount() == 0)
            throw EConvertError("Parameter " + name + " has a value without type");
        TODBCParam* param = params.FindParam(name);
        // A name not yet among the params is added as a new input parameter.
        if (!param) {
            param = &params.Add();
            param->SetName(name);
            param->SetParamType(ptInput);
        }
        const TXMLNode& typed = *value->Child(0);
        // An empty typed element makes the parameter null.
        if (typed.ChildCount() == 0) {
            param->Clear();
            continue;
        }
        // The value is unescaped and trimmed before BindValue converts it according to the
        // element's name.
        BindValue(*param, typed.text, Trim(XMLUnescape(typed.Child(0)->text)));
    }
}

std::string XMLParamValues(const TODBCParams& params) {
    // Writes one member per parameter in their order, with escaped names and no line breaks.
    std::string out = "<value><struct>";
    for (int i = 0; i < params.Count(); ++i)
        out += "<member><name>" + XMLEscape(params[i].Name()) + "</name><value>" + ValueElement(params[i]) +
               "</value></member>";
    return out + "</struct></value>";
}

}  // namespace brevan
