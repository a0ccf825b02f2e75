// The lines of one output as the upload reads them: one at a time, from a
// file, never all at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace brevan {

class TLineSource {
public:
    virtual ~TLineSource() = default;
    // The number of lines; reading starts again at the first.
    virtual std::int64_t Count() = 0;
    // The next line without its line end; false after the last.
    virtual bool Next(std::string& line) = 0;
};

struct TFileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFileHandle = std::unique_ptr<std::FILE, TFileClose>;

// The lines of a written file, split at CR LF, LF and CR; a line end after
// the last line adds no empty line.
class TFileLines : public TLineSource {
public:
    explicit TFileLines(std::string path);
    std::int64_t Count() override;
    bool Next(std::string& line) override;

private:
    void Rewind();

    std::string FPath;
    TFileHandle FFile;
};

// Lines spooled to an anonymous temporary file while an output is made;
// each line is kept exactly, line breaks inside it included.
class TLineSpool : public TLineSource {
public:
    TLineSpool();
    void Add(std::string_view line);
    // Forgets every line.
    void Clear();
    std::int64_t Count() override;
    bool Next(std::string& line) override;

private:
    TFileHandle FFile;
    std::int64_t FCount = 0;
    bool FReading = false;
};

}  // namespace brevan
