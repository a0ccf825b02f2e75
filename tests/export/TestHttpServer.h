// A real HTTP server on loopback for upload tests: it records every request
// and answers with the statuses it was told, then 200.
#pragma once

#include <httplib.h>

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brevan::test {

// One POST as the handler saw it. A header the request did not carry is kept as an empty string,
// since get_header_value returns "" for a missing header.
struct TRecordedRequest {
    std::string Method;
    std::string Target;  // path and query as sent
    httplib::Params Query;  // decoded
    std::string ContentRangeLines;
    std::string ContentType;
    std::string Authorization;
    std::string Body;

    // Returns an empty string for a missing name, so a test cannot tell a missing parameter from
    // an empty one.
    std::string QueryValue(const std::string& name) const {
        auto it = Query.find(name);
        return it == Query.end() ? "" : it->second;
    }
};

class TTestHttpServer {
public:
    explicit TTestHttpServer(std::deque<int> statuses = {}) : FStatuses(std::move(statuses)) {
        // The pattern matches every path, but only POST is handled. The handler runs on server
        // threads, hence the lock around the shared queue and list.
        FServer.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(FMutex);
            FRequests.push_back({request.method, request.target, request.params,
                                 request.get_header_value("Content-Range-Lines"),
                                 request.get_header_value("Content-Type"), request.get_header_value("Authorization"),
                                 request.body});
            response.status = 200;
            // Statuses given to the constructor are spent one per request, in order, and once they
            // run out every request gets 200. For {503, 503}, the first two requests fail and the
            // third succeeds.
            if (!FStatuses.empty()) {
                response.status = FStatuses.front();
                FStatuses.pop_front();
            }
            response.set_content("ignored", "text/plain");
        });
        // Binding before the thread starts makes the port known when the constructor returns, so
        // URL() works at once. listen_after_bind then serves on that socket.
        FPort = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServer.listen_after_bind(); });
    }
    ~TTestHttpServer() {
        // Waits until the listener thread is actually serving before calling stop, so that a
        // server destroyed right after construction still stops and the join returns.
        while (!FServer.is_running())
            std::this_thread::yield();
        FServer.stop();
        FThread.join();
    }

    std::string URL(const std::string& path = "/upload") const {
        return "http://127.0.0.1:" + std::to_string(FPort) + path;
    }
    // Returns a copy taken under the lock, so the caller can read it while the server goes on
    // recording.
    std::vector<TRecordedRequest> Requests() {
        std::lock_guard lock(FMutex);
        return FRequests;
    }

private:
    httplib::Server FServer;
    std::mutex FMutex;
    std::deque<int> FStatuses;
    std::vector<TRecordedRequest> FRequests;
    int FPort = 0;
    std::thread FThread;
};

}  // namespace brevan::test
