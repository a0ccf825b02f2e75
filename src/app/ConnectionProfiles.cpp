/*
 * Builds the connection profiles once per process from a fixed table of database types and their
 * settings sections, filling each with its product's default lines. Lookups search that list by
 * type number. Start-up writes any missing sections into the settings file. Connecting loads a
 * section's lines into a database and registers any password found there as a secret value.
 */
#include "app/ConnectionProfiles.h"

#include "XALDAC/DACDatabase.h"
#include "XALDAC/ProductTraits.h"
#include "app/RunLog.h"
#include "app/Settings.h"
#include "app/SettingsKeys.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"

namespace brevan {

namespace {

// One row of the fixed table: settings type number, product, display name and section name.
struct TProfileSection {
    TDatabaseType Type;
    TDBType Product;
    const char* Name;
    const char* Section;
};

// In the order the sections are written.
constexpr TProfileSection ProfileSections[] = {
    {dtFirebird, DBFirebird, "Firebird", settings::SecODBCFirebird},
    {dtMSSQL, DBMsSqlServer, "SQL Server", settings::SecODBCMSSQL},
    {dtOracle, DBOracle, "Oracle", settings::SecODBCOracle},
    {dtSQLite, DBSQLLite, "SQLite", "ODBCSQLite"},
    {dtPostgreSQL, DBPostgreSQL, "PostgreSQL", "ODBCPostgreSQL"},
    {dtMariaDB, DBMySql, "MariaDB", "ODBCMariaDB"},
};

}  // namespace

const std::vector<TConnectionProfile>& ConnectionProfiles() {
    // The list is built on the first call and kept; later calls return the same vector.
    static const std::vector<TConnectionProfile> profiles = [] {
        std::vector<TConnectionProfile> list;
        for (const TProfileSection& section : ProfileSections) {
            TConnectionProfile& profile =
                list.emplace_back(TConnectionProfile{section.Type, section.Product, section.Name, section.Section, {}});
            // Defaults keep the order in which ProductTraits lists them, which is the order
            // EnsureConnectionProfiles writes them.
            for (const TNamedValue& line : ProductTraits(section.Product).ProfileDefaults)
                profile.Defaults.push_back({line.Name, line.Value});
        }
        return list;
    }();
    return profiles;
}

const TConnectionProfile* ConnectionProfileOf(int type) {
    // A linear search of the six profiles; the first profile of the type wins.
    for (const TConnectionProfile& profile : ConnectionProfiles())
        if (profile.Type == type) return &profile;
    return nullptr;
}

void CheckDatabaseType(int type, std::string_view section) {
    if (ConnectionProfileOf(type)) return;
    std::string known;
    for (const TConnectionProfile& profile : ConnectionProfiles())
        known += (known.empty() ? "" : ", ") + std::to_string(profile.Type) + " " + profile.Name;
    ThrowBadSetting(section, settings::KeyType, std::to_string(type), "is not a database type (known: " + known + ")");
}

void EnsureConnectionProfiles(const std::string& file) {
    for (const TConnectionProfile& profile : ConnectionProfiles()) {
        // A section already in the file is never rewritten, so a user's edits survive.
        if (SettingsSectionExists(profile.Section, file)) continue;
        std::vector<std::pair<std::string, TSettingValue>> values;
        for (const TProfileKey& key : profile.Defaults) values.emplace_back(key.Key, key.Value);
        WriteSettings(TSettingKind::Text, profile.Section, file, values);
    }
}

void ApplyConnectionProfile(TDACDatabase& database, int type, const std::string& server,
                            const std::string& databaseName, const std::string& file) {
    if (const TConnectionProfile* profile = ConnectionProfileOf(type)) {
        // A line without "=" keeps its whole text as the key but is never taken for a password.
        const TStringList lines(ReadSectionText(profile->Section, file));
        // A password of the connection lines is never written about a run.
        for (int i = 0; i < lines.Count(); ++i) {
            const std::string& line = lines[i];
            const size_t equals = line.find('=');
            const std::string key = Trim(line.substr(0, equals));
            // Keys compare without regard to case, so "pwd = x" also registers x.
            if (equals != std::string::npos && (SameText(key, "PWD") || SameText(key, "Password")))
                AddSecretValue(Trim(line.substr(equals + 1)));
        }
        // The section's lines become the connection lines as they stand, password lines included.
        database.SetParams(lines);
    }
    // These are set even for an unknown type, whose connection lines stay as they were.
    database.ServerName = server;
    database.DatabaseName = databaseName;
}

}  // namespace brevan
