// Line templates: placeholders in brackets turned into the texts of a row.
#include "export/LineTemplates.h"

#include <cctype>
#include <cmath>
#include <type_traits>

#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/FormatDateTime.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// The most characters, not bytes, that a text value keeps.
constexpr size_t kMaxTextChars = 255;

void CutText(std::string& text) {
    if (text.size() <= kMaxTextChars)
        return;  // no more characters than bytes
    // Utf8Offset gives the byte offset of the 255th character. A text of 300 bytes made of 150
    // two-byte characters gets end 300, equal to its size, so nothing is cut.
    const size_t end = Utf8Offset(text, kMaxTextChars);
    if (end < text.size())
        text.resize(end);
}

// Sets value to the field's value in the current row; a text reuses the
// string the value already holds.
void AssignValue(const TField& field, TExportValue& value) {
    const bool null = field.IsNull();
    switch (field.DataType()) {
        case ftString: case ftWideString: case ftFixedChar: case ftFixedWideChar:
        case ftMemo: case ftWideMemo: case ftFmtMemo: {
            // The string buffer is reused only when the slot already holds a string; any other
            // alternative is replaced by an empty string first.
            if (!std::holds_alternative<std::string>(value))
                value = std::string();
            std::string& text = std::get<std::string>(value);
            text.clear();
            if (!null)
                field.AppendString(text);
            CutText(text);
            return;
        }
        case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
            // A null integer, date, float or boolean becomes zero; a null text becomes the empty
            // string.
            value = null ? 0 : field.AsInteger();
            return;
        case ftBoolean:
            // Booleans are stored as int32 0 or 1, so the Format items see them as integers.
            value = static_cast<std::int32_t>(!null && field.AsBoolean());
            return;
        case ftLargeint:
            value = null ? std::int64_t{0} : field.AsLargeInt();
            return;
        case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: {
            // The driver's exact decimal text is preferred; when it is empty the value falls back
            // to a double, and an existing TExactDecimal slot reuses its string.
            const std::string_view exact = null ? std::string_view() : field.ExactDecimalText();
            if (exact.empty())
                value = null ? 0.0 : field.AsFloat();
            else if (auto* decimal = std::get_if<TExactDecimal>(&value))
                decimal->Text.assign(exact);
            else
                value = TExactDecimal{std::string(exact)};
            return;
        }
        case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
            value = null ? 0.0 : field.AsDateTime();
            return;
        // Every other type, binary ones included, is stored as int32 0.
        default:
            value = std::int32_t{0};
    }
}


// Only a non-empty run of ASCII digits counts as an index; the empty string does not.
bool IsIndex(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

size_t IndexOf(std::string_view text) {
    size_t index = 0;
    for (char c : text)
        index = std::min<size_t>(index * 10 + static_cast<size_t>(c - '0'), 1u << 30);
    return index;
}

// Placeholder output inside a file name cannot leave the output folder.
void MakeFileNameSafe(std::span<char> text) {
    // Only the bytes written by a placeholder are passed in, so separators written in the template
    // itself stay.
    for (char& c : text)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
}

// The entries of a FILENAME template, split the way a ";"-delimited list is
// read (blanks separate too, double quotes keep an entry whole), with the
// split made in the template's own text only: a placeholder is one opaque
// piece of its entry, so what a value holds never splits a name.
std::vector<TLineTemplate> SplitFileNameEntries(const TLineTemplate& parts) {
    // Each character of literal text becomes one piece and each placeholder one piece with Char 0,
    // so is() and blank() can never match a placeholder, whatever its value holds.
    struct TPiece {
        char Char = 0;
        const TTemplatePart* Placeholder = nullptr;
    };
    std::vector<TPiece> pieces;
    for (const TTemplatePart& part : parts) {
        if (part.Kind != TTemplatePart::TKind::Text) {
            pieces.push_back({0, &part});
            continue;
        }
        for (char c : part.Text) pieces.push_back({c, nullptr});
    }
    auto is = [&](size_t i, char c) { return !pieces[i].Placeholder && pieces[i].Char == c; };
    auto blank = [&](size_t i) { return !pieces[i].Placeholder && pieces[i].Char != 0 && IsBlankByte(pieces[i].Char); };
    auto add = [](TLineTemplate& entry, const TPiece& piece) {
        if (piece.Placeholder) {
            entry.push_back(*piece.Placeholder);
        } else {
            // Consecutive characters join one Text part; a character after a placeholder starts a
            // new one.
            if (entry.empty() || entry.back().Kind != TTemplatePart::TKind::Text) entry.emplace_back();
            entry.back().Text += piece.Char;
        }
    };

    std::vector<TLineTemplate> entries;
    const size_t n = pieces.size();
    size_t at = 0;
    auto skipBlanks = [&] {
        while (at < n && blank(at)) ++at;
    };
    skipBlanks();
    while (at < n) {
        TLineTemplate& entry = entries.emplace_back();
        // A quoted entry runs to its closing quote, and a doubled quote adds the second quote as
        // one character. Without a closing quote the entry takes the rest of the template.
        if (is(at, '"')) {
            for (++at; at < n; ++at) {
                if (is(at, '"')) {
                    if (at + 1 < n && is(at + 1, '"')) {
                        add(entry, pieces[++at]);
                        continue;
                    }
                    ++at;
                    break;
                }
                add(entry, pieces[at]);
            }
        } else {
            // An unquoted entry ends at the first ";" or blank, so "a b" gives two entries, "a"
            // and "b".
            for (; at < n && !is(at, ';') && !blank(at); ++at) add(entry, pieces[at]);
        }
        // Blanks and at most one ";" are consumed after each entry. Text right after a closing
        // quote, as in "\"a\"b", therefore starts a new entry, and ";;" yields an empty entry
        // between the two.
        skipBlanks();
        if (at < n && is(at, ';')) {
            // Only a ";" that is the very last piece yields a trailing empty entry: "a;" gives "a"
            // and "", while "a; " gives "a" alone.
            if (at + 1 == n) entries.emplace_back();
            ++at;
            skipBlanks();
        }
    }
    return entries;
}

// Upper-case kinds fill the leading blanks of fixed-width values with zeros.
void FillWithZeros(std::string& text) {
    // The last character is never replaced: "  42" becomes "0042", and "   " becomes "00 ".
    for (size_t i = 0; i + 1 < text.size() && text[i] == ' '; ++i)
        text[i] = '0';
}

// One argument per row value, in the same order, so a Format index such as %2 names the row's
// third value; exact decimals go in as their digit text.
void CollectFormatArgs(const TRowValues& values, std::vector<FormatArg>& args) {
    args.clear();
    for (const TExportValue& value : values)
        std::visit(
            [&](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, TExactDecimal>)
                    args.push_back(FormatArg::Decimal(v.Text));
                else
                    args.emplace_back(v);
            },
            value);
}

// A row value as a date: a number of days, exact decimals included.
const double* DateNumberOf(const TExportValue& value, double& scratch) {
    if (const auto* decimal = std::get_if<TExactDecimal>(&value)) {
        // An exact decimal is parsed with CFormats, not the writer's Formats. The returned pointer
        // is to scratch and is valid only while scratch lives.
        scratch = StrToFloat(decimal->Text, CFormats());
        return &scratch;
    }
    // Integers and texts give nullptr here, so they are not taken as dates.
    return std::get_if<double>(&value);
}

// Appends text with each double quote doubled.
void AppendQuoted(std::string& line, std::string_view text) {
    // ab"c becomes ab""c: each quote is copied and then one more is appended.
    for (size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"')) {
        line.append(text.substr(0, quote + 1)).append(1, '"');
        text.remove_prefix(quote + 1);
    }
    line.append(text);
}

std::string ColumnName(const TDataSet* dataSet, size_t index) {
    // Without a dataset, or past its last field, the column is named by its index digits.
    if (dataSet && index < static_cast<size_t>(dataSet->FieldCount()))
        return dataSet->Fields(static_cast<int>(index)).Name();
    return std::to_string(index);
}

// "dataset VENDAS, row 3, column DATA (a date), item [s0:]": where a placeholder failed.
std::string ItemPlace(const TDataSet* dataSet, const TTemplatePart& part, const TRowPlace* row) {
    std::string text = row ? row->Text() + ", " : std::string();
    // The column is named only when the placeholder has an index the dataset has a field for.
    if (part.HasIndex && dataSet && part.Index < static_cast<size_t>(dataSet->FieldCount())) {
        const TField& field = dataSet->Fields(static_cast<int>(part.Index));
        text += "column " + field.Name() + " (" + ColumnKindText(field) + "), ";
    }
    return text + "item [" + part.Text + "]";
}

// The kind of placeholder its first letter makes.
TTemplatePart::TKind PlaceholderKind(char letter) {
    switch (letter) {
        case 'K': case 'k': case 'T': case 't':
            return TTemplatePart::TKind::DateTime;
        case '+':
            return TTemplatePart::TKind::Sequence;
        default:
            return TTemplatePart::TKind::Value;
    }
}

// The placeholder between brackets: its kind, and what its text names
// (a field, an index, a picture, a counter) read once.
TTemplatePart ParsePlaceholder(std::string_view item, const TDataSet* dataSet) {
    TTemplatePart part;
    // Parse passes only non-empty items, so item[0] always exists.
    part.Kind = PlaceholderKind(item[0]);
    part.Text = item;
    const size_t colon = item.find(':');
    // For all kinds but "+", the text between the letter and the first colon is a field name
    // unless it is all digits. An unknown name only marks the part here; the error is raised when
    // a row is expanded.
    if (item[0] != '+' && colon != std::string_view::npos) {
        const std::string_view name = item.substr(1, colon - 1);
        if (!IsIndex(name)) {
            const TField* field = dataSet ? dataSet->FindField(name) : nullptr;
            if (!field) {
                part.UnknownField = true;
                return part;
            }
            part.FieldName = field->Name();
            // The name is replaced by the field's index: "sNAME:10" becomes "s3:10" when NAME is
            // field 3, so each row formats by position.
            part.Text = item[0] + std::to_string(field->Index()) + std::string(item.substr(colon));
        }
    }
    const std::string_view body = std::string_view(part.Text).substr(1);
    const size_t bodyColon = body.find(':');
    switch (part.Kind) {
        case TTemplatePart::TKind::DateTime:
            // A DateTime part without a colon uses its whole body as the picture and the current
            // time as the value.
            part.HasIndex = bodyColon != std::string_view::npos;
            part.Picture = part.HasIndex ? body.substr(bodyColon + 1) : body;
            if (part.HasIndex && IsIndex(body.substr(0, bodyColon)))
                part.Index = IndexOf(body.substr(0, bodyColon));
            break;
        case TTemplatePart::TKind::Sequence:
            // "+INV:06" takes counter INV with Format "%06d"; "+5" takes GENERATOR_ID with "%5d".
            part.Counter = bodyColon == std::string_view::npos ? "GENERATOR_ID" : std::string(body.substr(0, bodyColon));
            part.Format.append("%").append(bodyColon == std::string_view::npos ? body : body.substr(bodyColon + 1));
            part.Format += 'd';
            break;
        default:
            // A Value part without a colon keeps an empty Format, and AppendValue rejects it when
            // the row is expanded.
            if (part.Text.find(':') != std::string::npos)
                part.Format.append("%").append(body).append(1, part.Text[0]);
            if (bodyColon != std::string_view::npos && IsIndex(body.substr(0, bodyColon))) {
                part.HasIndex = true;
                part.Index = IndexOf(body.substr(0, bodyColon));
            }
    }
    return part;
}

}  // namespace

void FillRowValues(const TDataSet& dataSet, TRowValues& values, const TRowPlace& place) {
    const int count = dataSet.FieldCount();
    // Resizing keeps existing slots, so AssignValue can reuse their strings from row to row.
    values.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const TField& field = dataSet.Fields(i);
        try {
            AssignValue(field, values[static_cast<size_t>(i)]);
        } catch (const std::exception& error) {
            // ThrowWithPlace always throws, naming the place and the field.
            ThrowWithPlace(error, place, field);
        }
    }
}


TLineTemplate TLineTemplates::Parse(std::string_view lineTemplate, const TDataSet* dataSet) {
    TLineTemplate parts;
    auto literal = [&]() -> std::string& {
        if (parts.empty() || parts.back().Kind != TTemplatePart::TKind::Text)
            parts.emplace_back();
        return parts.back().Text;
    };
    size_t i = 0;
    while (i < lineTemplate.size()) {
        const char c = lineTemplate[i];
        // A "]" outside a placeholder is literal text.
        if (c != '[') {
            literal() += c;
            ++i;
        } else if (i + 1 < lineTemplate.size() && lineTemplate[i + 1] == '[') {
            literal() += '[';
            i += 2;
        } else {
            const size_t close = lineTemplate.find(']', i + 1);
            // An unmatched "[" ends parsing; it and everything after it are dropped.
            if (close == std::string_view::npos)
                break;
            // Empty brackets "[]" produce nothing.
            if (close > i + 1)
                parts.push_back(ParsePlaceholder(lineTemplate.substr(i + 1, close - i - 1), dataSet));
            i = close + 1;
        }
    }
    return parts;
}

TLineTemplates::TLineTemplates(const TFormatSettings& runFormats, const std::string& settingsFile,
                               const std::string& scriptName)
    : Formats(runFormats), FCounters(settingsFile, scriptName) {
    // Every writer starts from "." and ",", so numbers are the same bytes in
    // every locale until its CONFIG says otherwise.
    Formats.DecimalSeparator = ".";
    Formats.ThousandSeparator = ",";
    Formats.CurrencyString.clear();
}

std::vector<std::string> TLineTemplates::ExpandFileNames(std::string_view text, const TRowValues& values,
                                                         const TDataSet* dataSet) {
    // Clearing Separator makes every placeholder lay out as in fixed-width mode, with no separator
    // written, and the flag turns on name sanitizing. The destructor restores both even when
    // Append throws.
    struct TFileNameMode {
        TLineTemplates& Templates;
        std::string SavedSeparator;
        explicit TFileNameMode(TLineTemplates& templates) : Templates(templates), SavedSeparator(templates.Separator) {
            Templates.Separator.clear();
            Templates.FFileNamePlaceholders = true;
        }
        ~TFileNameMode() {
            Templates.Separator = SavedSeparator;
            Templates.FFileNamePlaceholders = false;
        }
    } mode(*this);
    std::vector<std::string> names;
    // Splitting happens after Parse, so placeholders stay whole pieces. Each entry yields one
    // name, which may be empty.
    for (const TLineTemplate& entry : SplitFileNameEntries(Parse(text, dataSet))) {
        std::string& name = names.emplace_back();
        Append(name, entry, values, dataSet);
    }
    return names;
}

std::string TLineTemplates::Expand(std::string_view lineTemplate, const TRowValues& values,
                                          const TDataSet* dataSet) {
    std::string line;
    // The template is parsed on every call; callers that expand many rows can parse once and call
    // Append.
    Append(line, Parse(lineTemplate, dataSet), values, dataSet);
    return line;
}

void TLineTemplates::Append(std::string& line, const TLineTemplate& parts, const TRowValues& values,
                                   const TDataSet* dataSet, const TRowPlace* row) {
    // FArgs is rebuilt from values on each call, so it always matches the row being written.
    CollectFormatArgs(values, FArgs);
    const bool delimited = DelimitedFor(dataSet);
    for (const TTemplatePart& part : parts) {
        if (part.Kind == TTemplatePart::TKind::Text) {
            line += part.Text;
            continue;
        }
        // start marks where this placeholder's output begins, so only that part is sanitized in
        // file-name mode.
        const size_t start = line.size();
        try {
            AppendPlaceholder(line, part, values, dataSet, delimited);
        } catch (const std::exception& error) {
            const std::string message =
                part.FieldName.empty()
                    ? FormatFixed("Error converting \"%s\"!", {part.Text})
                    : FormatFixed("Error converting \"%s\" on field \"%s\"!", {part.Text, part.FieldName});
            // Any std::exception from a placeholder is rethrown with the item, the field name when
            // there is one, the original text and the place, joined by "\n\r".
            throw Exception(message + "\n\r" + error.what() + "\n\r" + ItemPlace(dataSet, part, row));
        }
        if (FFileNamePlaceholders)
            MakeFileNameSafe(std::span<char>(line).subspan(start));
    }
}

void TLineTemplates::AppendPlaceholder(std::string& line, const TTemplatePart& part, const TRowValues& values,
                                      const TDataSet* dataSet, bool delimited) {
    if (part.UnknownField)
        throw Exception("Could not find field!");
    switch (part.Kind) {
        case TTemplatePart::TKind::DateTime:
            AppendDateTime(line, part, values, dataSet, delimited);
            break;
        case TTemplatePart::TKind::Sequence:
            AppendSequence(line, part, delimited);
            break;
        default:
            AppendValue(line, part);
    }
}

bool TLineTemplates::DelimitedFor(const TDataSet* dataSet) const {
    // Date and sequence items count as delimited only when the dataset is given and has a name.
    // AppendValue instead checks Separator alone.
    return !Separator.empty() && dataSet && !IsBlank(dataSet->Name);
}

// "K" [index ":"] picture: the current date and time, or a row value as a date.
void TLineTemplates::AppendDateTime(std::string& line, const TTemplatePart& part, const TRowValues& values,
                                   const TDataSet* dataSet, bool delimited) {
    FValueText.clear();
    if (!part.HasIndex) {
        AppendFormatDateTime(FValueText, part.Picture, Now(), Formats);
    } else {
        // An index past the row's values is an EConvertError, which Append wraps with the item and
        // place.
        if (part.Index >= values.size())
            throw EConvertError(FormatFixed("The row has no value at index %d", {static_cast<std::int64_t>(part.Index)}));
        double decimalDays = 0;
        const double* value = DateNumberOf(values[part.Index], decimalDays);
        if (!value)
            throw EConvertError("Column \"" + ColumnName(dataSet, part.Index) + "\" does not hold a date or time");
        // A value within 1e-8 of zero counts as no date. Delimited output writes only the
        // separator; fixed-width output writes as many spaces as the picture gives characters for
        // 0.0, so the column keeps its width.
        if (std::fabs(*value) < 1e-8) {
            if (delimited)
                line += Separator;
            else
                line.append(Utf8Length(FormatDateTime(part.Picture, 0.0, Formats)), ' ');
            return;
        }
        AppendFormatDateTime(FValueText, part.Picture, *value, Formats);
    }
    // Fixed-width output keeps the formatted text untrimmed; delimited output trims it and ends it
    // with the separator.
    if (!delimited) {
        line += FValueText;
        return;
    }
    line += TrimView(FValueText);
    line += Separator;
}

// "+" [name ":"] [width]: the next number of a sequence counter.
void TLineTemplates::AppendSequence(std::string& line, const TTemplatePart& part, bool delimited) {
    // Each call takes the next number. Whether it is kept or given back depends on SaveCounters or
    // DiscardCounters being called later.
    const std::int64_t value = FCounters.Next(part.Counter);
    const FormatArg arg[] = {value};
    FormatTo(line, part.Format, arg, Formats);
    if (delimited)
        line += Separator;
}

// A letter and a Format item without its "%": [f2:12.2] is %2:12.2f.
void TLineTemplates::AppendValue(std::string& line, const TTemplatePart& part) {
    // Only a Value part whose placeholder had a colon has a Format.
    if (part.Format.empty())
        throw Exception("Index not defined for " + part.Text);
    FValueText.clear();
    FormatTo(FValueText, part.Format, FArgs, Formats);
    const char letter = part.Text[0];
    // With no separator, upper-case letters zero-fill: [D0:5] with 42 formats "   42" and writes
    // "00042".
    if (Separator.empty()) {
        if (std::isupper(static_cast<unsigned char>(letter)))
            FillWithZeros(FValueText);
        line += FValueText;
        return;
    }
    const std::string_view text = TrimView(FValueText);
    // Only "S" and "s" items are wrapped in the delimiter, and inner quotes are doubled only when
    // the delimiter is exactly one double quote.
    if (!StringDelimiter.empty() && (letter == 'S' || letter == 's')) {
        line += StringDelimiter;
        if (StringDelimiter == "\"")
            AppendQuoted(line, text);
        else
            line += text;
        line += StringDelimiter;
    } else {
        line += text;
    }
    // Every delimited value is followed by the separator, so such a line ends with one.
    line += Separator;
}

}  // namespace brevan
