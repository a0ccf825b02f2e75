/*
 * Asks the ODBC driver manager, through the environment's handle, about registered drivers and
 * data sources before any connection exists. Both lookups walk the manager's list from its first
 * entry and compare names case-insensitively. They stop at the first match, or with an empty
 * string when the manager reports an error or the end of the list. The environment is opened on
 * demand before the first request.
 */
#include "XALDAC/DACDriverLookup.h"

#include <vector>

#include "XALDAC/ODBCApi.h"
#include "XALDAC/ODBCError.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// Trims, then strips one pair of surrounding braces and trims again: " {SQLite3} " becomes
// "SQLite3". A lone "{" or unbalanced braces stay as they are.
std::string Unbraced(const std::string& name) {
    std::string text = Trim(name);
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}')
        text = Trim(text.substr(1, text.size() - 2));
    return text;
}

// The attribute list of SQLDrivers: key=value pairs, each ended by a NUL (or
// by ";", as some driver managers write them).
std::string AttributeValue(const std::vector<SQLCHAR>& attributes, SQLSMALLINT length, const std::string& key) {
    // The length reported by the manager bounds the text, and a negative length gives an empty
    // string. Turning every ";" into NUL lets one loop split both separator styles.
    std::string text(reinterpret_cast<const char*>(attributes.data()),
                     static_cast<size_t>(std::max<SQLSMALLINT>(length, 0)));
    for (char& c : text)
        if (c == ';')
            c = '\0';
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos)
            end = text.size();
        std::string pair = text.substr(start, end - start);
        size_t eq = pair.find('=');
        if (eq != std::string::npos && SameText(Trim(pair.substr(0, eq)), key))
            return Trim(pair.substr(eq + 1));
        // After the last pair, end equals the size, so start passes the end and the loop stops.
        start = end + 1;
    }
    return {};
}

SQLHENV OpenHandle(TODBCEnvironment& environment) {
    if (!environment.Active())
        environment.Open();
    return environment.Handle();
}

}  // namespace

std::string DriverLibraryOf(TODBCEnvironment& environment, const std::string& driverName) {
    std::string name = Unbraced(driverName);
    if (name.empty())
        return {};
    // A name containing '/' is taken as a library path and returned without asking the manager.
    if (name.find('/') != std::string::npos)
        return name;
    SQLHENV handle = OpenHandle(environment);
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLCHAR description[256] = {};
        // One byte is held back from the size passed in, so the buffer stays NUL-terminated even
        // when the list fills it.
        std::vector<SQLCHAR> attributes(4096, 0);
        SQLSMALLINT descriptionLength = 0;
        SQLSMALLINT attributesLength = 0;
        SQLRETURN rc = ODBC().SQLDrivers(handle, direction, description, sizeof description, &descriptionLength,
                                         attributes.data(), static_cast<SQLSMALLINT>(attributes.size() - 1),
                                         &attributesLength);
        // SQL_NO_DATA at the end of the list also fails this test, so a name that is not
        // registered returns empty.
        if (!ODBCSucceeded(rc))
            return {};
        if (SameText(reinterpret_cast<const char*>(description), name))
            return AttributeValue(attributes, attributesLength, "Driver");
        direction = SQL_FETCH_NEXT;
    }
}

std::string DataSourceDriverOf(TODBCEnvironment& environment, const std::string& dataSourceName) {
    std::string name = Trim(dataSourceName);
    if (name.empty())
        return {};
    SQLHENV handle = OpenHandle(environment);
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLCHAR server[SQL_MAX_DSN_LENGTH + 1] = {};
        SQLCHAR description[256] = {};
        SQLSMALLINT serverLength = 0;
        SQLSMALLINT descriptionLength = 0;
        SQLRETURN rc = ODBC().SQLDataSources(handle, direction, server, sizeof server, &serverLength, description,
                                             sizeof description, &descriptionLength);
        if (!ODBCSucceeded(rc))
            return {};
        // For SQLDataSources the description buffer receives the driver name of the data source,
        // and that is what is returned.
        if (SameText(reinterpret_cast<const char*>(server), name))
            return reinterpret_cast<const char*>(description);
        direction = SQL_FETCH_NEXT;
    }
}

}  // namespace brevan
