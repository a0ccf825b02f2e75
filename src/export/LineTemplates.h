// Line templates: placeholders in brackets turned into the texts of a row.
//
// A writer holds one TLineTemplates: its formats (the run's, with "." and ","
// as separators, then its CONFIG keys), its separator and string delimiter,
// and the sequence numbers of its script, which the "+" placeholders take and
// which are kept only when the output they went into is delivered.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "XALDAC/DataSet.h"
#include "export/RowPlace.h"
#include "export/SequenceCounters.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"

namespace brevan {

// An exact decimal of more significant digits than a double keeps: the
// driver's plain text, which the float items lay out digit for digit.
struct TExactDecimal {
    std::string Text;
};

// One value of a row as the placeholders see it.
using TExportValue = std::variant<std::int32_t, std::int64_t, double, std::string, TExactDecimal>;
using TRowValues = std::vector<TExportValue>;

// Fills values (sized to the dataset's fields) from the current row; a value
// that cannot be read raises an error naming place, column and value.
void FillRowValues(const TDataSet& dataSet, TRowValues& values, const TRowPlace& place);

// One piece of a line template: literal text or a placeholder, read once so
// that each row only formats its values.
struct TTemplatePart {
    enum class TKind { Text, Value, DateTime, Sequence };
    TKind Kind = TKind::Text;
    // The literal text, or the placeholder with a field name turned into its index.
    std::string Text;
    // The field a placeholder names ("" when it gives an index), and whether
    // the dataset has no such field.
    std::string FieldName;
    bool UnknownField = false;
    // Value: the Format item ("" without an index); Sequence: the item of its width.
    std::string Format;
    // DateTime: the picture, and the row value's index when it has one.
    std::string Picture;
    bool HasIndex = false;
    size_t Index = 0;
    // Sequence: the counter's name.
    std::string Counter;
};
using TLineTemplate = std::vector<TTemplatePart>;

class TLineTemplates {
public:
    // Sequence numbers live in the script's section of settingsFile.
    TLineTemplates(const TFormatSettings& runFormats, const std::string& settingsFile, const std::string& scriptName);

    // Numbers, dates and times as the writer's CONFIG sets them.
    TFormatSettings Formats;
    // Empty stands for #0: no separator is fixed-width mode, no delimiter no quoting.
    std::string Separator;
    std::string StringDelimiter;

    // A template split into its parts; field names are looked up in dataSet,
    // which must be open.
    static TLineTemplate Parse(std::string_view lineTemplate, const TDataSet* dataSet);
    // Appends the template's text for one row to line; row says where the
    // row is when a placeholder fails.
    void Append(std::string& line, const TLineTemplate& parts, const TRowValues& values, const TDataSet* dataSet,
                const TRowPlace* row = nullptr);
    std::string Expand(std::string_view lineTemplate, const TRowValues& values, const TDataSet* dataSet);
    // The file names of a FILENAME text: its entries, split at ";" and
    // blanks written in the text (an entry in double quotes keeps them, a
    // doubled quote standing for one), each expanded with the row's values.
    // A placeholder's text is never split, and it cannot leave the folder:
    // "/", "\\" and control characters in it become "_".
    std::vector<std::string> ExpandFileNames(std::string_view text, const TRowValues& values,
                                             const TDataSet* dataSet);

    // The numbers taken since the last call are stored, or given back.
    void SaveCounters() { FCounters.Save(); }
    void DiscardCounters() { FCounters.Discard(); }

private:
    void AppendPlaceholder(std::string& line, const TTemplatePart& part, const TRowValues& values,
                           const TDataSet* dataSet, bool delimited);
    void AppendDateTime(std::string& line, const TTemplatePart& part, const TRowValues& values,
                        const TDataSet* dataSet, bool delimited);
    void AppendSequence(std::string& line, const TTemplatePart& part, bool delimited);
    void AppendValue(std::string& line, const TTemplatePart& part);
    bool DelimitedFor(const TDataSet* dataSet) const;

    TSequenceCounters FCounters;
    bool FFileNamePlaceholders = false;
    // Reused from row to row: the Format arguments of the row's values and
    // the text of one value before it is trimmed and quoted.
    std::vector<FormatArg> FArgs;
    std::string FValueText;
};

}  // namespace brevan
