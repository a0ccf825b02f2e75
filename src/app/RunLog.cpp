/*
 * Writes the text run log and the one-line standard error messages, masking secrets in both.
 * WriteLog masks the message, formats it with the process number and a time stamp, and appends it
 * to log.txt under an exclusive flock; any failure is reported once on standard error. A
 * process-wide list of secret values, guarded by a mutex, is filled by AddSecretValue and read by
 * MaskSecrets for every log entry and stderr line.
 */
#include "app/RunLog.h"

#include "XALDAC/DACLog.h"
#include "app/Settings.h"
#include "app/StatusLine.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/FileDescriptor.h"
#include "rtl/Files.h"
#include "rtl/FormatDateTime.h"
#include "rtl/Process.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>

namespace brevan {

namespace {

// Leading blanks of the message, counted only while a later character follows.
size_t LeadingBlanks(std::string_view message) {
    size_t n = 0;
    while (n + 1 < message.size() && message[n] == ' ') ++n;
    return n;
}

void ReportFailureOnce(const std::string& error) {
    static std::atomic<bool> reported{false};
    // exchange returns the old value, so only the first failing caller, on any thread, prints.
    if (reported.exchange(true)) return;
    // The status line is cleared first so the message does not land in the middle of it.
    ClearStatusLine();
    std::fprintf(stderr, "Cannot write the run log (later entries that fail are dropped): %s\n", error.c_str());
}

}  // namespace

const char* LogTypeCaption(int logType) {
    static const char* const kCaptions[] = {"Sem Log", "Log - Ficheiro", "Log DB", "Log Ficheiro & DB"};
    // Captions are indexed by TLogType value; any number outside 0..3 gets "".
    return logType >= 0 && logType <= 3 ? kCaptions[logType] : "";
}

bool LogTypeWritesFile(int logType) { return logType == ltFile || logType == ltFileAndDatabase; }
bool LogTypeWritesTable(int logType) { return logType == ltDatabase || logType == ltFileAndDatabase; }

std::string LogFileName() {
    std::string dir = GetAppDataDir();
    // A blank folder leaves a bare "log.txt", relative to the current folder.
    if (!IsBlank(dir)) dir = IncludeTrailingPathDelimiter(dir);
    return dir + "log.txt";
}

std::string FormatLogEntry(int processId, std::string_view timeStamp, std::string_view message) {
    std::string prefix = "(" + std::to_string(processId) + ") " + std::string(timeStamp) + " - ";
    std::vector<std::string> lines = SplitLines(message);
    // Later lines are indented by the prefix width plus the message's own leading blanks, so they
    // line up under the first line's text. With pid 42 the prefix "(42) " + 19-character stamp + "
    // - " is 27 characters.
    std::string indent(Utf8Length(prefix) + LeadingBlanks(message), ' ');
    std::string body;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) body += indent;
        body.append(lines[i]).append("\r\n");
    }
    // The final "\n" becomes a blank, so every entry ends with CR and a blank; with no lines at
    // all the entry is just the prefix.
    if (!body.empty()) body.back() = ' ';
    return prefix + body;
}

// One form in every locale and at midnight too, so that runs from cron and
// from a terminal that share one log read alike.
std::string LogTimeStamp() { return FormatDateTime("yyyy-mm-dd hh:nn:ss", Now(), CFormats()); }

bool AppendLogEntry(const std::string& file, std::string_view entry, std::string& error) {
    // O_NONBLOCK: a named pipe in the log's place is an error, not a wait.
    TFileDescriptor fd(::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600));
    if (!fd.IsOpen()) {
        error = SystemErrorText("Cannot open file", file);
        return false;
    }
    int locked;
    // flock without LOCK_NB waits for other writers; a signal interrupting the wait is retried,
    // not reported.
    do {
        locked = ::flock(fd.Get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        error = SystemErrorText("Cannot lock file", file);
        return false;
    }
    try {
        // The write happens while the lock is held and on an O_APPEND descriptor, so each entry
        // lands whole at the end of the file.
        WriteAllBytes(fd.Get(), entry, file);  // one write unless the system cuts it short
    } catch (const Exception& e) {
        error = e.Message();
        return false;
    }
    return true;  // closing the descriptor releases the lock
}

bool IsSecretName(std::string_view name) {
    const std::string upper = UpperCase(name);
    for (const char* secret : {"PASS", "PWD", "SECRET", "TOKEN"}) {
        if (upper.find(secret) != std::string::npos) return true;
    }
    // Any name ending in KEY counts, so "API_KEY" and "APIKEY" are masked, and so is any other
    // name with that ending.
    return upper.ends_with("KEY");
}

std::string MaskSecretArgument(std::string_view argument) {
    size_t equals = argument.find('=');
    // Without "=", or with a name that is not a secret's, the argument is returned unchanged:
    // "PASSWORD=abc" becomes "PASSWORD=***", and "=abc" (empty name) stays.
    if (equals == std::string_view::npos || !IsSecretName(argument.substr(0, equals))) return std::string(argument);
    return std::string(argument.substr(0, equals + 1)) + "***";
}

namespace {

// The secret values of this process's runs, longest first so that a secret
// holding another is masked whole.
struct TSecretValues {
    std::mutex Lock;
    std::vector<std::string> Values;
};

TSecretValues& SecretValues() {
    static TSecretValues secrets;
    return secrets;
}

}  // namespace

void AddSecretValue(std::string_view value) {
    constexpr size_t kShortest = 4;
    // The length is counted in bytes, so a value shorter than four bytes is never recorded.
    if (value.size() < kShortest) return;
    TSecretValues& secrets = SecretValues();
    std::lock_guard guard(secrets.Lock);
    // Both the value as given and its upper case are recorded once each; re-sorting after every
    // addition keeps the longest first, so a secret containing a shorter one is replaced whole
    // before the shorter one is searched.
    for (std::string form : {std::string(value), UpperCase(value)}) {
        if (std::find(secrets.Values.begin(), secrets.Values.end(), form) == secrets.Values.end())
            secrets.Values.push_back(std::move(form));
    }
    std::sort(secrets.Values.begin(), secrets.Values.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

std::string MaskSecrets(std::string_view text) {
    std::string masked(text);
    TSecretValues& secrets = SecretValues();
    std::lock_guard guard(secrets.Lock);
    for (const std::string& value : secrets.Values) {
        // The search resumes just past the inserted "***" (three characters), so the replacement
        // text is never searched again.
        for (size_t at = masked.find(value); at != std::string::npos; at = masked.find(value, at + 3))
            masked.replace(at, value.size(), "***");
    }
    return masked;
}

void WriteLog(std::string_view message) {
    std::string error;
    try {
        // Masking comes before formatting, and LogFileName is inside the try, so a folder that
        // cannot be found is reported like any other failure.
        std::string entry = FormatLogEntry(GetProcessId(), LogTimeStamp(), MaskSecrets(message));
        if (AppendLogEntry(LogFileName(), entry, error)) return;
    } catch (const std::exception& e) {
        error = e.what();
    }
    ReportFailureOnce(error);
}

namespace {

// The text's non-blank lines, trimmed, joined by " | ".
std::string OneLine(std::string_view text) {
    std::string line, joined;
    auto flush = [&] {
        // Each line is trimmed and dropped when blank, so "a\r\n\r\n b" gives "a | b".
        const std::string trimmed = Trim(line);
        if (!trimmed.empty()) joined += (joined.empty() ? "" : " | ") + trimmed;
        line.clear();
    };
    for (char c : text) {
        if (c == '\r' || c == '\n') flush();
        else line += c;
    }
    flush();
    return joined;
}

void WriteStderrLine(std::string_view kind, std::string_view scriptFile, std::string_view text) {
    std::string line = "brevan-etl: ";
    line += kind;
    // Only the script's file name is shown, giving for example "brevan-etl: warning: script.sql:
    // text".
    if (!scriptFile.empty()) line += ExtractFileName(std::string(scriptFile)) + ": ";
    line += MaskSecrets(OneLine(text));
    line += '\n';
    ClearStatusLine();
    // The line is written with one call and flushed at once, so it reaches cron mail or a terminal
    // whole.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

void WriteErrorLine(std::string_view scriptFile, std::string_view text) { WriteStderrLine("", scriptFile, text); }

void WriteWarningLine(std::string_view scriptFile, std::string_view text) {
    WriteStderrLine("warning: ", scriptFile, text);
}

void LogDataAccessFailures() {
    // Every data-access message goes through WriteLog, so it gets the same masking, prefix and
    // failure handling as other entries.
    SetDACLogSink([](const std::string& message) { WriteLog(message); });
}

void WriteLogGated(int logType, std::string_view message) {
    // Only types 1 and 3 write the text log; 0, 2 and any other number write nothing.
    if (LogTypeWritesFile(logType)) WriteLog(message);
}

}  // namespace brevan
