// The window a run exports and where the stored one moves.
#include "etl/DateWindow.h"

#include "ErrorMessage.h"

#include <gtest/gtest.h>

namespace brevan {
namespace {

// Seven days, 46023 to 46029 inclusive; every expected next window below keeps the length of the
// window it follows.
constexpr TDateWindow kStored{46023, 46029};  // 2026-01-01 to 2026-01-07

TEST(DateWindow, NextWindowKeepsItsLengthAndNeverStartsAfterToday) {
    struct Case {
        TDateWindow Done;
        TDateTime Today;
        TDateWindow Next;
    } cases[] = {
        {kStored, 46100, {46030, 46036}},  // long past: the day after it
        {kStored, 46030, {46030, 46036}},  // today is the day after it
        {kStored, 46029, {46029, 46035}},  // it held today: today again
        {{46028, 46029}, 46029, {46029, 46030}},  // the first start's yesterday-today
        {{46029, 46029}, 46029, {46029, 46029}},  // one day, today
    };
    for (const Case& c : cases) {
        // NextWindow starts on the day after Done.Fim unless that day is after Today, in which
        // case it starts on Today; either way it keeps Done's length. Done 46023 to 46029 with
        // Today 46029 gives 46029 to 46035, and with Today 46100 gives 46030 to 46036.
        const TDateWindow next = NextWindow(c.Done, c.Today);
        EXPECT_EQ(next.Ini, c.Next.Ini) << c.Done.Ini << " today " << c.Today;
        EXPECT_EQ(next.Fim, c.Next.Fim) << c.Done.Ini << " today " << c.Today;
    }
}

TEST(DateWindow, ParametersGiveTheWindowTheStoredOneFillsIn) {
    // With neither DATAINI nor DATAFIM among the params there is no window at all, so the stored
    // one stands.
    EXPECT_FALSE(WindowGivenByParams({{"LOJA", "1"}}, kStored));
    // A day may be written as a dashed year-month-day text or as a plain day number, and both give
    // day numbers.
    const auto both = WindowGivenByParams({{"DATAINI", "2026-03-01"}, {"DATAFIM", "46083"}}, kStored);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->Ini, 46082);
    EXPECT_EQ(both->Fim, 46083);
    // Only DATAINI is given, so Fim comes from the stored window and the result is 46025 to 46029.
    const auto first = WindowGivenByParams({{"DATAINI", "46025"}}, kStored);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Fim, kStored.Fim);
}

TEST(DateWindow, ParametersThatAreNotDaysOrAReversedWindowAreRefused) {
    // Refused values include other date layouts, impossible days, unpadded months, the numbers 0
    // and 2958466, a word and the empty string.
    for (const char* value : {"01/03/2026", "2026-02-30", "2026-3-1", "0", "2958466", "ontem", ""})
        EXPECT_NE(test::MessageOf([&] { WindowGivenByParams({{"DATAFIM", value}}, kStored); })
                      .find("The parameter DATAFIM \"" + std::string(value) + "\" is not a day of a date window"),
                  std::string::npos)
            << value;
    // A DATAINI one day past the stored Fim takes that Fim and so ends before it starts; the
    // message shows both ends as dates.
    EXPECT_EQ(test::MessageOf([&] { WindowGivenByParams({{"DATAINI", "2026-01-08"}}, kStored); }),
              "The date window given on the command line ends before it starts (DATAINI 2026-01-08, DATAFIM "
              "2026-01-07)");
}

TEST(DateWindow, TextShowsDayNumbersAndDates) {
    EXPECT_EQ(WindowText(kStored), "46023 - 46029 (2026-01-01 to 2026-01-07)");
}

}  // namespace
}  // namespace brevan
