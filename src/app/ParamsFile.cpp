/*
 * Reads a file of NAME=VALUE parameter lines into a list, and warns on the run log and standard
 * error when that file, or a settings file holding a password, has any group or other permission
 * bit set. ReadParamsFile checks each kept line as it goes and stops at the first bad one.
 * WarnAboutReadableSecrets tests permissions first and parses the settings file for password keys
 * only when its mode is not already private.
 */
#include "app/ParamsFile.h"

#include <sys/stat.h>

#include "app/RunLog.h"
#include "app/Settings.h"
#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/Format.h"
#include "rtl/IniFile.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"

namespace brevan {

namespace {

// The mode bits group and others have on file, or 0 when it cannot be read.
mode_t OthersMode(const std::string& file) {
    struct stat st {};
    // The mask 077 keeps only the group and other bits: mode 0644 gives 044 (a warning), 0600
    // gives 0. A failing stat also gives 0, so a file that cannot be examined draws no warning.
    return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 077) : 0;
}

void WarnReadable(const std::string& what, const std::string& file) {
    const std::string text = what + " \"" + file + "\" can be read by group or others; chmod 600 it";
    WriteLog("Warning: " + text);
    WriteWarningLine("", text);
}

bool HoldsPassword(const std::string& settingsFile) {
    const TIniFile ini = ReadSettingsFile(settingsFile);
    for (const std::string& section : ini.ReadSections()) {
        for (const std::string& key : ini.ReadSection(section)) {
            // Key names match in any letter case; a value of only blanks counts as no password.
            const bool password = SameText(key, "PASSWORD") || SameText(key, "ENCRYPTIONPASSWORD") ||
                                  SameText(key, "PWD");
            if (password && !Trim(ini.ReadString(section, key, "")).empty()) return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> ReadParamsFile(const std::string& file) {
    if (!FileExists(file)) throw Exception("The parameters file \"" + file + "\" does not exist");
    const TStringList lines(ReadFileBytes(file));
    std::vector<std::string> params;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = Trim(lines[i]);
        // Trimming comes first, so an indented "#" line is skipped too; i + 1 counts every line,
        // skipped ones included, so the number in an error matches the file.
        if (line.empty() || line.starts_with('#')) continue;
        if (line.find('=') == std::string::npos)
            throw Exception(FormatFixed("The parameters file \"%s\", line %d: \"%s\" is not NAME=VALUE",
                                        {file, i + 1, line}));
        // The kept line is the trimmed whole line; blanks around "=" stay as they are.
        params.push_back(line);
    }
    return params;
}

void WarnAboutReadableSecrets(const std::string& paramsFile, const std::string& settingsFile) {
    if (!paramsFile.empty() && OthersMode(paramsFile) != 0) WarnReadable("The parameters file", paramsFile);
    if (FileExists(settingsFile) && OthersMode(settingsFile) != 0 && HoldsPassword(settingsFile))
        WarnReadable("The settings file, which holds a password,", settingsFile);
}

}  // namespace brevan
