// Text helpers over UTF-8 std::string: trimming, letter case, case-insensitive
// comparison and search, code-point lengths and cuts, and the conversions from
// the other encodings that files may arrive in.
//
// Letter case covers ASCII and the Latin-1 letters (à..þ <-> À..Þ). Both cases
// of those letters take the same number of UTF-8 bytes, so changing case never
// changes a text's length and byte offsets found in an upper-cased copy are
// valid in the original.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brevan {

// Blanks and control characters: every byte up to and including ' '.
inline bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trim(std::string_view s);
// Trim without a copy: the part of s between its leading and trailing blanks.
std::string_view TrimView(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// True when the text is empty or holds only blanks and control characters.
bool IsBlank(std::string_view s);

// ASCII letters only.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// ASCII and Latin-1 letters.
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

// Case-insensitive comparison (ASCII and Latin-1 letters): <0, 0 or >0.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Orders names without regard to ASCII letter case (for maps keyed by names).
struct TTextLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};
// Byte offset of the first case-insensitive occurrence of needle at or after
// from, or std::string::npos.
size_t PosText(std::string_view needle, std::string_view haystack, size_t from = 0);
bool ContainsText(std::string_view haystack, std::string_view needle);
bool StartsText(std::string_view prefix, std::string_view s);
bool EndsText(std::string_view suffix, std::string_view s);

// Replaces the first (or every) occurrence of from by to.
std::string StringReplace(std::string_view s, std::string_view from, std::string_view to,
                          bool replaceAll = true, bool ignoreCase = false);
// Every occurrence of from becomes to, left to right, in place; the two must
// be of one length and from of ASCII bytes (ignoreCase then folds ASCII
// letters: what StringReplace finds for such a pattern).
void ReplaceSameLength(std::string& text, std::string_view from, std::string_view to, bool ignoreCase = false);
// Splits at every separator; an empty text gives one empty part.
std::vector<std::string> SplitString(std::string_view s, char separator);
std::string JoinStrings(const std::vector<std::string>& parts, std::string_view separator);

// UTF-8 code points. A byte that does not start a valid sequence counts as
// one character of its own, so invalid text is never merged or skipped.
bool IsValidUtf8(std::string_view s);
// Bytes of the character at byte offset i: the valid sequence there, else 1.
size_t Utf8SequenceAt(std::string_view s, size_t i);
size_t Utf8Length(std::string_view s);
// Byte offset of the code point with the given 0-based index (s.size() past the end).
size_t Utf8Offset(std::string_view s, size_t charIndex);
// count code points from the 0-based code point index start.
std::string Utf8Copy(std::string_view s, size_t start, size_t count = std::string::npos);
// The largest offset <= maxBytes that does not split a UTF-8 sequence.
size_t Utf8SafeCut(std::string_view s, size_t maxBytes);
void AppendUtf8(std::string& out, char32_t codePoint);

// Conversions into UTF-8.
std::string Cp1252ToUtf8(std::string_view s);
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);
// Text of a file's bytes: a byte-order mark selects UTF-8 or UTF-16 (LE/BE)
// and is dropped; without one, valid UTF-8 is kept and anything else is
// taken as Windows-1252.
std::string DecodeTextBytes(std::string_view bytes);

// Splits at CR LF, CR or LF. A final line break does not start another line.
std::vector<std::string> SplitLines(std::string_view text);

// The lines of text (as SplitLines splits them), each ended by CR LF, in one
// string built in one piece: the lines are never held apart. A text already
// in that form is given back as it came, without a copy.
std::string CrLfLines(std::string text);

}  // namespace brevan
