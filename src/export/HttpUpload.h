// Sending an output's lines to an HTTP endpoint: chunks of at most 1000
// lines, one POST each, tagged with their line range in the header
// "Content-Range-Lines" and, on request, RC4-encrypted under the SHA-512 of
// a fresh random salt and the encryption password.
//
// A chunk that meets a connection failure, a timeout, a 5xx status or 429 is
// sent again, the same request, up to 3 times after waits of 1, 2 and 4
// seconds, each retry logged; any other failure (an error status, a bad URL,
// a certificate that does not verify) ends the upload at once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/RunSettings.h"
#include "export/SHA512.h"
#include "export/UploadLines.h"

namespace brevan {

class THttpClient;


// Where the upload waits and what it tells the run log; tests replace them.
struct THttpUploadHooks {
    std::function<void(int seconds)> Wait;
    std::function<void(std::string_view message)> Log;
};
THttpUploadHooks DefaultUploadHooks();

using TSalt = std::array<std::uint8_t, 128>;

// 128 bytes from a cryptographic source, each in 1..254.
TSalt DrawSalt();
// The salt's 256 upper-case hexadecimal digits.
std::string SaltText(const TSalt& salt);
// SHA-512 of the salt bytes followed by the password.
TSHA512Digest UploadKey(const TSalt& salt, std::string_view password);
// RC4 under UploadKey after dropping 3072 keystream bytes, in place.
void EncryptBody(std::string& body, const TSalt& salt, std::string_view password);
// Percent-encodes every byte outside the unreserved characters of a URL;
// with keepQueryStructure "&" and "=" stay as they are.
std::string EncodeQueryText(std::string_view text, bool keepQueryStructure = false);
// The URL of one request; saltText empty when not encrypting.
std::string UploadURL(const THttpSettings& settings, std::string_view key, std::string_view saltText);

// The upload of one writer: the line counter runs across its outputs.
class THttpUpload {
public:
    explicit THttpUpload(THttpSettings settings, THttpUploadHooks hooks = DefaultUploadHooks());
    ~THttpUpload();
    THttpUpload(const THttpUpload&) = delete;
    THttpUpload& operator=(const THttpUpload&) = delete;

    // Sends all lines of one output under key; nothing when there are none.
    void UploadLines(TLineSource& lines, const std::string& key);
    // The number of the last line sent.
    std::int64_t LastLine() const { return FEnd; }

private:
    void PostLines(std::string chunkText, const std::string& key, std::int64_t total, std::int64_t start,
                   std::int64_t end);

    THttpSettings FSettings;
    THttpUploadHooks FHooks;
    std::unique_ptr<THttpClient> FClient;
    std::int64_t FEnd = 0;
};

}  // namespace brevan
