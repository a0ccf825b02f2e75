#include "app/ConnectionProfiles.h"

#include "XALDAC/DACDatabase.h"
#include "XALDAC/ProductTraits.h"
#include "app/Settings.h"
#include "app/SettingsKeys.h"
#include "rtl/StringList.h"

namespace brevan {

namespace {

struct TProfileSection {
    TDatabaseType Type;
    TDBType Product;
    const char* Section;
};

// In the order the sections are written.
constexpr TProfileSection ProfileSections[] = {
    {dtFirebird, DBFirebird, settings::SecODBCFirebird},
    {dtMSSQL, DBMsSqlServer, settings::SecODBCMSSQL},
    {dtOracle, DBOracle, settings::SecODBCOracle},
    {dtSQLite, DBSQLLite, "ODBCSQLite"},
    {dtPostgreSQL, DBPostgreSQL, "ODBCPostgreSQL"},
    {dtMariaDB, DBMySql, "ODBCMariaDB"},
};

}  // namespace

const std::vector<TConnectionProfile>& ConnectionProfiles() {
    static const std::vector<TConnectionProfile> profiles = [] {
        std::vector<TConnectionProfile> list;
        for (const TProfileSection& section : ProfileSections) {
            TConnectionProfile& profile =
                list.emplace_back(TConnectionProfile{section.Type, section.Product, section.Section, {}});
            for (const TNamedValue& line : ProductTraits(section.Product).ProfileDefaults)
                profile.Defaults.push_back({line.Name, line.Value});
        }
        return list;
    }();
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
