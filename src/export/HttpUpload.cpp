/*
 * Sends a source of text lines to a server in POST requests of up to kChunkLines lines each, every
 * line ended by CRLF, with a Content-Range-Lines header giving the chunk's line range and the
 * total. When encryption is set, each chunk gets a fresh salt. The body is transformed with a key
 * that is the SHA-512 of salt and password, and the salt travels as hex in the URL. Failed posts
 * are retried on 5xx, 429 or transient transport errors, after waits that go through the hooks.
 */
#include "export/HttpUpload.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/RunLog.h"
#include "export/HttpClient.h"
#include "export/URC4.h"
#include "rtl/Format.h"
#include "rtl/StopSignals.h"

namespace brevan {

namespace {

constexpr int kChunkLines = 1000;
constexpr int kKeystreamDrop = 3072;
// Three retries make four attempts in all: a chunk that keeps failing waits 1, 2 and 4 s, then
// raises on the fourth failure.
constexpr int kRetryWaits[] = {1, 2, 4};
// This caps only the connect timeout. A Timeout of 10 gives 10 for both, while one of 120 gives 30
// to connect and 120 for the transfer.
constexpr long kConnectTimeout = 30;

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Other statuses outside 2xx, such as 404 or a redirect, fail the chunk at once.
bool Retryable(long status) {
    return status >= 500 || status == 429;
}

std::string RangeText(std::int64_t start, std::int64_t end, std::int64_t total) {
    return std::to_string(start) + "-" + std::to_string(end) + "/" + std::to_string(total);
}

}  // namespace

THttpUploadHooks DefaultUploadHooks() {
    return {[](int seconds) {
                // Waits in short steps, so that a stop of the run is not kept waiting.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
                while (std::chrono::steady_clock::now() < until) {
                    ThrowIfStopRequested();
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            },
            [](std::string_view message) { WriteLog(message); }};
}

TSalt DrawSalt() {
    TSalt salt{};
    size_t filled = 0;
    std::array<std::uint8_t, 64> random{};
    // RAND_bytes returns 1 on success, and 64 bytes are drawn per round until enough have been
    // accepted.
    while (filled < salt.size()) {
        if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1)
            throw Exception("HTTP upload: no random bytes for the salt");
        // Rejecting 0 and 255 keeps the accepted bytes uniform over 1..254.
        for (std::uint8_t byte : random)
            if (byte != 0 && byte != 255 && filled < salt.size())
                salt[filled++] = byte;
    }
    return salt;
}

std::string SaltText(const TSalt& salt) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(salt.size() * 2);
    for (std::uint8_t byte : salt) {
        // The digits are upper-case hex, two per byte, so 31 gives "1F".
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 15]);
    }
    return text;
}

TSHA512Digest UploadKey(const TSalt& salt, std::string_view password) {
    TSHA512 sha;
    // The salt's bytes go in before the password's, so the same password gives a different key for
    // every salt.
    sha.Update(std::span<const std::uint8_t>(salt));
    sha.Update(password);
    return sha.Final();
}

void EncryptBody(std::string& body, const TSalt& salt, std::string_view password) {
    const TSHA512Digest key = UploadKey(salt, password);
    // The body is passed as a writable span over its own bytes, so it keeps its length.
    TRC4().EncryptString(key, std::span(reinterpret_cast<std::uint8_t*>(body.data()), body.size()), kKeystreamDrop);
}

std::string EncodeQueryText(std::string_view text, bool keepQueryStructure) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        // With keepQueryStructure, '&' and '=' stay, so a whole query keeps its pairs. "a b=c"
        // becomes "a%20b=c", and without the flag "a%20b%3Dc".
        if (Unreserved(c) || (keepQueryStructure && (c == '&' || c == '='))) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(kDigits[c >> 4]);
            encoded.push_back(kDigits[c & 15]);
        }
    }
    return encoded;
}

std::string UploadURL(const THttpSettings& settings, std::string_view key, std::string_view saltText) {
    std::string url = settings.Server;
    // When the server URL already has a query, the parameters follow a '&'.
    url += settings.Server.find('?') == std::string::npos ? "?" : "&";
    const std::string keyPart = "key=" + EncodeQueryText(key);
    // Method 0 sends shakey before key and ignores Query; other methods send key, then Query, then
    // shakey.
    if (settings.Method == 0) {
        if (!saltText.empty())
            url += "shakey=" + EncodeQueryText(saltText) + "&";
        url += keyPart;
        return url;
    }
    url += keyPart;
    if (!settings.Query.empty())
        url += "&" + EncodeQueryText(settings.Query, true);
    if (!saltText.empty())
        url += "&shakey=" + EncodeQueryText(saltText);
    return url;
}

THttpUpload::THttpUpload(THttpSettings settings, THttpUploadHooks hooks)
    : FSettings(std::move(settings)), FHooks(std::move(hooks)) {}

THttpUpload::~THttpUpload() = default;

void THttpUpload::UploadLines(TLineSource& lines, const std::string& key) {
    const std::int64_t total = lines.Count();
    // When the source has no lines, nothing is sent and no client is made.
    if (total == 0)
        return;
    FClient = std::make_unique<THttpClient>();
    FClient->SetTimeouts(std::min(FSettings.Timeout, kConnectTimeout), FSettings.Timeout);
    FClient->SetContentType("application/x-www-form-urlencoded");
    // This is a placeholder until PostLines sets each chunk's range.
    FClient->SetHeader("Content-Range-Lines", "0-0/0");
    if (FSettings.Method == 0)
        FClient->SetBasicAuthentication(FSettings.Username, FSettings.Password);
    std::string chunk;
    std::string line;
    int chunkLines = 0;
    while (lines.Next(line)) {
        chunk += line;
        chunk += "\r\n";
        // Line ranges are 1-based and inclusive and continue from FEnd. With FEnd at 0, 2500 lines
        // post 1-1000/2500, 1001-2000/2500 and 2001-2500/2500.
        if (++chunkLines == kChunkLines) {
            PostLines(std::move(chunk), key, total, FEnd + 1, FEnd + kChunkLines);
            FEnd += kChunkLines;
            chunk.clear();
            chunkLines = 0;
        }
    }
    if (chunkLines > 0) {
        PostLines(std::move(chunk), key, total, FEnd + 1, FEnd + chunkLines);
        FEnd += chunkLines;
    }
    FClient.reset();
}

void THttpUpload::PostLines(std::string chunkText, const std::string& key, std::int64_t total, std::int64_t start,
                            std::int64_t end) {
    if (chunkText.empty())
        return;
    std::string saltText;
    // A new salt is drawn per chunk, so no two chunks share a key.
    if (FSettings.HasEncryption) {
        const TSalt salt = DrawSalt();
        saltText = SaltText(salt);
        EncryptBody(chunkText, salt, FSettings.EncryptionPassword);
    }
    const std::string url = UploadURL(FSettings, key, saltText);
    const std::string range = RangeText(start, end, total);
    FClient->SetHeader("Content-Range-Lines", range);
    const std::string where = " (key \"" + key + "\", lines " + range + ")";
    for (int attempt = 0;; ++attempt) {
        std::string failure;
        bool retryable = true;
        try {
            const THttpResponse response = FClient->Post(url, chunkText);
            if (response.Status >= 200 && response.Status < 300)
                return;
            failure = "HTTP " + response.StatusText();
            retryable = Retryable(response.Status);
        } catch (const EHttpTransportError& error) {
            failure = error.what();
            retryable = error.Transient();
        }
        // attempt equals the number of waits only once the last retry has failed.
        if (!retryable || attempt == static_cast<int>(std::size(kRetryWaits)))
            throw Exception("HTTP upload failed: " + failure + where);
        const int wait = kRetryWaits[attempt];
        FHooks.Log("HTTP upload: " + failure + where + "; retry " + std::to_string(attempt + 1) + " of " +
                   std::to_string(std::size(kRetryWaits)) + " in " + std::to_string(wait) + " s");
        FHooks.Wait(wait);
    }
}

}  // namespace brevan
