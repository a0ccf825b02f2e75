// Line templates over hostile templates and values: any picture ([f…],
// [n…], [s…], [d…], [D…], [k…], [+…] sequence counters), huge widths and
// precisions, unterminated items, separators and delimiters, and values of
// every kind (exact decimals among them). A template and its values come
// from scripts and the store database, so no input may crash, hang, read
// out of bounds or take unbounded memory; a refused item is an Exception.
//
// Input: a flags byte (separator, string delimiter, decimal and thousand
// separators, a named dataset or none, FILENAME mode), a count of values,
// the values (a kind byte, then 4 or 8 bytes, or a length byte and bytes),
// then the template.
#include "XALDAC/DataSet.h"
#include "XALDAC/Field.h"
#include "export/LineTemplates.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace brevan;

namespace {

// An open dataset with no rows whose fields the templates may name: A text,
// B integer, C float, D date, E exact decimal, F large integer.
class TFieldsOnly : public TDataSet {
public:
    TFieldsOnly() {
        Name = "T";
        Open();
    }
    int RecordCount() override { return 0; }
    int RecNo() override { return 0; }
    void SetRecNo(int) override {}
    TBookmark GetBookmark() override { return {}; }
    void GotoBookmark(const TBookmark&) override {}
    bool BookmarkValid(const TBookmark&) override { return false; }

protected:
    bool InternalOpen() override {
        const std::pair<const char*, TFieldType> columns[] = {{"A", ftString}, {"B", ftInteger}, {"C", ftFloat},
                                                              {"D", ftDate},   {"E", ftFMTBcd},  {"F", ftLargeint}};
        std::vector<std::unique_ptr<TField>> fields;
        for (const auto& [name, type] : columns) {
            TField::TDescription description{name, type, 20, 0, false};
            fields.push_back(std::make_unique<TField>(*this, static_cast<int>(fields.size()) + 1, description,
                                                      TField::TLayout{}));
        }
        SetFields(std::move(fields));
        return true;
    }
    void InternalClose() override {}
    void InternalFirst() override {}
    void InternalLast() override {}
    TGetResult GetRecord(TGetMode) override { return TGetResult::grEOF; }
    void InternalRefresh() override {}
};

// The settings file of the sequence counters: some stored at their limits.
std::string& SettingsFile() {
    static std::string file;
    return file;
}

class TReader {
public:
    TReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    template <typename T>
    T Raw() {
        T value{};
        const size_t n = std::min(sizeof value, size_ - at_);
        std::memcpy(&value, data_ + at_, n);
        at_ += n;
        return value;
    }
    std::string Bytes(size_t n) {
        n = std::min(n, size_ - at_);
        std::string text(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return text;
    }
    std::string Rest() { return Bytes(size_ - at_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

TExportValue ValueOf(TReader& in) {
    const uint8_t kind = in.Byte();
    switch (kind % 5) {
        case 0: return in.Raw<std::int32_t>();
        case 1: return in.Raw<std::int64_t>();
        case 2: return in.Raw<double>();
        case 3: return in.Bytes(in.Byte());
        default: {
            // Mostly decimal text as a driver gives it, sometimes any bytes.
            std::string text = in.Bytes(in.Byte());
            if (kind & 0x80) return TExactDecimal{text};
            for (char& c : text) {
                const auto b = static_cast<unsigned char>(c);
                c = b % 16 < 10 ? static_cast<char>('0' + b % 10) : "-.eE+"[b % 5];
            }
            return TExactDecimal{text};
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/fuzz-line-templates-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    SettingsFile() = std::string(folder) + "/settings.ini";
    std::ofstream(SettingsFile()) << "[fuzz.etl]\nBIG=9223372036854775807\nNEG=-9223372036854775808\nTEXT=abc\n"
                                     "GENERATOR_ID=2147483647\n";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TFieldsOnly dataSet;
    TReader in(data, size);
    const uint8_t flags = in.Byte();
    TRowValues values(in.Byte() % 8);
    for (TExportValue& value : values) value = ValueOf(in);
    const std::string lineTemplate = in.Rest();

    TLineTemplates templates(CFormats(), SettingsFile(), "fuzz.etl");
    const char* separators[] = {"", ";", "|", "\t\t"};
    const char* delimiters[] = {"", "\"", "'", "\xC3\xA7"};
    const std::pair<const char*, const char*> numbers[] = {{".", ","}, {",", "."}, {"", ""}, {"\xC3\xA7", " "}};
    templates.Separator = separators[flags & 3];
    templates.StringDelimiter = delimiters[(flags >> 2) & 3];
    templates.Formats.DecimalSeparator = numbers[(flags >> 4) & 3].first;
    templates.Formats.ThousandSeparator = numbers[(flags >> 4) & 3].second;
    const TDataSet* named = (flags & 0x40) ? &dataSet : nullptr;
    try {
        if (flags & 0x80)
            (void)templates.ExpandFileNames(lineTemplate, values, named);
        else
            (void)templates.Expand(lineTemplate, values, named);
    } catch (const Exception&) {
    }
    templates.DiscardCounters();
    return 0;
}
