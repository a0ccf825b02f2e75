// Files and paths: whole-file reads, atomic replacement, folder helpers.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace brevan {

constexpr char PathDelim = '/';

// Reads the whole file; raises EFileError when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);
// Replaces the file whole through TAtomicOutputFile (AtomicOutputFile.h): a
// temporary file in the same folder, flushed to disk and renamed over the old
// one. A new file gets mode; an existing one keeps its mode, owner and links.
// Returns "" or, when the file could not keep its owner, the sentence that
// says whose it was (TAtomicOutputFile::OwnerNotice) for the caller's log.
std::string WriteFileAtomic(const std::string& path, std::string_view bytes, mode_t mode = 0644);

// Writes every byte to fd; raises EFileError naming path when that fails.
void WriteAllBytes(int fd, std::string_view bytes, const std::string& path);
// The message of a failed file operation: what + " \"path\": " + the text of errno.
std::string SystemErrorText(const std::string& what, const std::string& path);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and its missing parents; false when that fails.
bool ForceDirectories(const std::string& path);
std::string GetCurrentDir();

// "a/b/c.etl" -> "a/b/"; "c.etl" -> "".
std::string ExtractFilePath(std::string_view path);
// "a/b/c.etl" -> "c.etl".
std::string ExtractFileName(std::string_view path);
std::string ChangeFileExt(std::string_view path, std::string_view ext);
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);

}  // namespace brevan
