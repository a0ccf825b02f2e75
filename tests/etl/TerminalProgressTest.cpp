// The terminal's status line, on a clock the test moves by hand.
#include "etl/TerminalProgress.h"

#include <gtest/gtest.h>

namespace brevan {
namespace {

using namespace std::chrono_literals;

// The status line draws into drawn and reads the time from now, which starts at the clock's epoch
// and moves only when a test adds to it.
class StatusLineOfARun : public ::testing::Test {
protected:
    std::chrono::steady_clock::time_point now{};
    std::vector<std::string> drawn;
    // The line is held in a unique_ptr so a test can destroy it and see what it draws on the way
    // out.
    std::unique_ptr<TTerminalProgress> line = std::make_unique<TTerminalProgress>(
        [this](const std::string& text) { drawn.push_back(text); }, [this] { return now; });
};

// Only four lines are drawn: at ScriptStarted, at PassStarted, and at each RowsRead. Neither
// DataSetOpened call draws.
TEST_F(StatusLineOfARun, SaysScriptPassDataSetRowsRateAndTime) {
    line->RunStarted(2);
    line->ScriptStarted("/srv/job/scripts/vendas.etl");
    now += 200ms;
    line->PassStarted(3, 2);
    line->DataSetOpened("VENDAS");
    line->DataSetOpened("ITENS");
    now += 300ms;
    line->RowsRead("VENDAS", 1000);
    now += 1500ms;
    line->RowsRead("ITENS", 3000);
    // The elapsed time counts from the script start: 0.2 + 0.3 + 1.5 s gives 0:02 on the last
    // line.
    EXPECT_EQ(drawn, (std::vector<std::string>{
                         "script 1 of 2: vendas.etl, 0:00",
                         "script 1 of 2: vendas.etl, day 3, group 2, 0:00",
                         "script 1 of 2: vendas.etl, day 3, group 2, VENDAS 1000 rows, 0:00",
                         "script 1 of 2: vendas.etl, day 3, group 2, ITENS 3000 rows, 2000 rows/s, 0:02",
                     }));
    // The next pass counts on from the rows the writer reported for this one.
    line->RowsWritten("VENDAS", 1500);
    line->RowsWritten("ITENS", 3500);
    line->ScriptEnded("/srv/job/scripts/vendas.etl", true);
    line->ScriptStarted("lojas.etl");
    // Together with the earlier 2 s and the 0.1 s that follows, this makes 3 h 2 min 3.1 s since
    // RunStarted, shown as 3:02:03, so the clock is not reset per script.
    now += 3h + 2min + 3s - 2s;
    line->PassStarted(1, 1);
    now += 100ms;
    line->RowsRead("LOJAS", 10000000);
    EXPECT_EQ(drawn.back(), "script 2 of 2: lojas.etl, day 1, group 1, LOJAS 10000000 rows, 915 rows/s, 3:02:03");
}

// There are 100 row reports 15 ms apart, which is 1.5 s.
TEST_F(StatusLineOfARun, IsRedrawnAtMostTenTimesASecond) {
    line->RunStarted(1);
    line->ScriptStarted("vendas.etl");
    for (int i = 1; i <= 100; ++i) {
        now += 15ms;
        // Each count is one kRowsReadStep further, so every call is a fresh report.
        line->RowsRead("VENDAS", i * TRunProgress::kRowsReadStep);
    }
    // 1.5 s of events: the first draw, then one every 100 ms at most.
    EXPECT_LE(drawn.size(), 16u);
    // At most one draw per 100 ms over 1.5 s gives about 15 draws. The bounds allow for the first
    // draw and for rounding at the edges.
    EXPECT_GE(drawn.size(), 14u);
}

// Destroying a line that has drawn draws "" to clear it.
TEST_F(StatusLineOfARun, IsClearedAtTheEndOnlyWhenItWasDrawn) {
    line->RunStarted(1);
    line->ScriptStarted("vendas.etl");
    // The reset runs the destructor, which produces the final empty draw.
    line.reset();
    EXPECT_EQ(drawn.back(), "");

    drawn.clear();
    line = std::make_unique<TTerminalProgress>([this](const std::string& text) { drawn.push_back(text); },
                                               [this] { return now; });
    // A line that never drew leaves the terminal alone when destroyed.
    line.reset();
    EXPECT_TRUE(drawn.empty());
}

}  // namespace
}  // namespace brevan
