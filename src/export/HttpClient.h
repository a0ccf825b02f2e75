// A small HTTP client on libcurl: POST of a byte body with a content type,
// custom headers and preemptive Basic authentication. Certificates of https
// servers are verified, and a connection timeout and a transfer timeout are
// always set, so a dead server ends a request instead of hanging it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "rtl/Exception.h"

namespace brevan {

// The request never got an answer: no connection, a timeout, a broken
// transfer (transient), or a URL or certificate that can never work.
class EHttpTransportError : public Exception {
public:
    EHttpTransportError(const std::string& message, bool transient) : Exception(message), FTransient(transient) {}
    bool Transient() const { return FTransient; }

private:
    bool FTransient;
};

struct THttpResponse {
    long Status = 0;
    std::string Reason;  // the text after the status code, may be empty
    std::string StatusText() const { return Reason.empty() ? std::to_string(Status) : std::to_string(Status) + " " + Reason; }
};

class THttpClient {
public:
    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    void SetContentType(const std::string& value) { SetHeader("Content-Type", value); }
    // Adds the header or replaces its value.
    void SetHeader(const std::string& name, const std::string& value) { FHeaders[name] = value; }
    // Sent with every request from now on; an empty user name sends none.
    void SetBasicAuthentication(const std::string& username, const std::string& password);
    void SetTimeouts(long connectSeconds, long transferSeconds);

    // Any status is returned; raises EHttpTransportError when there is none.
    THttpResponse Post(const std::string& url, std::string_view body);

private:
    struct TCurl;
    std::unique_ptr<TCurl> FCurl;
    std::map<std::string, std::string> FHeaders;
    std::string FUsername, FPassword;
    bool FAuthenticate = false;
    long FConnectTimeout = 30;
    long FTransferTimeout = 300;
};

}  // namespace brevan
