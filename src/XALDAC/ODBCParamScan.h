// Scans of SQL text: the marker scan that turns SQL written with named
// parameters (:NAME) and positional markers (?) into the text the driver
// receives, where every parameter is a "?"; and the words of a statement.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brevan {

// What "::" outside a literal means to the product: a literal colon (sent as
// one ":"), or a cast (PostgreSQL's "x::int", sent unchanged).
enum class TDoubleColon { LiteralColon, Cast };

// Scans sql and returns the text with each ":NAME" replaced by "?".
// When names is given, one entry per parameter is appended in order of
// appearance: the name of a ":NAME" marker, or "PARAM<n>" for a "?" (n counts
// the entries appended before it in this scan). When positions is given, the
// offset of each parameter's "?" in the returned text is appended likewise.
//
// Rules: quote characters (' " `) open a literal that the same character
// closes; markers inside literals are text. "::" outside a literal is what
// doubleColon says. A name ends at tab, line feed, carriage return, blank,
// ")", "*", "+", ",", "-", "/", ":" or ";" met outside a literal (so
// ":DATAINI::date" is the parameter and a cast); quotes inside a name group
// delimiters into it, and a name that starts with a quote loses that quote
// and one trailing quote. The delimiter that ends a name is scanned next. A
// block comment (slash-star ... star-slash) is copied unexamined, its closing
// slash then scanned as an ordinary character; so is a line comment ("--" to
// the end of the line). A colon that no name follows stays a colon.
// The word at pos (letters, digits, "_"), upper-cased, after the blanks and
// comments ("--" lines, slash-star blocks) before it; pos moves past the word
// and the blanks and comments after it. "" when no word is there.
std::string NextSQLWord(std::string_view sql, size_t& pos);

std::string TranslateParamMarkers(std::string_view sql, std::vector<std::string>* names,
                                  std::vector<size_t>* positions = nullptr,
                                  TDoubleColon doubleColon = TDoubleColon::LiteralColon);

}  // namespace brevan
