/*
 * Wraps one libcurl easy handle per client. Post clears the handle's options, then sets the
 * headers, timeouts, authentication and callbacks again, performs the request and turns the
 * outcome into a status or an EHttpTransportError. Header lines pass through ReadStatusLine, which
 * keeps the reason phrase, and the progress callback lets a stop of the run cut a transfer short.
 */
#include "export/HttpClient.h"

#include <curl/curl.h>

#include <mutex>

#include "rtl/StopSignals.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

void InitialiseCurl() {
    static std::once_flag once;
    // curl_global_init must run once per process before any handle is made; call_once keeps that
    // true however many clients are built, from any thread.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TCurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct TSListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Failures that sending the same request again cannot mend.
bool Permanent(CURLcode code) {
    // Every other code, timeouts and refused or broken connections among them, is reported as
    // transient, so the caller may retry.
    return code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL ||
           code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE ||
           code == CURLE_SSL_CERTPROBLEM || code == CURLE_OUT_OF_MEMORY;
}

// Called by curl at least once a second during a transfer: a stop of the run
// aborts the request instead of waiting for its timeout.
int AbortOnStop(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return StopRequested() ? 1 : 0; }

// The response body is not kept. Returning the full size tells curl the bytes were taken, since
// any other count aborts the transfer.
size_t DiscardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

// Keeps the reason phrase of the last status line ("HTTP/1.1 503 Service Unavailable").
size_t ReadStatusLine(char* data, size_t size, size_t count, void* userData) {
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        std::string& reason = *static_cast<std::string*>(userData);
        const size_t code = line.find(' ');
        // For "HTTP/1.1 503 Service Unavailable" the spaces sit at 8 and 12, giving "Service
        // Unavailable" once trimmed. "HTTP/2 200" has no second space and leaves the reason empty.
        // Each status line overwrites the last, so the final response's reason wins.
        const size_t text = code == std::string_view::npos ? code : line.find(' ', code + 1);
        reason = text == std::string_view::npos ? "" : Trim(std::string(line.substr(text + 1)));
    }
    return size * count;
}

}  // namespace

struct THttpClient::TCurl {
    std::unique_ptr<CURL, TCurlFree> Handle;
};

THttpClient::THttpClient() : FCurl(std::make_unique<TCurl>()) {
    InitialiseCurl();
    FCurl->Handle.reset(curl_easy_init());
    if (!FCurl->Handle)
        throw Exception("Cannot create the HTTP client");
}

THttpClient::~THttpClient() = default;

void THttpClient::SetBasicAuthentication(const std::string& username, const std::string& password) {
    FUsername = username;
    FPassword = password;
    FAuthenticate = true;
}

void THttpClient::SetTimeouts(long connectSeconds, long transferSeconds) {
    FConnectTimeout = connectSeconds;
    FTransferTimeout = transferSeconds;
}

THttpResponse THttpClient::Post(const std::string& url, std::string_view body) {
    CURL* curl = FCurl->Handle.get();
    // Reset drops the options of the previous request, so the headers and callbacks set below are
    // all this request gets.
    curl_easy_reset(curl);
    std::unique_ptr<curl_slist, TSListFree> headers;
    auto append = [&](const std::string& line) {
        curl_slist* list = curl_slist_append(headers.get(), line.c_str());
        if (!list)
            throw Exception("Cannot create the HTTP request");
        // When curl_slist_append fails, it leaves the old list intact and still owned. When it
        // succeeds, the old pointer is released before reset, because it may be the very head
        // returned and reset would otherwise free it.
        headers.release();
        headers.reset(list);
    };
    for (const auto& [name, value] : FHeaders)
        append(name + ": " + value);
    append("Expect:");  // send the body at once, without waiting for "100 Continue"
    THttpResponse response;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // curl does not copy the body here, so it must stay alive until curl_easy_perform returns, as
    // it does within this call.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, FConnectTimeout);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, FTransferTimeout);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardBody);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AbortOnStop);
    // Progress reporting must be switched on for curl to call AbortOnStop.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReadStatusLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.Reason);
    if (FAuthenticate) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, FUsername.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, FPassword.c_str());
    }
    const CURLcode result = curl_easy_perform(curl);
    // Checked first, so a stop that aborted the transfer raises the stop itself rather than a
    // transport error.
    ThrowIfStopRequested();
    if (result != CURLE_OK)
        throw EHttpTransportError(error[0] ? std::string(error) : std::string(curl_easy_strerror(result)),
                                  !Permanent(result));
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.Status);
    return response;
}

}  // namespace brevan
