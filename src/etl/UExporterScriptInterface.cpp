#include "etl/UExporterScriptInterface.h"

#include "app/RunFormats.h"
#include "app/RunLog.h"
#include "app/Settings.h"
#include "app/SettingsKeys.h"
#include "app/SettingsRunLock.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <cmath>

namespace brevan {

namespace ks = settings;

TExportScriptInterface::TExportScriptInterface(const std::string& scriptsDir, const std::string& userparams)
    : FScriptList(std::make_unique<TScriptList>()) {
    FScriptList->LoadScriptUserParams(userparams);
    FScriptList->LogType = LogType;
    FScriptList->SetScriptsDir(scriptsDir);
    UserParams = userparams;
}

TExportScriptInterface::TExportScriptInterface(const std::string& scriptsDir, const std::string& userparams,
                                               int typeSourceDB, const std::string& serverSourceDB,
                                               const std::string& databaseSourceDB)
    : TExportScriptInterface(scriptsDir, userparams) {
    Type_SourceDB = typeSourceDB;
    Server_SourceDB = serverSourceDB;
    database_SourceDB = databaseSourceDB;
    FScriptList->Type_DB = typeSourceDB;
    FScriptList->Server_DB = serverSourceDB;
    FScriptList->Database_DB = databaseSourceDB;
    try {
        ConnectDatabase();
        LoadStores();
    } catch (const std::exception& e) {
        throw Exception(e.what());
    }
}

TExportScriptInterface::~TExportScriptInterface() = default;

const std::vector<TStore>& TExportScriptInterface::LoadStores() {
    FStoresList.clear();
    for (const TStoreRow& row : FScriptList->Stores()) FStoresList.push_back({row.Code, row.Description});
    return FStoresList;
}

const std::vector<TFileScript>& TExportScriptInterface::LoadFilesScript() {
    FScriptList->Load();
    FFileScriptList.clear();
    for (int i = 0; i < FScriptList->FileList.Count(); ++i) {
        std::string name = ExtractFileName(FScriptList->FileList[i]);
        FFileScriptList.push_back({name, name, FScriptList->FileList[i]});
    }
    return FFileScriptList;
}

void TExportScriptInterface::GetIniDefinitions() {
    std::string current = GetCurrentDir();
    std::string scripts = IncludeTrailingPathDelimiter(current) + "scripts";
    ScriptsDir = DirectoryExists(scripts) ? scripts : IncludeTrailingPathDelimiter(current);

    const std::string& file = SettingsFile;
    Type_SourceDB = static_cast<int>(ReadIntegerSetting(ks::SecDatabase, ks::KeyType, "0", file));
    Server_SourceDB = ReadTextSetting(ks::SecDatabase, ks::KeyServer, "", file);
    database_SourceDB = ReadTextSetting(ks::SecDatabase, ks::KeyDatabase, "", file);
    Type_DestDB = static_cast<int>(ReadIntegerSetting(ks::SecDestDatabase, ks::KeyType, "0", file));
    Server_DestDB = ReadTextSetting(ks::SecDestDatabase, ks::KeyServer, "", file);
    database_DestDB = ReadTextSetting(ks::SecDestDatabase, ks::KeyDatabase, "", file);
    OutputDir = ReadTextSetting(ks::SecDirectory, ks::KeyOutput, ks::DefOutput, file);
    if (SameText(OutputDir, ks::DefOutput)) OutputDir = IncludeTrailingPathDelimiter(current) + "output";
    HttpServer = ReadTextSetting(ks::SecHttp, ks::KeyServer, "", file);
    HTTPUsername = ReadTextSetting(ks::SecHttp, ks::KeyUserName, "", file);
    HTTPPassword = ReadTextSetting(ks::SecHttp, ks::KeyPassword, "", file);
    HTTPQuery = ReadTextSetting(ks::SecHttp, ks::KeyQuery, "", file);
    HTTPTimeout = std::max<long>(1, ReadIntegerSetting(ks::SecHttp, ks::KeyTimeout, ks::DefHttpTimeout, file));
    HTTPMethod = ReadTextSetting(ks::SecHttp, ks::KeyMethod, ks::DefHttpMethod, file) == "POST" ? 0 : 1;
    HasEncryption = SameText(Trim(ReadTextSetting(ks::SecEncryption, ks::KeyHasEncryption, ks::DefHasEncryption, file)),
                             "TRUE");
    EncryptionPassword = ReadTextSetting(ks::SecEncryption, ks::KeyEncryptionPassword, "", file);
    TDateTime today = std::trunc(Now());
    DataIni = ReadDaySetting(ks::SecParams, ks::KeyDataIni, today - 1, file);
    DataFim = ReadDaySetting(ks::SecParams, ks::KeyDataFim, today, file);
    ExecuteAfterScript = ReadTextSetting(ks::SecExecute, ks::KeyAfterScript, "", file);
    ExecuteAfterFile = ReadTextSetting(ks::SecExecute, ks::KeyAfterFile, "", file);
    SelectedStores.SetCommaText(ReadTextSetting(ks::SecParams, ks::KeySelectedStores, "", file));
    LogType = static_cast<int>(ReadIntegerSetting(ks::SecLog, ks::KeyLogType, ks::DefLogType, file));
}

void TExportScriptInterface::HandSettingsToScriptList() {
    TScriptList& list = *FScriptList;
    list.SettingsFile = SettingsFile;
    list.SetDataIni(DataIni);
    list.SetDataFim(DataFim);
    list.OutputDir = OutputDir;
    list.ExecuteAfterScript = ExecuteAfterScript;
    list.ExecuteAfterFile = ExecuteAfterFile;
    list.SetScriptsDir(ScriptsDir);
    list.HttpServer = HttpServer;
    list.HttpPassword = HTTPPassword;
    list.HttpUsername = HTTPUsername;
    list.HttpQuery = HTTPQuery;
    list.HttpTimeout = HTTPTimeout;
    list.HttpMethod = HTTPMethod;
    list.HasEncryption = HasEncryption;
    list.EncryptionPassword = EncryptionPassword;
    list.Type_DB = Type_SourceDB;
    list.Server_DB = Server_SourceDB;
    list.Database_DB = database_SourceDB;
    list.LogType = LogType;
}

void TExportScriptInterface::LoadFormats() {
    const TRunFormats formats = LoadRunFormats(SettingsFile);
    WriteLog(" " + formats.Description);
    FScriptList->Formats = formats.Formats;
}

TSettingsRunLock TExportScriptInterface::LockSettingsRun() const {
    long limit = static_cast<long>(
        ReadIntegerSetting(ks::SecParams, ks::KeyRunLockTimeout, ks::DefRunLockTimeout, SettingsFile));
    return TSettingsRunLock(SettingsFile, limit, [limit](const std::string& lockPath) {
        WriteLog("Another run holds \"" + lockPath + "\": waiting up to " + std::to_string(limit) +
                 " s for it to end");
    });
}

bool TExportScriptInterface::Execute(const TStringList& selectedStores, const TStringList& selectedScripts) {
    TSettingsRunLock oneRunAtATime = LockSettingsRun();
    HandSettingsToScriptList();
    LoadFormats();
    FScriptList->SelectedStores.SetCommaText(selectedStores.CommaText());
    FScriptList->FileList.Clear();
    for (int i = 0; i < selectedScripts.Count(); ++i) FScriptList->FileList.Add(selectedScripts[i]);
    bool ok = FScriptList->Execute(false);
    DataIni = FScriptList->DataIni();
    DataFim = FScriptList->DataFim();
    return ok;
}

bool TExportScriptInterface::ExecuteAuto(const std::string& scriptNames) {
    TSettingsRunLock oneRunAtATime = LockSettingsRun();
    GetIniDefinitions();
    HandSettingsToScriptList();
    LoadFormats();
    FScriptList->SelectedStores.SetCommaText(SelectedStores.CommaText());
    return FScriptList->ExecuteScript(scriptNames);
}

}  // namespace brevan
