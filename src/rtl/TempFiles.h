// Temporary files of the process. Every temporary file is created through
// here and stays registered until it is published or deleted, so that a stop
// by signal (StopSignals.h) can remove whatever is left.
#pragma once

#include <string>
#include <sys/types.h>

namespace brevan {

// Creates a new file from a mkstemp pattern ("...XXXXXX": six random letters
// and digits replace the X), exclusively, with mode (less the process's
// umask, as for any new file), and registers it; returns the open descriptor,
// open for reading and writing, and fills in path. The descriptor holds an
// exclusive flock on the file for as long as it is open, which tells a live
// writer's file from one a killed process left. Returns -1 and sets errno
// when the file cannot be created.
int CreateTemporaryFile(std::string& path, mode_t mode = 0600);

// Unlinks the files named after pattern (a CreateTemporaryFile pattern) in
// its folder that no open descriptor locks any more: what a process killed
// without a chance to clean up (SIGKILL, a power cut) left behind.
void RemoveAbandonedTemporaryFiles(const std::string& pattern);

// Renames a registered temporary file over target and forgets it, in one step
// that a stop cannot cut in half. Returns false and sets errno when rename fails.
bool PublishTemporaryFile(const std::string& path, const std::string& target);

// Unlinks a registered temporary file (if it still exists) and forgets it.
void DeleteTemporaryFile(const std::string& path);

// Unlinks every registered temporary file; later creations and publications
// wait until the process has ended. Called once, when the process stops.
void RemoveTemporaryFilesForStop();

// A new, empty file "TMP" + digit + four capital letters + ".TMP" in $TMPDIR
// (else /tmp), created exclusively with mode 0600 so that no other process
// can take the name, and registered as above; the caller writes it and
// removes it with DeleteTemporaryFile. Raises EFileError when no file can be
// created there.
std::string TempFileName();

}  // namespace brevan
