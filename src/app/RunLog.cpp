#include "app/RunLog.h"

#include "app/Settings.h"
#include "rtl/DateTime.h"
#include "rtl/Files.h"
#include "rtl/FormatDateTime.h"
#include "rtl/Process.h"
#include "rtl/StrUtils.h"

#include <cstdio>
#include <memory>

namespace brevan {

namespace {

constexpr int LogAttempts = 11;
constexpr int LogRetryMilliseconds = 1000;

// Leading blanks of the message, counted only while a later character follows.
size_t LeadingBlanks(std::string_view message) {
    size_t n = 0;
    while (n + 1 < message.size() && message[n] == ' ') ++n;
    return n;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool AppendOnce(const std::string& file, std::string_view entry) {
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "ab"));
    if (!out) return false;
    if (std::fwrite(entry.data(), 1, entry.size(), out.get()) != entry.size()) return false;
    if (std::fflush(out.get()) != 0) return false;
    return std::fclose(out.release()) == 0;
}

}  // namespace

const char* LogTypeCaption(int logType) {
    static const char* const kCaptions[] = {"Sem Log", "Log - Ficheiro", "Log DB", "Log Ficheiro & DB"};
    return logType >= 0 && logType <= 3 ? kCaptions[logType] : "";
}

bool LogTypeWritesFile(int logType) { return logType == ltFile || logType == ltFileAndDatabase; }
bool LogTypeWritesTable(int logType) { return logType == ltDatabase || logType == ltFileAndDatabase; }

std::string LogFileName() {
    std::string dir = GetAppDataDir();
    if (!IsBlank(dir)) dir = IncludeTrailingPathDelimiter(dir);
    return dir + "log.txt";
}

std::string FormatLogEntry(int processId, std::string_view timeStamp, std::string_view message) {
    std::string prefix = "(" + std::to_string(processId) + ") " + std::string(timeStamp) + " - ";
    std::vector<std::string> lines = SplitLines(message);
    std::string indent(Utf8Length(prefix) + LeadingBlanks(message), ' ');
    std::string body;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) body += indent;
        body.append(lines[i]).append("\r\n");
    }
    if (!body.empty()) body.back() = ' ';
    return prefix + body;
}

std::string LogTimeStamp() { return DateTimeToStr(Now()); }

bool AppendLogEntry(const std::string& file, std::string_view entry, int attempts,
                    const std::function<void(int)>& pause) {
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (AppendOnce(file, entry)) return true;
        if (attempt < attempts) pause(LogRetryMilliseconds);
    }
    return false;
}

void WriteLog(std::string_view message) {
    try {
        std::string file = LogFileName();
        std::string entry = FormatLogEntry(GetProcessId(), LogTimeStamp(), message);
        AppendLogEntry(file, entry, LogAttempts, SleepMilliseconds);
    } catch (...) {
        // The run log never fails its caller.
    }
}

void WriteLogGated(int logType, std::string_view message) {
    if (LogTypeWritesFile(logType)) WriteLog(message);
}

}  // namespace brevan
