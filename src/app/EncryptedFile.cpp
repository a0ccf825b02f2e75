/*
 * Converts script files between plain bytes and the marked, exclusive-ored zlib form. Encoding
 * compresses with compress2 and masks every stream byte after the first with that first byte.
 * Decoding unmasks the bytes and inflates them through Inflater, which caps the output size. The
 * file-level functions read bytes, test the header, and write results with WriteFileAtomic,
 * logging any notice it returns. Script loading picks the decoded or the plain text path by that
 * same header test.
 */
#include "app/EncryptedFile.h"

#include "app/RunLog.h"
#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/StrUtils.h"

#include <zlib.h>

namespace brevan {

namespace {

std::string Compress(const std::string& plain) {
    // compressBound is the largest stream compress2 can make; size comes back as the actual
    // length.
    uLongf size = compressBound(plain.size());
    std::string out(size, '\0');
    int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(plain.data()), plain.size(), Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK) throw Exception(std::string("Compression error: ") + zError(rc));
    out.resize(size);
    return out;
}

std::string SizeText(size_t bytes) {
    constexpr size_t MiB = size_t{1} << 20;
    // For example, 268435456 bytes gives "256 MiB" and 1000 gives "1000 bytes".
    return bytes % MiB == 0 ? std::to_string(bytes / MiB) + " MiB" : std::to_string(bytes) + " bytes";
}

// RAII over an inflate stream.
class Inflater {
public:
    Inflater() {
        if (inflateInit(&stream_) != Z_OK) throw Exception("Decompression error: cannot start zlib");
    }
    ~Inflater() { inflateEnd(&stream_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Inflates in 64 KiB chunks until the end of the stream.
    std::string Run(const std::string& compressed, size_t maxPlainSize) {
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
        stream_.avail_in = static_cast<uInt>(compressed.size());
        std::string out;
        char buffer[65536];
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            stream_.next_out = reinterpret_cast<Bytef*>(buffer);
            stream_.avail_out = sizeof buffer;
            rc = inflate(&stream_, Z_NO_FLUSH);
            // No input is left and no progress is possible, so the stream ended before its end
            // marker.
            if (rc == Z_BUF_ERROR && stream_.avail_in == 0) rc = Z_DATA_ERROR;  // stream cut short
            if (rc != Z_OK && rc != Z_STREAM_END) {
                std::string reason = stream_.msg ? stream_.msg : (rc == Z_DATA_ERROR ? "unexpected end of data" : zError(rc));
                throw Exception("Decompression error: " + reason);
            }
            size_t produced = sizeof buffer - stream_.avail_out;
            // The check subtracts from the cap so that no sum can overflow; out.size() never
            // exceeds maxPlainSize here.
            if (produced > maxPlainSize - out.size()) {
                throw Exception("File too large: it decodes to more than " + SizeText(maxPlainSize));
            }
            out.append(buffer, produced);
        }
        // Bytes left after Z_STREAM_END mean the data is more than one stream.
        if (stream_.avail_in != 0) throw Exception("Decompression error: data after the end of the stream");
        return out;
    }

private:
    z_stream stream_{};
};

}  // namespace

bool HasEncryptedHeader(std::string_view bytes) {
    if (bytes.size() < 3 || static_cast<unsigned char>(bytes[0]) != EncryptedFileMarker) return false;
    auto cmf = static_cast<unsigned char>(bytes[1]);
    // Byte 1 is k itself, the stream's first byte, so it is the zlib CMF. Byte 2 was masked with
    // k, and the exclusive-or recovers FLG.
    auto flg = static_cast<unsigned char>(static_cast<unsigned char>(bytes[2]) ^ cmf);
    bool deflate = (cmf & 0x0F) == Z_DEFLATED && (cmf >> 4) <= 7;
    bool noDictionary = (flg & 0x20) == 0;
    // The RFC 1950 check: CMF*256+FLG must be a multiple of 31.
    return deflate && noDictionary && (cmf * 256 + flg) % 31 == 0;
}

std::string EncodeBytes(const std::string& plain) {
    std::string stream = Compress(plain);
    // k is written unmasked after the marker, so decoding can read it back.
    auto k = static_cast<unsigned char>(stream[0]);
    std::string out;
    out.reserve(stream.size() + 1);
    out += static_cast<char>(EncryptedFileMarker);
    out += static_cast<char>(k);
    // Byte 0 is skipped because it is k and is already written.
    for (size_t i = 1; i < stream.size(); ++i) out += static_cast<char>(static_cast<unsigned char>(stream[i]) ^ k);
    return out;
}

std::string DecodeBytes(const std::string& encrypted, size_t maxPlainSize) {
    if (encrypted.size() < 2) throw Exception("Decompression error: unexpected end of data");
    // The marker at encrypted[0] is not checked here.
    auto k = static_cast<unsigned char>(encrypted[1]);
    std::string stream;
    stream.reserve(encrypted.size() - 1);
    // The stream's first byte is k itself; the remaining bytes are unmasked by exclusive-or.
    stream += static_cast<char>(k);
    for (size_t i = 2; i < encrypted.size(); ++i) stream += static_cast<char>(static_cast<unsigned char>(encrypted[i]) ^ k);
    return Inflater().Run(stream, maxPlainSize);
}

namespace {

void LogOwnerNotice(const std::string& notice) {
    if (!notice.empty())
        WriteLog("Warning: " + notice);
}

}  // namespace

void EncodeFile(const std::string& source, const std::string& destination) {
    std::string plain = ReadFileBytes(source);
    // An already encrypted source is left alone and the destination is not touched.
    if (HasEncryptedHeader(plain)) return;
    LogOwnerNotice(WriteFileAtomic(destination, EncodeBytes(plain)));
}

namespace {

// DecodeToStream on bytes already read.
bool DecodeBytesOf(const std::string& bytes, const std::string& file, std::string& output) {
    // When the bytes are not in encrypted form, output keeps its old value.
    if (!HasEncryptedHeader(bytes)) return false;
    try {
        output = DecodeBytes(bytes);
    } catch (const Exception& error) {
        // The file name is appended so that the message says which script failed.
        throw Exception(std::string(error.what()) + " (encrypted file \"" + file + "\")");
    }
    return true;
}

}  // namespace

bool DecodeToStream(const std::string& file, std::string& output) {
    return DecodeBytesOf(ReadFileBytes(file), file, output);
}

void DecodeFileInPlace(const std::string& file) {
    std::string plain;
    if (DecodeToStream(file, plain)) LogOwnerNotice(WriteFileAtomic(file, plain));
}

std::string LoadScriptText(const std::string& file) { return ScriptTextOfBytes(ReadFileBytes(file), file); }

std::string ScriptTextOfBytes(const std::string& bytes, const std::string& file) {
    std::string decoded;
    // Decoded text skips CrLfLines; only a plain file has its line ends rewritten.
    if (DecodeBytesOf(bytes, file, decoded)) return DecodeTextBytes(decoded);
    return CrLfLines(DecodeTextBytes(bytes));
}

}  // namespace brevan
