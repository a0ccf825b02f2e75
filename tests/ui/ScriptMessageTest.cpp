// A script's ShowMessage in a real run (the facade, the SQLite test
// database) on an engine thread reaches the operator through the message
// window; the run waits for the answer and then goes on.
#include "ui/GuiOperatorHooks.h"

#include "TempDir.h"
#include "XALDAC/SQLTransformation.h"
#include "UiTestSupport.h"
#include "etl/UExporterScriptInterface.h"
#include "support/TestDatabases.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace brevan {
namespace {

using test::TempDir;

TEST(ScriptMessage, ARunOnTheEngineThreadWaitsForTheOperatorAndGoesOn) {
    TempDir dir;
    // Points configuration lookups at this case's own temporary folder for the whole run.
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    test::TSQLiteDatabase db;
    test::UseTestODBCConfig();
    SQLTransformations().SetEnabled(true);  // as the program runs: SQLite drops "from RDB$DATABASE"
    std::filesystem::create_directories(dir.File("scripts"));
    std::filesystem::create_directories(dir.File("output"));
    dir.Write("scripts/mensagem.etl",
              "<CONFIG><OUTPUTYPE>csv</OUTPUTYPE><FILENAME>mensagem.csv</FILENAME><FILEFORMAT>unix</FILEFORMAT>"
              "<UM>[d0:]</UM></CONFIG>\n"
              "<DATASET><NAME>UM</NAME><SQL>select <SCRIPT>ShowMessage('Olá da loja'); Write('1')</SCRIPT> as n"
              "</SQL></DATASET>\n");
    dir.Write("etl.ini", "[PARAMS]\nDATAINI=46023\nDATAFIM=46029\n");
    TExportScriptInterface facade(dir.File("scripts"), {});
    facade.Settings.SettingsFile = dir.File("etl.ini");
    facade.Settings.Source.Type = 3;
    facade.Settings.Source.Database = db.FileName();
    facade.Settings.OutputDir = dir.File("output");
    facade.Settings.DataIni = 46023;
    facade.Settings.DataFim = 46029;

    // The hooks send a script's ShowMessage to the message window. The pointer is cleared again
    // before hooks leaves scope.
    TGuiOperatorHooks hooks(qApp);
    SetOperatorHooks(&hooks);
    std::string header;
    std::atomic<bool> waitingForTheOperator{false};
    // Runs on the GUI thread from TModalAnswer's timer. If the CSV is still missing while the
    // dialog is up, the engine is blocked waiting for the answer. Clicking OK releases it.
    test::TModalAnswer answer([&](QDialog& dialog) {
        header = dialog.findChild<QLabel*>("LBMsg")->text().toStdString();
        waitingForTheOperator = !QFile::exists(QString::fromStdString(dir.File("output/mensagem.csv")));
        QTest::mouseClick(dialog.findChild<QPushButton*>("BTNOk"), Qt::LeftButton);
    });
    std::atomic<bool> ended{false};
    bool succeeded = false;
    // Execute runs off the GUI thread so the main thread stays free to pump events. Without that,
    // the modal dialog could never be polled and answered.
    std::thread engine([&] {
        TStringList scripts;
        scripts.Add(dir.File("scripts/mensagem.etl"));
        succeeded = facade.Execute(TStringList(), scripts);
        ended = true;
    });
    // Pumps events, including the dialog poll timer, until the engine signals it ended. The join
    // makes the plain bool succeeded safe to read afterwards.
    test::ProcessEventsUntil([&] { return ended.load(); });
    engine.join();
    SetOperatorHooks(nullptr);

    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(header, "Olá da loja");
    // Checks the file was absent while the dialog was open, so the run must have paused for the
    // operator.
    EXPECT_TRUE(waitingForTheOperator.load()) << "the file was written before the operator answered";
    EXPECT_TRUE(succeeded);
    // The single row carries the value the script wrote with Write('1').
    EXPECT_EQ(TempDir::Read(dir.File("output/mensagem.csv")), "1;\n");
}

}  // namespace
}  // namespace brevan
