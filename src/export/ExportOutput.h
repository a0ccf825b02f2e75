// What a writer writes into: an output file that appears under its name only
// when it is published, temporary spool files for blocks written out of
// order, and the list of files a script run has published.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "rtl/AtomicOutputFile.h"
#include "rtl/BufferedFile.h"

namespace brevan {

// Something bytes are written to.
class TByteSink {
public:
    virtual ~TByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
    // Told after each row written; outputs count them.
    virtual void CountRow() {}
};

// One output of a writer. The file is created (under a temporary name) with
// the first bytes; until Commit, the file of that name is untouched, and
// destroying the output removes the temporary file. An empty path discards
// the bytes (a dataset that has no file of its own). A path that is a
// symbolic link is refused (EFileError naming it) before anything is written.
class TExportOutput : public TByteSink {
public:
    explicit TExportOutput(std::string path) : FPath(std::move(path)) {}

    void Write(std::string_view bytes) override;
    // The writer counts the rows it wrote; an output without rows is never published.
    void CountRow() override { ++FRows; }
    std::int64_t Rows() const { return FRows; }
    const std::string& Path() const { return FPath; }
    // Names the output once its name is known; before the first bytes only.
    void SetPath(std::string path) { FPath = std::move(path); }
    bool Publishable() const { return FRows > 0 && !FPath.empty(); }
    // Publishes the file under its name.
    void Commit();
    // After Commit: "" or why the file changed owner (AtomicOutputFile.h).
    std::string OwnerNotice() const { return FFile ? FFile->OwnerNotice() : std::string(); }

private:
    std::string FPath;
    std::unique_ptr<TAtomicOutputFile> FFile;
    std::int64_t FRows = 0;
};

// A temporary file in a folder that holds a block until it is appended to an
// output; removed when destroyed.
class TSpoolFile : public TByteSink {
public:
    explicit TSpoolFile(const std::string& folder);
    ~TSpoolFile() override;
    TSpoolFile(const TSpoolFile&) = delete;
    TSpoolFile& operator=(const TSpoolFile&) = delete;

    void Write(std::string_view bytes) override;
    // Writes everything spooled so far to sink and starts empty again.
    void MoveTo(TByteSink& sink);

private:
    std::string FPath;
    TBufferedFile FFile;
};

// The files published during one script run: a second publication under the
// same path in that run is an error instead of a silent overwrite.
class TPublishedFiles {
public:
    // Raises when path was published before in this run (the same file by
    // its absolute, normal form); costs the same however many were.
    void CheckNew(const std::string& path) const;
    void Add(const std::string& path);
    const std::vector<std::string>& Paths() const { return FPaths; }

private:
    std::vector<std::string> FPaths;
    std::unordered_set<std::string> FNormalPaths;
};

}  // namespace brevan
