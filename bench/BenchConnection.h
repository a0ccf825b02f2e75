// Opens the benchmark programs' connection from one "key=value;key=value"
// argument, the form every bench/*/run script passes.
#pragma once

#include <string>

#include "XALDAC/ODBCConnection.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"

namespace brevan {

inline void OpenBenchConnection(TODBCConnection& connection, const std::string& text) {
    connection.LoginPrompt = false;
    TStringList params;
    for (const std::string& part : SplitString(text, ';'))
        params.Add(part);
    connection.SetParams(params);
    connection.Open();
}

}  // namespace brevan
