#include "app/Startup.h"

#include <gtest/gtest.h>

namespace brevan {

TEST(Startup, ArgumentScanFollowsTheCommandLineGrammar) {
    struct Case {
        std::vector<std::string> args;
        std::string echo, lastOption, userParams, scriptNames;
        bool autoRequested, beside;
    };
    const Case cases[] = {
        {{}, "0", "", "", "", false, false},
        {{"-AUTO", "vendas.etl", "LOJA=1"}, "3 : -AUTO : vendas.etl : LOJA=1", "-AUTO", "LOJA=1", "vendas.etl", true, false},
        {{"-INI", "-AUTO", "vendas.etl", "stock.etl", "LOJA=12", "TIPO=2"},
         "6 : -INI : -AUTO : vendas.etl : stock.etl : LOJA=12 : TIPO=2", "-AUTO", "LOJA=12 : TIPO=2",
         "vendas.etl , stock.etl", true, true},
        {{"-AUTO", "vendas.etl,stock.etl"}, "2 : -AUTO : vendas.etl,stock.etl", "-AUTO", "", "vendas.etl,stock.etl", true, false},
        {{"-AUTO", "a.etl", "-INI", "b.etl"}, "4 : -AUTO : a.etl : -INI : b.etl", "-INI", "", "a.etl", true, true},
        {{"x.etl", "-AUTO", "y.etl"}, "3 : x.etl : -AUTO : y.etl", "-AUTO", "", "y.etl", true, false},
        {{"-auto", "vendas.etl"}, "2 : -auto : vendas.etl", "-AUTO", "", "vendas.etl", true, false},
        {{"LOJA=1", "-AUTO", "a.etl"}, "3 : LOJA=1 : -AUTO : a.etl", "-AUTO", "", "a.etl", true, false},
        {{"-AUTO", "HORA=10:30", "a.etl"}, "3 : -AUTO : HORA=10:30 : a.etl", "-AUTO", "HORA=10:30", "a.etl", true, false},
        {{"-AUTO", "LOJA=1"}, "2 : -AUTO : LOJA=1", "-AUTO", "LOJA=1", "", true, false},
        {{"-AUTO", "a.etl", "DB_PWD=x:y"}, "3 : -AUTO : a.etl : DB_PWD=***", "-AUTO", "DB_PWD=x:y", "a.etl", true, false},
        {{"encrypt", "f.etl"}, "2 : encrypt : f.etl", "", "", "", false, false},
        {{"-Ini", "x"}, "2 : -Ini : x", "-INI", "", "", false, true},
        {{"-INIX", "-AUTOMATIC"}, "2 : -INIX : -AUTOMATIC", "", "", "", false, false},
    };
    for (const Case& c : cases) {
        TStartupArgs scanned = ScanArguments(c.args);
        EXPECT_EQ(scanned.Echo, c.echo);
        EXPECT_EQ(scanned.LastOption, c.lastOption) << c.echo;
        EXPECT_EQ(scanned.UserParams, c.userParams) << c.echo;
        EXPECT_EQ(scanned.ScriptNames, c.scriptNames) << c.echo;
        EXPECT_EQ(scanned.AutoRequested, c.autoRequested) << c.echo;
        EXPECT_EQ(scanned.SettingsBesideProgram, c.beside) << c.echo;
    }
}

}  // namespace brevan
