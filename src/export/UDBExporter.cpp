/*
 * Copies every planned dataset into the destination database within one transaction: START_SCRIPT,
 * then each dataset row by row, then END_SCRIPT, and the commit comes last. Each row first runs
 * its table's UPDATE, and when that affects no row the INSERT runs. Parameters are tied to fields
 * by name when the statement is prepared and are refilled from the current row on each run.
 */
#include "export/UDBExporter.h"

#include "XALDAC/DACLog.h"
#include "XALDAC/DACSQL.h"
#include "app/ConnectionProfiles.h"
#include "app/RunLog.h"
#include "app/SettingsKeys.h"
#include "export/RowPlace.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// Longer dataset names are cut to this many characters before they are looked up as a CONFIG
// section.
constexpr size_t kMaxTableKey = 10000;

// One statement of a table block, its parameters tied to the dataset's fields.
class TRowStatement {
public:
    // kind and block name the statement in errors ("UPDATE", "VENDAS").
    TRowStatement(TDACDatabase* database, TDACTransaction* transaction, const std::string& sql, TDataSet& dataSet,
                  const std::string& kind, const std::string& block)
        : FInUse(!sql.empty()) {
        if (!FInUse)
            return;
        FStatement.Setup(database, transaction, sql);
        FStatement.Prepare();
        TODBCParams& params = FStatement.Params();
        for (int i = 0; i < params.Count(); ++i) {
            TField* field = dataSet.FindField(params[i].Name());
            // A misspelt name would write NULL into every row.
            if (!field)
                throw Exception("The " + kind + " statement of the CONFIG block " + block + " names :" +
                                params[i].Name() + ", which is no column of the dataset " + block);
            FFields.push_back(field);
        }
    }
    ~TRowStatement() {
        DACLogFailure("Closing a statement of the database writer", [this] {
            if (FStatement.IsCursorOpen())
                FStatement.Close();
        });
    }

    bool InUse() const { return FInUse; }

    // Runs the statement with the current row's values; the rows it affected.
    SQLLEN Execute() {
        // Closes any cursor left by the previous row before the parameters are refilled, so the
        // statement can run again.
        FStatement.Close();
        TODBCParams& params = FStatement.Params();
        for (size_t i = 0; i < FFields.size(); ++i)
            params[static_cast<int>(i)].Assign(*FFields[i]);
        FStatement.ExecQuery();
        return FStatement.RowsAffected();
    }

private:
    bool FInUse;
    TDACSQL FStatement;
    std::vector<TField*> FFields;  // the field of each parameter
};

}  // namespace

TDBExporter::TDBExporter(const TWriterContext& context)
    : TBaseExporter(context),
      DestinationDB(std::make_unique<TDACDatabase>()), DestTransaction(std::make_unique<TDACTransaction>()) {
    DestinationDB->LoginPrompt = false;
    DestTransaction->SetDefaultDatabase(DestinationDB.get());
}

TDBExporter::~TDBExporter() {
    // The transaction rolls back what it still holds when it goes.
    DestTransaction.reset();
    DACLogFailure("Closing the destination database", [this] { DestinationDB->Close(); });
}

void TDBExporter::ReadConfiguration() {
    TBaseExporter::ReadConfiguration();
    ConnectDestination();
}

void TDBExporter::ConnectDestination() {
    const TDatabaseSettings& destination = Settings().Destination;
    if (destination.Database.empty() && !destination.TypeGiven)
        throw Exception("Destination database not set.");
    CheckDatabaseType(destination.Type, settings::SecDestDatabase);
    ApplyConnectionProfile(*DestinationDB, destination.Type, destination.Server, destination.Database,
                           Settings().SettingsFile);
    DestinationDB->QueryTimeout = Settings().QueryTimeout;
    DestinationDB->SetLoginTimeOut(Settings().LoginTimeout);
    DestinationDB->Open();
}

void TDBExporter::Execute() {
    // A dry run skips ReadConfiguration as well, so neither the base keys nor the destination
    // connection are read.
    if (DryRun()) {
        ReadDataSetsOnly();
        return;
    }
    ReadConfiguration();
    ExportData();
}

void TDBExporter::ReadDataSetsOnly() {
    WriteLog("   Dry run: the database writer was skipped ([DEST_DATABASE] not opened, nothing written there)");
    for (const TPlannedDataSet& planned : DataSets()) {
        TDataSet& dataSet = *planned.DataSet;
        if (!dataSet.Active())
            dataSet.Open();
        const TRowPlace place = TRowPlace::OfDataSet(planned.Name);
        // The empty loop only walks the rows, so FirstRow and NextRow still report a bad value at
        // its row.
        for (FirstRow(dataSet, place); !dataSet.Eof(); NextRow(dataSet, place)) {
        }
    }
}

void TDBExporter::ExecuteScript(const std::string& key) {
    // Without a CONFIG section nothing runs, and an empty script text is skipped too.
    const std::string sql = Plan().Config.Section.empty() ? "" : GetSectionText(Plan().Config.Section, key);
    if (!sql.empty())
        TDACSQL(DestinationDB.get(), DestTransaction.get(), sql).ExecQuery();
}

void TDBExporter::ExportData() {
    // The scope commits only on the Commit call below; an exception thrown before it leaves the
    // transaction uncommitted.
    TTransactionScope transaction(*DestTransaction);
    ExecuteScript("START_SCRIPT");
    for (const TPlannedDataSet& planned : DataSets())
        ExportDataSet(planned);
    ExecuteScript("END_SCRIPT");
    transaction.Commit();
}

void TDBExporter::ExportDataSet(const TPlannedDataSet& planned) {
    TDataSet& dataSet = *planned.DataSet;
    if (!dataSet.Active())
        dataSet.Open();
    // The upper-cased dataset name is the CONFIG section holding its INSERT and UPDATE; dataset
    // vendas reads section VENDAS.
    const std::string key = UpperCase(planned.Name.substr(0, kMaxTableKey));
    const TSectionPos table = FindSection(Plan().Config.Section, key);
    // Both statements are prepared before the first row is read, so a parameter naming no column
    // fails the writer before anything is written for this dataset.
    TRowStatement insert(DestinationDB.get(), DestTransaction.get(), GetSectionText(table.Section, "INSERT"), dataSet,
                         "INSERT", key);
    TRowStatement update(DestinationDB.get(), DestTransaction.get(), GetSectionText(table.Section, "UPDATE"), dataSet,
                         "UPDATE", key);
    const TRowPlace place = TRowPlace::OfDataSet(planned.Name);
    for (FirstRow(dataSet, place); !dataSet.Eof(); NextRow(dataSet, place)) {
        // A row the update did not find is inserted; without an INSERT it is left out.
        if (update.InUse() && update.Execute() > 0)
            continue;
        if (insert.InUse())
            insert.Execute();
    }
}

}  // namespace brevan
