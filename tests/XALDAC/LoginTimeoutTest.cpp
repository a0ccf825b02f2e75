// A server that takes the connection and never answers: the login ends with
// an error after the login timeout instead of hanging the program. (MariaDB's
// driver applies the login timeout to the TCP connect only, not to the wait
// for the server's greeting, so it is not among the drivers here.)
#include "XALDAC/DACDatabase.h"
#include "XALDAC/ODBCError.h"
#include "support/TestDatabases.h"

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace brevan {
namespace {

// Listens on a loopback port, accepts every connection and never writes.
class TSilentServer {
public:
    TSilentServer() {
        FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(FSocket, 8) != 0)
            throw std::runtime_error("no loopback socket");
        socklen_t length = sizeof address;
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
        FAccepting = std::thread([this] {
            for (;;) {
                const int client = ::accept(FSocket, nullptr, nullptr);
                if (client < 0) return;
                FClients.push_back(client);  // held open, never answered
            }
        });
    }
    ~TSilentServer() {
        ::shutdown(FSocket, SHUT_RDWR);
        ::close(FSocket);
        FAccepting.join();
        for (int client : FClients) ::close(client);
    }
    int Port() const { return FPort; }

private:
    int FSocket = -1;
    int FPort = 0;
    std::thread FAccepting;
    std::vector<int> FClients;
};

class LoginTimeout : public testing::TestWithParam<const char*> {};

TEST_P(LoginTimeout, ASilentServerEndsTheLoginWithAnError) {
    test::UseTestODBCConfig();
    TSilentServer server;
    TDACDatabase database;
    database.LoginPrompt = false;
    TStringList lines;
    lines.Add(std::string("DRIVER=") + GetParam());
    lines.Add("Server=127.0.0.1");
    lines.Add("Port=" + std::to_string(server.Port()));
    lines.Add("Database=loja");
    lines.Add("UID=loja");
    database.SetParams(lines);
    database.SetLoginTimeOut(1);
    EXPECT_THROW(database.Open(), EODBCError);
    EXPECT_FALSE(database.Connected());
}

INSTANTIATE_TEST_SUITE_P(Drivers, LoginTimeout, testing::Values(test::PostgresDriverName),
                         [](const testing::TestParamInfo<const char*>&) { return std::string("PostgreSQL"); });

}  // namespace
}  // namespace brevan
