// What the driver manager knows about a driver or data source before a
// connection exists: the library file a driver name stands for and the
// driver a data source name uses.
#pragma once

#include <string>

#include "XALDAC/ODBCEnvironment.h"

namespace brevan {

// The Driver= file of the registered driver named driverName (braces around
// the name ignored, case-insensitive); a path given instead of a name is
// returned as it is. Empty when the driver is not registered.
std::string DriverLibraryOf(TODBCEnvironment& environment, const std::string& driverName);

// The driver name of the data source dataSourceName; empty when unknown.
std::string DataSourceDriverOf(TODBCEnvironment& environment, const std::string& dataSourceName);

}  // namespace brevan
