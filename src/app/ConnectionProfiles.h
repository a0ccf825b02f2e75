// Connection profiles: the settings-file sections whose key=value lines
// become the ODBC connection lines of a database type. The user picks only a
// type, a server and a database; the driver and its options come from here.
// The settings' type numbers and section names are the settings file's own;
// the lines a section starts with are the product's (its ProductTraits
// record), so a product's connection defaults live with its other rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "XALDAC/DACTypes.h"

namespace brevan {

class TDACDatabase;

// Database types of the DATABASE/TYPE and DEST_DATABASE/TYPE settings.
enum TDatabaseType {
    dtFirebird = 0,
    dtMSSQL = 1,
    dtOracle = 2,
    dtSQLite = 3,
    dtPostgreSQL = 4,
    dtMariaDB = 5,
};

struct TProfileKey {
    std::string Key;
    std::string Value;
};

struct TConnectionProfile {
    TDatabaseType Type;
    TDBType Product;
    std::string Name;  // the product as a person names it: "SQLite"
    std::string Section;
    std::vector<TProfileKey> Defaults;  // in the order they are written
};

// Every profile, in the order their sections are written.
const std::vector<TConnectionProfile>& ConnectionProfiles();
// The profile of a type; null for an unknown type.
const TConnectionProfile* ConnectionProfileOf(int type);

// Raises the settings error for a TYPE of section (DATABASE, DEST_DATABASE)
// that no profile has, naming the known types.
void CheckDatabaseType(int type, std::string_view section);

// Writes the default keys of every profile section that the settings file
// (file "" the program's) does not have; existing sections stay as they are.
void EnsureConnectionProfiles(const std::string& file = "");

// Prepares a closed database: its connection lines become the key=value
// lines of the type's profile section in file order (unchanged for an
// unknown type), its ServerName and DatabaseName the given ones.
void ApplyConnectionProfile(TDACDatabase& database, int type, const std::string& server,
                            const std::string& databaseName, const std::string& file = "");

}  // namespace brevan
