// The parameters of the DAC objects: the ODBC parameter collection with a
// typed CreateParam.
#pragma once

#include <string>

#include "XALDAC/ODBCParams.h"

namespace brevan {

using TDACParam = TODBCParam;

class TDACParams : public TODBCParams {
public:
    using TODBCParams::TODBCParams;
    // Appends a parameter of that field type, name and direction.
    TDACParam& CreateParam(TFieldType fldType, const std::string& paramName, TParamType paramType);
};

}  // namespace brevan
