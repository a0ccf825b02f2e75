// What a run tells whoever watches it, and how it is asked to stop. Neither
// assumes a thread: the window may run an export on a worker thread of its
// own, read the progress there and cancel from its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace brevan {

// Progress of a run. Every call comes from the thread that runs the export;
// the default does nothing.
class TRunProgress {
public:
    virtual ~TRunProgress() = default;
    // The number of scripts the run will start.
    virtual void RunStarted(int scriptCount) {}
    // Every script the run starts is reported once started and once ended.
    virtual void ScriptStarted(const std::string& scriptFile) {}
    virtual void ScriptEnded(const std::string& scriptFile, bool succeeded) {}
    // One writer pass: the day (1 for a run not separated by day) and the
    // grouping row, counted from 1.
    virtual void PassStarted(int day, int groupRow) {}
    virtual void DataSetOpened(const std::string& dataSetName) {}
    // Rows read so far from a dataset in the current pass, every
    // kRowsReadStep rows while the writer reads it.
    virtual void RowsRead(const std::string& dataSetName, std::int64_t rowsSoFar) {}
    static constexpr std::int64_t kRowsReadStep = 1000;
    // Rows the writer read from a dataset in one pass.
    virtual void RowsWritten(const std::string& dataSetName, std::int64_t rows) {}
    virtual void FilePublished(const std::string& path, std::uintmax_t size) {}
};

// The progress sink of a run that nobody watches.
TRunProgress& NoRunProgress();

// A request to stop a run, from any thread. The run checks it between
// scripts, passes and rows; a stop signal of the process (SIGINT, SIGTERM)
// counts as a request too.
class TRunCancel {
public:
    void Cancel() { FCancelled.store(true); }
    // Whether a stop was asked for (this request, or a stop signal).
    bool Cancelled() const;
    // Raises EAbort "Run cancelled" (or the stop signal's text) when asked to stop.
    void ThrowIfCancelled() const;

private:
    std::atomic<bool> FCancelled{false};
};

}  // namespace brevan
