// The encrypted file form of script files: 0x78, k, then bytes 1..n-1 of the
// zlib stream (RFC 1950, default level) of the plain file, each exclusive-ored
// with k, the stream's first byte. A file whose first byte is 0x78 is taken to
// be in this form.
#pragma once

#include <string>

namespace brevan {

constexpr unsigned char EncryptedFileMarker = 0x78;

// Writes the encrypted form of source to destination (replacing it whole).
// A source that already starts with 0x78 is left alone and nothing is written.
void EncodeFile(const std::string& source, const std::string& destination);
// When file is in encrypted form, sets output to its plain bytes and returns
// true; otherwise returns false and leaves output untouched. A damaged stream
// raises an Exception carrying the decompression error.
bool DecodeToStream(const std::string& file, std::string& output);
// Replaces an encrypted file by its plain form; any other file is left unchanged.
void DecodeFileInPlace(const std::string& file);
// The UTF-8 text of a script file in either form. A plain file's lines each
// end in CR LF; its encoding follows the byte-order-mark rules of DecodeTextBytes.
std::string LoadScriptText(const std::string& file);

// The two halves on bytes in memory, for callers that already hold the file.
std::string EncodeBytes(const std::string& plain);
std::string DecodeBytes(const std::string& encrypted);

}  // namespace brevan
