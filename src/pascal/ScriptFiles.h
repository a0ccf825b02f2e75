// The files a script may read and write through TStringList.LoadFromFile and
// SaveToFile: regular files only, read within the run's memory budget,
// replaced whole.
#pragma once

#include "pascal/Runtime.h"

#include <string>

namespace brevan::pascal {

// The bytes of a regular file. A FIFO, a device or a folder is an error
// (never a wait or an endless read); a file larger than what the budget has
// left is erOutOfMemory before anything is read.
std::string ReadScriptFile(Ctx& c, const std::string& path);
// Replaces the regular file (or creates it) with the bytes, atomically.
void WriteScriptFile(const Ctx& c, const std::string& path, const std::string& bytes);

}  // namespace brevan::pascal
