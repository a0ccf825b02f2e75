// encrypt and decrypt as the user runs them.
#include "ProgramRun.h"
#include "app/EncryptedFile.h"

#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace brevan {

using test::ProgramRun;
using test::TempDir;
namespace fs = std::filesystem;

namespace {

// The encrypted form of plainBytes zero bytes.
std::string EncryptedZeros(size_t plainBytes) {
    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) throw std::runtime_error("deflateInit failed");
    std::string zeros(1 << 20, '\0'), stream, chunk(1 << 16, '\0');
    for (size_t left = plainBytes; left > 0 || z.avail_in > 0;) {
        if (z.avail_in == 0) {
            size_t n = std::min(left, zeros.size());
            z.next_in = reinterpret_cast<Bytef*>(zeros.data());
            z.avail_in = static_cast<uInt>(n);
            left -= n;
        }
        do {
            z.next_out = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_out = static_cast<uInt>(chunk.size());
            if (deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH) == Z_STREAM_ERROR)
                throw std::runtime_error("deflate failed");
            stream.append(chunk.data(), chunk.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    if (stream.empty()) throw std::runtime_error("deflate wrote nothing");
    std::string out = {static_cast<char>(0x78), stream[0]};
    for (size_t i = 1; i < stream.size(); ++i) out += static_cast<char>(stream[i] ^ stream[0]);
    return out;
}

std::vector<std::string> Names(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(ProgramRun, FileCommandsTakeExactlyOneFile) {
    dir.Write("a.etl", "plain");
    const std::pair<const char*, const char*> cases[] = {
        {"encrypt", "encrypt needs a FILE right after it"},
        {"ENCRYPT -INI", "encrypt needs a FILE right after it"},
        {"decrypt -INI a.etl", "decrypt needs a FILE right after it"},
        {"encrypt a.etl b.etl -INI", "encrypt takes one FILE and no other argument but -INI"},
        {"decrypt a.etl --force -INI", "decrypt takes one FILE and no other argument but -INI"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Run(args), 1);
        std::string stderrText = TempDir::Read(dir.File("stderr.txt"));
        EXPECT_EQ(stderrText.rfind(std::string("brevan-etl: ") + message + "\nUsage: brevan-etl ", 0), 0u) << stderrText;
        EXPECT_EQ(TempDir::Read(dir.File("a.etl")), "plain");
    }
    EXPECT_NE(Log().find(Banner("2 : ENCRYPT : -INI") + "<P>Exception: encrypt needs a FILE right after it\r "),
              std::string::npos) << Log();
}

TEST_F(ProgramRun, ADecompressionBombStopsAtTheSizeCap) {
    std::string bomb = EncryptedZeros((size_t{256} << 20) + 1);
    ASSERT_LT(bomb.size(), 2u << 20);
    dir.Write("bomb.etl", bomb);
    EXPECT_EQ(Run("decrypt bomb.etl -INI"), 1);
    EXPECT_NE(Log().find("<P>Exception: File too large: it decodes to more than 256 MiB (encrypted file \"bomb.etl\")\r "), std::string::npos) << Log();
    EXPECT_EQ(TempDir::Read(dir.File("bomb.etl")), bomb);
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"bomb.etl", "brevan-etl", "log.txt", "stderr.txt", "stdout.txt"}));
}

TEST_F(ProgramRun, ReplacingAFileKeepsItsLinkModeAndOwner) {
    fs::create_directory(dir.File("store"));
    std::string target = dir.Write("store/vendas.etl", "<CONFIG>\r\n</CONFIG>\r\n");
    fs::create_symlink("store/vendas.etl", dir.File("vendas.etl"));
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    EXPECT_EQ(Run("encrypt vendas.etl -INI"), 0);
    EXPECT_TRUE(fs::is_symlink(dir.File("vendas.etl")));
    EXPECT_EQ(TempDir::Read(target), EncodeBytes("<CONFIG>\r\n</CONFIG>\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"brevan-etl", "log.txt", "stderr.txt", "stdout.txt", "store",
                                                    "vendas.etl"}));
}

// A file the user may not write is refused, even where the folder would let a
// rename replace it. As root the program runs as the user "nobody" for this.
TEST_F(ProgramRun, AFileTheUserMayNotWriteIsRefused) {
    std::string file = dir.Write("vendas.etl", "plain");
    std::string runAs;
    if (::geteuid() == 0) {
        if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "running as root without setpriv";
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);  // the folder is writable, the file is not
        runAs = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    } else {
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    }
    EXPECT_EQ(Run("encrypt vendas.etl -INI", runAs), 1);
    EXPECT_EQ(TempDir::Read(file), "plain");
    EXPECT_NE(Log().find("<P>Exception: Cannot write file \"vendas.etl\": Permission denied\r "), std::string::npos)
        << Log();
}

// Another user's file that the group may write keeps its owner: the new
// content is copied into it, since the owner cannot be given to a new file.
// A file the program may write but not give back to its owner is replaced by
// rename all the same (never rewritten in place, which a crash would leave
// short): the new file is the program user's, with the old mode, and the log
// says whose it was.
TEST_F(ProgramRun, AFileOfAnotherOwnerIsReplacedAndTheLogSaysWhoseItWas) {
    if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "needs root and setpriv to run the program as another user";
    }
    std::string file = dir.Write("vendas.etl", "plain");
    ASSERT_EQ(::chown(file.c_str(), 0, 65534), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    EXPECT_EQ(Run("encrypt vendas.etl -INI", "setpriv --reuid=65534 --regid=65534 --clear-groups"), 0);
    EXPECT_EQ(TempDir::Read(file), EncodeBytes("plain"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_NE(TempDir::Read(dir.File("log.txt"))
                  .find("Warning: The file \"vendas.etl\" belonged to user 0 and group 65534; this run may not give "
                        "a file away, so the new one belongs to user 65534 and group 65534"),
              std::string::npos)
        << TempDir::Read(dir.File("log.txt"));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"brevan-etl", "log.txt", "stderr.txt", "stdout.txt", "vendas.etl"}));
}

}  // namespace brevan
