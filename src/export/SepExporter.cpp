// The delimited writer.
#include "export/SepExporter.h"

#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// SEPARATOR and STRING_DELIMITER: "TAB", one character, or "#" and a
// character code (#0 for none); anything else keeps the current value.
void ReadCharacterKey(const std::string& raw, std::string& value) {
    if (SameText(raw, "TAB")) {
        value = "\t";
    } else if (!raw.empty() && Utf8SequenceAt(raw, 0) == raw.size()) {
        value = raw;
    } else if (raw.size() >= 2 && raw[0] == '#') {
        int code = 0;
        if (!TryStrToInt(std::string_view(raw).substr(1), code) || code < 0)
            code = 0;
        value.clear();
        if (code >= 256)
            value = ";";
        else if (code > 0)
            AppendUtf8(value, static_cast<char32_t>(code));
    }
}

}  // namespace

TSepExporter::TSepExporter(const TWriterContext& context) : TTextExporter(context) {
    Templates().Separator = ";";
    Templates().StringDelimiter = "\"";
}

void TSepExporter::ReadConfiguration() {
    TTextExporter::ReadConfiguration();
    if (HasKey("SEPARATOR"))
        ReadCharacterKey(ConfigValue("SEPARATOR"), Templates().Separator);
    if (HasKey("STRING_DELIMITER"))
        ReadCharacterKey(ConfigValue("STRING_DELIMITER"), Templates().StringDelimiter);
}

}  // namespace brevan
