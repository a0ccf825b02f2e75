#include "app/ConnectionProfiles.h"

#include "XALDAC/DACDatabase.h"
#include "app/Settings.h"
#include "app/SettingsKeys.h"
#include "rtl/StringList.h"

namespace brevan {

const std::vector<TConnectionProfile>& ConnectionProfiles() {
    // The Firebird password is left empty: an administrator who needs one
    // puts it into the section, which is then kept as it is.
    static const std::vector<TConnectionProfile> profiles = {
        {dtFirebird,
         settings::SecODBCFirebird,
         {{"Driver", "{Firebird/InterBase(r) driver}"}, {"PWD", ""}, {"UID", "SYSDBA"}, {"CLIENT", "fbclient.dll"}}},
        {dtMSSQL,
         settings::SecODBCMSSQL,
         {{"Driver", "SQL Native Client"},
          {"Trusted_Connection", "Yes"},
          {"QuotedId", "No"},
          {"AnsiNPW", "No"},
          {"MARS_Connection", "Yes"}}},
        {dtOracle,
         settings::SecODBCOracle,
         {{"Driver", "{Oracle in XE}"}, {"CONNECT_DATA", "(HS = OK) (SERVER = DEDICATED) (SERVICE_NAME = XE)"}}},
        {dtSQLite, "ODBCSQLite", {{"Driver", "SQLite3"}, {"Timeout", "5000"}, {"JournalMode", "WAL"}}},
        {dtPostgreSQL,
         "ODBCPostgreSQL",
         {{"Driver", "PostgreSQL ANSI"}, {"UseDeclareFetch", "1"}, {"Fetch", "10000"}}},
        {dtMariaDB, "ODBCMariaDB", {{"Driver", "MariaDB Unicode"}, {"CHARSET", "utf8mb4"}}},
    };
    return profiles;
}

const TConnectionProfile* ConnectionProfileOf(int type) {
    for (const TConnectionProfile& profile : ConnectionProfiles())
        if (profile.Type == type) return &profile;
    return nullptr;
}

void EnsureConnectionProfiles(const std::string& file) {
    for (const TConnectionProfile& profile : ConnectionProfiles()) {
        if (SettingsSectionExists(profile.Section, file)) continue;
        std::vector<std::pair<std::string, TSettingValue>> values;
        for (const TProfileKey& key : profile.Defaults) values.emplace_back(key.Key, key.Value);
        WriteSettings(TSettingKind::Text, profile.Section, file, values);
    }
}

void ApplyConnectionProfile(TDACDatabase& database, int type, const std::string& server,
                            const std::string& databaseName, const std::string& file) {
    if (const TConnectionProfile* profile = ConnectionProfileOf(type))
        database.SetParams(TStringList(ReadSectionText(profile->Section, file)));
    database.ServerName = server;
    database.DatabaseName = databaseName;
}

}  // namespace brevan
