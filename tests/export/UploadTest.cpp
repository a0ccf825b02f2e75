// Uploads to a real HTTP server on loopback: chunks of 1000 lines with
// their ranges, encryption under a salt from the URL, the two modes, the
// counter across outputs, retries of transient failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "ErrorMessage.h"
#include "SourceDatabase.h"
#include "TempDir.h"
#include "TestHttpServer.h"
#include "export/HttpUpload.h"
#include "export/FixedExporter.h"
#include "export/SepExporter.h"
#include "export/XMLExporter.h"

namespace brevan {
namespace {

using test::TRecordedRequest;
using test::TTestHttpServer;

// Builds expected lines in the upload's form, each ended by CRLF; NumberLines(1, 3) is
// "L1\r\nL2\r\nL3\r\n".
std::string NumberLines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i)
        text += "L" + std::to_string(i) + "\r\n";
    return text;
}

// Reads two hexadecimal digits per salt byte, so "ff01" gives 255 then 1. The text must hold at
// least twice salt.size() digits, or stoi throws.
TSalt SaltFromText(const std::string& text) {
    TSalt salt{};
    for (size_t k = 0; k < salt.size(); ++k)
        salt[k] = static_cast<std::uint8_t>(std::stoi(text.substr(2 * k, 2), nullptr, 16));
    return salt;
}

// The test relies on EncryptBody, applied again with the same salt and password, giving back the
// plain lines of the received body.
std::string Decrypted(const TRecordedRequest& request, const std::string& password) {
    std::string body = request.Body;
    EncryptBody(body, SaltFromText(request.QueryValue("shakey")), password);
    return body;
}

// A fixed-width writer over number tables of the source, uploading to server.
class UploadWriterTest : public testing::Test {
protected:
    // Runs a writer of the kind with the HTTP settings given (the server is the test's).
    template <class TWriter>
    void Run(const std::string& config, THttpSettings http = {}) {
        // Each call replaces the datasets' CONFIG. The server URL always comes from this fixture,
        // overriding any URL passed in.
        FModule.SetDataSets("<CONFIG>" + config + "</CONFIG>");
        TRunSettings settings;
        settings.OutputDir = FOutput.Path();
        settings.SettingsFile = FOutput.Path() + "/settings.ini";
        settings.Http = std::move(http);
        settings.Http.Server = FServer.URL();
        const TExportPlan plan = FModule.BuildPlan("upload.etl");
        // Upload messages and writer warnings both land in FLog, which tests expect to be empty or
        // to hold one exact warning. The wait hook given alongside ignores its seconds.
        auto log = [this](std::string_view m) { FLog.emplace_back(m); };
        TWriter(TWriterContext{.Settings = settings, .Plan = plan, .UploadHooks = {[](int) {}, log}, .WarningLog = log})
            .Write();
    }
    void AddNumbers(const std::string& name, int count) {
        FSource.CreateNumbers(name, count);
        // The query orders by ID, so line k of the output comes from row k.
        FModule.AddDataSet(FSource.Query("select ID, NAME from " + name + " order by ID"), name);
    }
    // Compares the complete set of names, so an extra file fails the check just as a missing one
    // does.
    bool OutputFolderHoldsOnly(std::initializer_list<std::string> names) const {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(FOutput.Path()))
            found.insert(entry.path().filename().string());
        return found == std::set<std::string>(names);
    }

    TTestHttpServer FServer;
    test::TSourceDatabase FSource;
    TReportDataModuleEx FModule;
    test::TempDir FOutput;
    std::vector<std::string> FLog;
};

// 2500 lines split into three chunks; each range counts from 1 and ends with the total.
TEST_F(UploadWriterTest, EncryptedChunksOf1000LinesWithTheirRanges) {
    AddNumbers("SALES", 2500);
    THttpSettings http;
    http.Username = "user";
    // The password holds non-ASCII bytes, and the Authorization header expected below is the Basic
    // encoding of this user and password.
    http.Password = "p\xC3\xA1ss";
    http.HasEncryption = true;
    http.EncryptionPassword = "segredo";
    Run<TFixedExporter>("<FILENAME>SALES.TXT</FILENAME><HTTP>TRUE</HTTP><SALES>L[d0:]</SALES>", http);

    const auto requests = FServer.Requests();
    ASSERT_EQ(requests.size(), 3u);
    const char* ranges[] = {"1-1000/2500", "1001-2000/2500", "2001-2500/2500"};
    for (int k = 0; k < 3; ++k) {
        const TRecordedRequest& request = requests[k];
        EXPECT_EQ(request.Method, "POST");
        EXPECT_EQ(request.ContentRangeLines, ranges[k]);
        EXPECT_EQ(request.ContentType, "application/x-www-form-urlencoded");
        EXPECT_EQ(request.Authorization, "Basic dXNlcjpww6Fzcw==");
        // With encryption on, shakey comes before key in the query.
        EXPECT_TRUE(request.Target.starts_with("/upload?shakey=" + request.QueryValue("shakey") + "&key=SALES.TXT"))
            << request.Target;
        EXPECT_EQ(request.QueryValue("shakey").size(), 256u);
        // For k = 2 the chunk is L2001..L2500, because min(3000, 2500) caps the last range.
        EXPECT_EQ(Decrypted(request, "segredo"), NumberLines(1000 * k + 1, std::min(1000 * k + 1000, 2500)));
    }
    // Each chunk is encrypted under a salt of its own.
    EXPECT_NE(requests[0].QueryValue("shakey"), requests[1].QueryValue("shakey"));
    // Uploading leaves no data file in the folder; settings.ini may or may not be present.
    EXPECT_TRUE(OutputFolderHoldsOnly({"settings.ini"}) || OutputFolderHoldsOnly({}));
    EXPECT_TRUE(FLog.empty());
}

TEST_F(UploadWriterTest, GetModeSendsTheExtraQueryWithoutAuthentication) {
    AddNumbers("SALES", 3);
    THttpSettings http;
    // Method 1 orders the query as key first, then the extra Query. It sends no Authorization even
    // though a Username is set.
    http.Method = 1;
    http.Username = "user";
    http.Query = "store=12";
    Run<TSepExporter>("<FILENAME>SALES.TXT</FILENAME><HTTP>TRUE</HTTP><SALES>[d0:][s1:]</SALES>", http);

    const auto requests = FServer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Target, "/upload?key=SALES.TXT&store=12");
    EXPECT_EQ(requests[0].Authorization, "");
    EXPECT_EQ(requests[0].ContentRangeLines, "1-3/3");
    // The body is sent unencrypted with CRLF line ends, and each csv item is followed by ';'.
    EXPECT_EQ(requests[0].Body, "1;\"name 1\";\r\n2;\"name 2\";\r\n3;\"name 3\";\r\n");
}

TEST_F(UploadWriterTest, OneOutputPerDatasetContinuesTheLineNumbers) {
    AddNumbers("FIRST", 10);
    AddNumbers("SECOND", 5);
    Run<TFixedExporter>("<SEPARATE_BY_DATASET>true</SEPARATE_BY_DATASET><HTTP>TRUE</HTTP>"
                        "<FIRST>L[d0:]</FIRST><SECOND>L[d0:]</SECOND>");

    const auto requests = FServer.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Target, "/upload?key=FIRST");
    EXPECT_EQ(requests[0].ContentRangeLines, "1-10/10");
    EXPECT_EQ(requests[1].Target, "/upload?key=SECOND");
    // The second output starts its range at 11, after the ten lines of the first, while its total
    // is its own 5. Its body restarts at L1 because the template prints IDs.
    EXPECT_EQ(requests[1].ContentRangeLines, "11-15/5");
    EXPECT_EQ(requests[1].Body, NumberLines(1, 5));
}

TEST_F(UploadWriterTest, LinesAreSentInTheEncodingOfTheOutput) {
    FSource.Exec("create table NAMES (ID integer, NAME varchar(40))");
    FSource.Exec("insert into NAMES values (1, 'Pão de açúcar'), (2, 'Ω €')");
    FModule.AddDataSet(FSource.Query("select ID, NAME from NAMES order by ID"), "NAMES");
    Run<TSepExporter>("<FILENAME>NAMES.TXT</FILENAME><HTTP>TRUE</HTTP><ENCODING>windows-1252</ENCODING>"
                      "<NAMES>[s1:]</NAMES>");

    const auto requests = FServer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Characters that windows-1252 holds are sent as single bytes, and the one it lacks is sent as
    // '?'. One warning gives the count and names the upload key.
    EXPECT_EQ(requests[0].Body, "\"P\xE3o de a\xE7\xFA" "car\";\r\n\"? \x80\";\r\n");
    EXPECT_EQ(FLog, std::vector<std::string>{"Warning: 1 character has no form in windows-1252 and was written as "
                                             "\"?\" in the upload \"NAMES.TXT\""});
}

TEST_F(UploadWriterTest, XmlWriterUploadsTheFileItWrote) {
    AddNumbers("SALES", 2);
    Run<TXMLExporter>("<FILENAME>SALES.XML</FILENAME><HTTP>TRUE</HTTP>");

    std::ifstream file(FOutput.Path() + "/SALES.XML", std::ios::binary);
    ASSERT_TRUE(file);
    std::stringstream written;
    written << file.rdbuf();
    const auto requests = FServer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Target, "/upload?key=SALES.XML");
    // The upload adds a CRLF when the written file does not end with one, and the range counts the
    // line feeds of that text.
    std::string expected = written.str();
    if (!expected.ends_with("\r\n"))
        expected += "\r\n";
    EXPECT_EQ(requests[0].Body, expected);
    const long lines = std::count(expected.begin(), expected.end(), '\n');
    EXPECT_EQ(requests[0].ContentRangeLines, "1-" + std::to_string(lines) + "/" + std::to_string(lines));
}

// The upload itself, on a spool of lines.
class UploadRetryTest : public testing::Test {
protected:
    // Spools lines L1..Ln and uploads them under the key K. The hooks only record each wait in
    // seconds and each log line.
    void Upload(const TTestHttpServer& server, int lines, THttpSettings settings = {}) {
        TLineSpool spool;
        for (int i = 1; i <= lines; ++i)
            spool.Add("L" + std::to_string(i));
        settings.Server = server.URL();
        THttpUpload upload(settings, {[this](int seconds) { FWaits.push_back(seconds); },
                                      [this](std::string_view m) { FLog.emplace_back(m); }});
        upload.UploadLines(spool, "K");
    }
    std::vector<int> FWaits;
    std::vector<std::string> FLog;
};

TEST_F(UploadRetryTest, ExactlyOneChunkSendsOneRequest) {
    TTestHttpServer server;
    // 1000 lines is exactly one chunk, so no empty second request follows.
    Upload(server, 1000);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].ContentRangeLines, "1-1000/1000");
}

TEST_F(UploadRetryTest, ServerErrorsAreRetriedWithTheSameRequest) {
    // Two 503s followed by a 200 take three requests. With encryption on, every retry repeats the
    // same salt and body.
    TTestHttpServer server({503, 503});
    THttpSettings settings;
    settings.HasEncryption = true;
    Upload(server, 2, settings);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.Target, requests[0].Target);
        EXPECT_EQ(request.Body, requests[0].Body);
        EXPECT_EQ(request.ContentRangeLines, "1-2/2");
    }
    // Waits double from one second: 1, then 2.
    EXPECT_EQ(FWaits, (std::vector<int>{1, 2}));
    ASSERT_EQ(FLog.size(), 2u);
    EXPECT_NE(FLog[0].find("503"), std::string::npos) << FLog[0];
    EXPECT_NE(FLog[0].find("lines 1-2/2"), std::string::npos) << FLog[0];
    // The second log line counts retries out of three.
    EXPECT_NE(FLog[1].find("retry 2 of 3"), std::string::npos) << FLog[1];
}

TEST_F(UploadRetryTest, ClientErrorsFailAtOnceAndPasswordsStayOutOfMessages) {
    // A 401 is not retried: there is one request and no wait. The message names the status and the
    // first chunk's range out of 1500 lines.
    TTestHttpServer server({401});
    THttpSettings settings;
    settings.Username = "user";
    settings.Password = "TopSecret";
    const std::string message = test::MessageOf([&] { Upload(server, 1500, settings); });
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(FWaits.empty());
    EXPECT_NE(message.find("HTTP 401"), std::string::npos) << message;
    EXPECT_NE(message.find("lines 1-1000/1500"), std::string::npos) << message;
    EXPECT_EQ(message.find("TopSecret"), std::string::npos) << message;
}

TEST_F(UploadRetryTest, TooManyFailuresEndTheUpload) {
    // Four failures in a row (500, 502, 429, 503) use the first try and three retries. The waits
    // go 1, 2, 4, and the last status appears in the message.
    TTestHttpServer server({500, 502, 429, 503});
    const std::string message = test::MessageOf([&] { Upload(server, 1); });
    EXPECT_EQ(server.Requests().size(), 4u);
    EXPECT_EQ(FWaits, (std::vector<int>{1, 2, 4}));
    EXPECT_NE(message.find("HTTP 503"), std::string::npos) << message;
}

TEST_F(UploadRetryTest, ConnectionFailuresAreRetried) {
    std::string url;
    {
        // The server is destroyed at the end of this block, so its port refuses connections.
        TTestHttpServer closed;
        url = closed.URL();
    }
    TLineSpool spool;
    spool.Add("x");
    THttpSettings settings;
    settings.Server = url;
    THttpUpload upload(settings, {[this](int seconds) { FWaits.push_back(seconds); },
                                  [this](std::string_view m) { FLog.emplace_back(m); }});
    EXPECT_THROW(upload.UploadLines(spool, "K"), Exception);
    // Refused connections get the same three retries and waits as server errors, with one log line
    // each.
    EXPECT_EQ(FWaits, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(FLog.size(), 3u);
}

TEST_F(UploadRetryTest, AUrlThatCannotWorkFailsAtOnce) {
    TLineSpool spool;
    spool.Add("x");
    THttpSettings settings;
    // An unknown scheme fails on the first attempt, before any wait.
    settings.Server = "nosuchscheme://127.0.0.1/upload";
    THttpUpload upload(settings, {[this](int seconds) { FWaits.push_back(seconds); },
                                  [this](std::string_view m) { FLog.emplace_back(m); }});
    EXPECT_THROW(upload.UploadLines(spool, "K"), Exception);
    EXPECT_TRUE(FWaits.empty());
}

// Method, server, extra query, key and salt go in, and the expected URL comes out; an empty Salt
// means no shakey.
struct TURLCase {
    std::int32_t Method;
    std::string Server, Query, Key, Salt;
    std::string URL;
};

// Method 0 drops the extra query and puts shakey first, while method 1 puts key, then query, then
// shakey. A server URL that already has a query is continued with '&'. Key and query values are
// percent-encoded byte by byte, UTF-8 bytes included, while the '=' and '&' between query pairs
// stay as they are.
TEST(UploadURLTest, Forms) {
    const TURLCase cases[] = {
        {0, "http://h/u", "store=12", "SALES.TXT", "", "http://h/u?key=SALES.TXT"},
        {0, "http://h/u?a=1", "", "SALES.TXT", "", "http://h/u?a=1&key=SALES.TXT"},
        {0, "http://h/u", "", "K", "0A1B", "http://h/u?shakey=0A1B&key=K"},
        {1, "http://h/u", "store=12", "K", "", "http://h/u?key=K&store=12"},
        {1, "http://h/u", "store=12", "K", "0A1B", "http://h/u?key=K&store=12&shakey=0A1B"},
        {1, "http://h/u", "", "K", "0A1B", "http://h/u?key=K&shakey=0A1B"},
        // Text a query parser would misread is percent-encoded.
        {1, "http://h/u", "name=a b&x=#1%", "my file&x.txt", "", "http://h/u?key=my%20file%26x.txt&name=a%20b&x=%231%25"},
        {0, "http://h/u", "", "pre\xC3\xA7o.txt", "", "http://h/u?key=pre%C3%A7o.txt"},
    };
    for (const TURLCase& c : cases) {
        THttpSettings settings;
        settings.Server = c.Server;
        settings.Method = c.Method;
        settings.Query = c.Query;
        EXPECT_EQ(UploadURL(settings, c.Key, c.Salt), c.URL);
    }
}

}  // namespace
}  // namespace brevan
