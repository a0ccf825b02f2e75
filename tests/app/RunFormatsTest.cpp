/*
 * Tests LoadRunFormats, which reads the [FORMATS] section of a settings file into date, time and
 * number formats plus a description of where they came from. When the section is present, missing
 * keys take C-locale defaults and the file is left unchanged. When it is absent, the section is
 * written from the current locale. A bad value throws an Exception naming the key, the value and
 * the section.
 */
#include "app/RunFormats.h"

#include "TempDir.h"
#include "rtl/Exception.h"
#include "rtl/FormatDateTime.h"

#include <gtest/gtest.h>

namespace brevan {

using test::TempDir;

TEST(RunFormats, ComeFromTheFormatsSectionWithCDefaultsForMissingKeys) {
    TempDir dir;
    const std::string file =
        dir.Write("etl.ini", "[FORMATS]\nSHORTDATEFORMAT=dd/mm/yyyy\nDATESEPARATOR=.\nLOCALE=pt_PT.UTF-8\n");
    const TRunFormats run = LoadRunFormats(file);
    // The "/" of dd/mm/yyyy is shown as the DATESEPARATOR ".", giving 09.02.2026. The time uses
    // hh:nn:ss, and LOCALE supplies the month name.
    EXPECT_EQ(FormatDateTime("ddddd tt, d mmmm", EncodeDate(2026, 2, 9) + EncodeTime(7, 5, 0), run.Formats),
              "09.02.2026 07:05:00, 9 fevereiro");
    // Number separators still come from C defaults even though a locale is named.
    EXPECT_EQ(run.Formats.DecimalSeparator, ".");
    EXPECT_EQ(run.Formats.ThousandSeparator, ",");
    EXPECT_NE(run.Description.find("(from [FORMATS])"), std::string::npos) << run.Description;
    EXPECT_EQ(TempDir::Read(file), "[FORMATS]\nSHORTDATEFORMAT=dd/mm/yyyy\nDATESEPARATOR=.\nLOCALE=pt_PT.UTF-8\n");
}

TEST(RunFormats, AMissingSectionIsWrittenFromTheLocaleOnce) {
    TempDir dir;
    const std::string file = dir.Write("etl.ini", "[LOG]\nLOGTYPE=1\n");
    const TRunFormats run = LoadRunFormats(file);  // the tests run in the C locale
    EXPECT_EQ(DateToStr(EncodeDate(2026, 2, 9), run.Formats), "2026-02-09");
    // All five keys are added, so the next load finds the section and does not write it again.
    EXPECT_NE(TempDir::Read(file).find("[FORMATS]\nSHORTDATEFORMAT=yyyy-mm-dd\nLONGTIMEFORMAT=hh:nn:ss\n"
                                       "DATESEPARATOR=-\nTIMESEPARATOR=:\nLOCALE=C\n"),
              std::string::npos)
        << TempDir::Read(file);
    EXPECT_NE(run.Description.find("written to [FORMATS] from the locale C"), std::string::npos);
}

TEST(RunFormats, BadValuesNameKeyAndValue) {
    struct Case { const char* line; const char* message; };
    const Case cases[] = {
        {"SHORTDATEFORMAT=", "The setting SHORTDATEFORMAT= in [FORMATS] is empty"},
        {"DATESEPARATOR=//", "The setting DATESEPARATOR=// in [FORMATS] is not one character"},
        {"TIMESEPARATOR= ", "The setting TIMESEPARATOR= in [FORMATS] is empty"},
        {"LOCALE=xx_YY.UTF-8", "The setting LOCALE=xx_YY.UTF-8 in [FORMATS] is not a locale installed"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string file = dir.Write("etl.ini", std::string("[FORMATS]\n") + c.line + "\n");
        try {
            LoadRunFormats(file);
            // Reached only when LoadRunFormats did not throw.
            ADD_FAILURE() << c.line << " was accepted";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace brevan
