// Parameters kept out of the command line (where `ps` shows them to every
// user of the machine): a file of NAME=VALUE lines, and the warnings for
// files holding secrets that others may read.
#pragma once

#include <string>
#include <vector>

namespace brevan {

// The NAME=VALUE lines of file, in order; blank lines and lines starting with
// "#" are skipped. A missing file, or a line without "=", raises an error
// naming the file (and the line).
std::vector<std::string> ReadParamsFile(const std::string& file);

// Warns (run log and stderr) when the parameters file, or a settings file
// that holds a non-empty password, can be read by group or others.
void WarnAboutReadableSecrets(const std::string& paramsFile, const std::string& settingsFile);

}  // namespace brevan
