/*
 * Adds a typed helper that appends a parameter and sets its data type, name and direction in that
 * order.
 */
#include "XALDAC/DACParams.h"

namespace brevan {

TDACParam& TDACParams::CreateParam(TFieldType fldType, const std::string& paramName, TParamType paramType) {
    TDACParam& param = Add();
    param.SetDataType(fldType);
    param.SetName(paramName);
    param.SetParamType(paramType);
    return param;
}

}  // namespace brevan
