// The vocabulary of the database object: the product, the column and
// foreign-key records of the metadata cache, and the classified errors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "XALDAC/ODBCDriverKind.h"
#include "XALDAC/ODBCTypes.h"
#include "rtl/Exception.h"

namespace brevan {

// A broken precondition of the data-access objects ("Assertion failure",
// "Owner database not connected.", "Empty connection params.").
class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};

// The database product; the values are those of TDBMSKind.
enum class TDBType : std::uint8_t {
    DBUnspecified = 0,
    DBGupta = 1,
    DBMsSqlServer = 2,
    DBIbmDb2 = 3,
    DBMySql = 4,
    DBMySqlMax = 5,
    DBMsAccess = 6,
    DBExcel = 7,
    DBText = 8,
    DBDBase = 9,
    DBParadox = 10,
    DBOracle = 11,
    DBFirebird = 12,
    DBInformix = 13,
    DBSybase = 14,
    DBSQLLite = 15,
    DBThinkSQL = 16,
    DBSapDb = 17,
    DBPervasiveSQL = 18,
    DBFlashFiler = 19,
    DBPostgreSQL = 20,
    DBInterSystemCache = 21,
};
using enum TDBType;

inline TDBType DBTypeOf(TDBMSKind kind) { return static_cast<TDBType>(kind); }

// One column of a table.
struct TFieldInfo {
    std::string FieldName;
    TFieldType DataType = TFieldType::ftUnknown;
    std::string DataTypeName;
    std::string Description;
    bool AutoInc = false;
    std::int32_t Size = 0;
    bool ReadOnly = false;
    bool Nullable = true;
    bool PrimaryKey = false;
    std::int32_t PKOrder = 0;
};

// One foreign-key column pair.
struct TRelationInfo {
    std::string RELATION_NAME, CONSTRAINT_NAME, CONSTRAINT_TYPE, CONST_NAME_UQ, UPDATE_RULE, DELETE_RULE, FK_TABLE,
        INDEX_NAME, FK_FIELD, ONFIELD;
};
using TRelationInfoArray = std::vector<TRelationInfo>;

enum class TErrorType {
    tpUknown,
    tpPrimaryKeyViolation,
    tpForeignKeyViolation,
    tpInvalidFieldValue,
    tpDeadLock,
    tpUniqueIndexViolation,
    tpCircularReference,
    tpServerLinkFailure,
};
using enum TErrorType;

struct TErrorInfo {
    TErrorType ErrorType = tpUknown;
    std::string ErrorDesc;
};

}  // namespace brevan
