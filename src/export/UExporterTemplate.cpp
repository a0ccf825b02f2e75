// Line templates: placeholders in brackets turned into the texts of a row.
#include "export/UExporter.h"

#include <cctype>
#include <cmath>

#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/FormatDateTime.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// True only for a non-empty run of ASCII digits, so "" and "1a" are not indices and anything else
// before the colon is taken as a field name.
bool IsIndex(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Expects IsIndex text and builds the value digit by digit, e.g. "12" gives 1 then 12; the cap at
// 2^30 keeps an overlong run from overflowing, and the capped value then fails the row-size check
// of its caller.
size_t IndexOf(std::string_view text) {
    size_t index = 0;
    for (char c : text)
        index = std::min<size_t>(index * 10 + static_cast<size_t>(c - '0'), 1u << 30);
    return index;
}

// Placeholder output inside a file name cannot leave the output folder.
void MakeFileNameSafe(std::string& text) {
    // Turns "a/b" into "a_b"; every other byte, UTF-8 included, is kept.
    for (char& c : text)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
}

// Upper-case kinds fill the leading blanks of fixed-width values with zeros.
void FillWithZeros(std::string& text) {
    // Stops at the first non-blank and never touches the last character, so "   7" becomes "0007"
    // and an all-blank "   " becomes "00 ".
    for (size_t i = 0; i + 1 < text.size() && text[i] == ' '; ++i)
        text[i] = '0';
}

// Keeps the order of the row, so index n in a Format item refers to values[n].
std::vector<FormatArg> FormatArgs(const TRowValues& values) {
    std::vector<FormatArg> args;
    args.reserve(values.size());
    for (const TExportValue& value : values)
        std::visit([&](const auto& v) { args.emplace_back(v); }, value);
    return args;
}

// Used only for error text: the field's name when the dataset has that column, otherwise the bare
// number.
std::string ColumnName(const TDataSet* dataSet, size_t index) {
    if (dataSet && index < static_cast<size_t>(dataSet->FieldCount()))
        return dataSet->Fields(static_cast<int>(index)).Name();
    return std::to_string(index);
}

}  // namespace

// "[[" gives a literal "[", "[item]" is replaced by its formatted text and a "]" outside brackets
// is copied as is; an unclosed "[" ends the line there and drops the rest of the template. The
// argument list is built once and shared by all placeholders of the line.
std::string TBaseExporter::ExpandTemplate(std::string_view lineTemplate, const TRowValues& values,
                                          const TDataSet* dataSet) {
    const std::vector<FormatArg> args = FormatArgs(values);
    std::string line;
    size_t i = 0;
    while (i < lineTemplate.size()) {
        const char c = lineTemplate[i];
        if (c != '[') {
            line += c;
            ++i;
        } else if (i + 1 < lineTemplate.size() && lineTemplate[i + 1] == '[') {
            line += '[';
            i += 2;
        } else {
            const size_t close = lineTemplate.find(']', i + 1);
            if (close == std::string_view::npos)
                break;
            line += FormatPlaceholder(lineTemplate.substr(i + 1, close - i - 1), values, args, dataSet);
            i = close + 1;
        }
    }
    return line;
}

// For a single placeholder: builds the argument list that ExpandTemplate would share.
std::string TBaseExporter::FormatPlaceholder(std::string_view item, const TRowValues& values,
                                             const TDataSet* dataSet) {
    const std::vector<FormatArg> args = FormatArgs(values);
    return FormatPlaceholder(item, values, args, dataSet);
}

// "[]" gives "". Unless the item is a sequence, text between the kind letter and the first colon
// that is not digits is a field name and is replaced by the field's index, e.g. "sNAME:10" becomes
// "s3:10" when NAME is field 3. Any failure is raised again with the resolved item, the field name
// when one was found, and the first message on the following line.
std::string TBaseExporter::FormatPlaceholder(std::string_view item, const TRowValues& values,
                                             std::span<const FormatArg> args, const TDataSet* dataSet) {
    if (item.empty())
        return "";
    std::string resolved(item);
    std::string fieldName;
    try {
        const size_t colon = item.find(':');
        if (item[0] != '+' && colon != std::string_view::npos) {
            const std::string_view name = item.substr(1, colon - 1);
            if (!IsIndex(name)) {
                const TField* field = dataSet ? dataSet->FindField(name) : nullptr;
                if (!field)
                    throw Exception("Could not find field!");
                fieldName = field->Name();
                resolved = item[0] + std::to_string(field->Index()) + std::string(item.substr(colon));
            }
        }
        std::string text;
        switch (resolved[0]) {
            case 'K': case 'k': case 'T': case 't':
                text = FormatDateTimePlaceholder(resolved, values, dataSet);
                break;
            case '+':
                text = FormatSequencePlaceholder(resolved, dataSet);
                break;
            default:
                text = FormatValuePlaceholder(resolved, args);
        }
        // When placeholders fill a file name, the text is made safe for one, whatever kind
        // produced it.
        if (FFileNamePlaceholders)
            MakeFileNameSafe(text);
        return text;
    } catch (const std::exception& error) {
        const std::string message = fieldName.empty()
                                        ? Format("Error converting \"%s\"!", {resolved})
                                        : Format("Error converting \"%s\" on field \"%s\"!", {resolved, fieldName});
        throw Exception(message + "\n\r" + error.what());
    }
}

// Delimited output needs both a separator and a dataset with a non-blank name; otherwise the
// output is fixed-width.
bool TBaseExporter::DelimitedFor(const TDataSet* dataSet) const {
    return !Separator.empty() && dataSet && !IsBlank(dataSet->Name);
}

// "K" [index ":"] picture: the current date and time, or a row value as a date.
std::string TBaseExporter::FormatDateTimePlaceholder(std::string_view item, const TRowValues& values,
                                                     const TDataSet* dataSet) {
    const std::string_view body = item.substr(1);
    const size_t colon = body.find(':');
    const bool delimited = DelimitedFor(dataSet);
    std::string text;
    if (colon == std::string_view::npos) {
        text = FormatDateTime(body, Now());
    } else {
        const std::string_view indexText = body.substr(0, colon);
        const std::string_view picture = body.substr(colon + 1);
        // Non-digit text cannot reach here with a dataset, since names were resolved to indices;
        // it falls back to index 0.
        const size_t index = IsIndex(indexText) ? IndexOf(indexText) : 0;
        if (index >= values.size())
            throw EConvertError(Format("The row has no value at index %d", {static_cast<std::int64_t>(index)}));
        const double* value = std::get_if<double>(&values[index]);
        if (!value)
            throw EConvertError("Column \"" + ColumnName(dataSet, index) + "\" does not hold a date or time");
        // A zero date is written as empty: just the separator when delimited, or as many blanks as
        // the picture has characters for 0.0, so fixed-width columns stay aligned.
        if (std::fabs(*value) < 1e-8) {
            if (delimited)
                return Separator;
            return std::string(Utf8Length(FormatDateTime(picture, 0.0)), ' ');
        }
        text = FormatDateTime(picture, *value);
    }
    return delimited ? Trim(text) + Separator : text;
}

// "+" [name ":"] [width]: the next number of a sequence counter.
std::string TBaseExporter::FormatSequencePlaceholder(std::string_view item, const TDataSet* dataSet) {
    // "+5" uses counter GENERATOR_ID with "%5d", giving "   42"; "+ORD:3" uses counter ORD. Each
    // call advances the counter, even when the line is never written.
    const std::string_view body = item.substr(1);
    const size_t colon = body.find(':');
    const std::string name = colon == std::string_view::npos ? "GENERATOR_ID" : std::string(body.substr(0, colon));
    const std::string_view width = colon == std::string_view::npos ? body : body.substr(colon + 1);
    const std::int64_t value = Counters().Next(name);
    std::string text = Format("%" + std::string(width) + "d", {value});
    return DelimitedFor(dataSet) ? text + Separator : text;
}

// A letter and a Format item without its "%": [f2:12.2] is %2:12.2f.
std::string TBaseExporter::FormatValuePlaceholder(std::string_view item, std::span<const FormatArg> args) {
    // With no separator the text keeps its width, and an upper-case kind turns leading blanks into
    // zeros, e.g. "   42" into "00042". With a separator the text is trimmed and ended by it;
    // string kinds are also wrapped in the string delimiter, and when that is a double quote,
    // inner quotes are doubled: a"b becomes "a""b";.
    if (item.find(':') == std::string_view::npos)
        throw Exception("Index not defined for " + std::string(item));
    std::string text = Format("%" + std::string(item.substr(1)) + item[0], args);
    if (Separator.empty()) {
        if (std::isupper(static_cast<unsigned char>(item[0])))
            FillWithZeros(text);
        return text;
    }
    if (!StringDelimiter.empty() && (item[0] == 'S' || item[0] == 's')) {
        if (StringDelimiter == "\"")
            text = StringReplace(text, "\"", "\"\"");
        return StringDelimiter + Trim(text) + StringDelimiter + Separator;
    }
    return Trim(text) + Separator;
}

}  // namespace brevan
