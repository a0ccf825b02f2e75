// Every section and key of the settings file.
#pragma once

namespace brevan::settings {

// Sections.
constexpr const char* SecDatabase = "DATABASE";
constexpr const char* SecDestDatabase = "DEST_DATABASE";
constexpr const char* SecHttp = "HTTP";
constexpr const char* SecEncryption = "ENCRYPTION";
constexpr const char* SecDirectory = "DIRECTORY";
constexpr const char* SecParams = "PARAMS";
constexpr const char* SecExecute = "EXECUTE";
constexpr const char* SecLog = "LOG";
constexpr const char* SecPanelParams = "PANELPARAMS";
constexpr const char* SecScripts = "SCRIPTS";
constexpr const char* SecFormats = "FORMATS";
constexpr const char* SecODBCFirebird = "ODBCFirebird";
constexpr const char* SecODBCMSSQL = "ODBCMSSQL";
constexpr const char* SecODBCOracle = "ODBCORACLE";
// Window places are stored in "FORM_" + the window's name.
constexpr const char* FormSectionPrefix = "FORM_";

// FORMATS: the date and time formats of every run.
constexpr const char* KeyShortDateFormat = "SHORTDATEFORMAT";
constexpr const char* KeyLongTimeFormat = "LONGTIMEFORMAT";
constexpr const char* KeyDateSeparator = "DATESEPARATOR";
constexpr const char* KeyTimeSeparator = "TIMESEPARATOR";
constexpr const char* KeyLocale = "LOCALE";

// DATABASE and DEST_DATABASE.
constexpr const char* KeyType = "TYPE";
constexpr const char* KeyServer = "SERVER";
// Same text as the section SecDatabase, but used as a key inside DATABASE or DEST_DATABASE.
constexpr const char* KeyDatabase = "DATABASE";
// HTTP.
constexpr const char* KeyUserName = "USERNAME";
constexpr const char* KeyPassword = "PASSWORD";
constexpr const char* KeyQuery = "QUERY";
constexpr const char* KeyMethod = "METHOD";
constexpr const char* KeyTimeout = "TIMEOUT";
// ENCRYPTION.
constexpr const char* KeyHasEncryption = "HASENCRYPTION";
constexpr const char* KeyEncryptionPassword = "ENCRYPTIONPASSWORD";
// DIRECTORY.
constexpr const char* KeyOutput = "OUTPUT";
// PARAMS (the rounding keys may also stand in a script's own section).
constexpr const char* KeyDataIni = "DATAINI";
constexpr const char* KeyDataFim = "DATAFIM";
constexpr const char* KeySelectedStores = "SELECTED_STORES";
// These three may also stand in a section named after the script file; when that section exists,
// it supplies all three and PARAMS is not read for them (ReadRoundingSettings).
constexpr const char* KeyRoundCurr = "ROUNDCURR";
constexpr const char* KeyRoundTot = "ROUNDTOT";
constexpr const char* KeyRoundQnt = "ROUNDQNT";
// The run lock's error message names this key in PARAMS as the limit of its wait, in seconds.
constexpr const char* KeyRunLockTimeout = "RUNLOCKTIMEOUT";
constexpr const char* KeyQueryTimeout = "QUERYTIMEOUT";
constexpr const char* KeyLoginTimeout = "LOGINTIMEOUT";
// EXECUTE.
constexpr const char* KeyAfterScript = "AFTERSCRIPT";
constexpr const char* KeyAfterFile = "AFTERFILE";
constexpr const char* KeyWait = "WAIT";
// LOG.
constexpr const char* KeyLogType = "LOGTYPE";
// PANELPARAMS.
constexpr const char* KeyHeight = "HEIGHT";
// FORM_<name>.
constexpr const char* KeyScrWidth = "ScrWidth";
constexpr const char* KeyScrHeight = "ScrHeight";
constexpr const char* KeyWindowState = "WindowState";
constexpr const char* KeyWidth = "Width";
// Written "Height", unlike PANELPARAMS' "HEIGHT" (KeyHeight); the two keys stand in different
// sections.
constexpr const char* KeyFormHeight = "Height";
constexpr const char* KeyLeft = "Left";
constexpr const char* KeyTop = "Top";

// Defaults given as text, as the settings operations take them.
constexpr const char* DefHttpMethod = "POST";
constexpr const char* DefHttpTimeout = "300";
// 3600 seconds, one hour of waiting for the run lock.
constexpr const char* DefRunLockTimeout = "3600";
// Has the form ReadTrueFalseSetting accepts: TRUE or FALSE in any letter case.
constexpr const char* DefHasEncryption = "FALSE";
constexpr const char* DefOutput = ".\\output";
constexpr const char* DefLogType = "0";
constexpr const char* DefPanelHeight = "290";
// These match the member initialisers of TRoundingSettings (2, 2, 3), so a missing key and a
// missing section give the same places.
constexpr const char* DefRoundCurr = "2";
constexpr const char* DefRoundTot = "2";
constexpr const char* DefRoundQnt = "3";

}  // namespace brevan::settings
