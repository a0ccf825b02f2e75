// The encrypted file form of script files: 0x78, k, then bytes 1..n-1 of the
// zlib stream (RFC 1950, default level) of the plain file, each exclusive-ored
// with k, the stream's first byte. The form hides a script from casual
// reading; it is not protection (anyone can turn it back).
//
// A file is taken to be in this form by its whole header: 0x78, then a valid
// zlib header (deflate, a window of at most 32 KiB, no preset dictionary, the
// check bits right) once k is removed. A plain file that merely starts with
// "x" is plain.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brevan {

constexpr unsigned char EncryptedFileMarker = 0x78;
// The most plain bytes a decoded file may have: a small file that expands to
// more (a decompression bomb) fails with "File too large".
constexpr size_t MaxDecodedFileSize = size_t{256} << 20;

// The header test above, on a file's first bytes.
bool HasEncryptedHeader(std::string_view bytes);

// Writes the encrypted form of source to destination (replacing it whole).
// A source that is already in encrypted form is left alone and nothing is written.
void EncodeFile(const std::string& source, const std::string& destination);
// When file is in encrypted form, sets output to its plain bytes and returns
// true; otherwise returns false and leaves output untouched. A damaged stream,
// or bytes after its end, raise an Exception carrying the decompression error;
// more than MaxDecodedFileSize plain bytes raise "File too large". Either
// message ends naming the file.
bool DecodeToStream(const std::string& file, std::string& output);
// Replaces an encrypted file by its plain form; any other file is left unchanged.
void DecodeFileInPlace(const std::string& file);
// The UTF-8 text of a script file in either form. A plain file's lines each
// end in CR LF; its encoding follows the byte-order-mark rules of DecodeTextBytes.
std::string LoadScriptText(const std::string& file);
// The same from the bytes of a file already read; file names it in errors.
std::string ScriptTextOfBytes(const std::string& bytes, const std::string& file);

// The two halves on bytes in memory, for callers that already hold the file.
std::string EncodeBytes(const std::string& plain);
std::string DecodeBytes(const std::string& encrypted, size_t maxPlainSize = MaxDecodedFileSize);

}  // namespace brevan
