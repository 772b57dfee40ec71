#pragma once
// The text operations behind the string and number functions, on UTF-8 byte texts (see
// support/Utf8.h for how bytes that are not characters are counted and kept). Positions and
// lengths count characters from 1. Searches ignore letter case by Unicode simple case folding,
// as the interpreter's text comparisons do. None of them fails on any input; the conversions the
// game format leaves open are listed in docs/conversions.md.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::TextOps {

int64_t Len(std::string_view s);
// Code of the first character; a byte that is not a character gives its byte value; "" gives 0.
int64_t Asc(std::string_view s);
// The character with that code, UTF-8 encoded; "" for a code that is no character.
std::string Chr(int64_t code);
// Characters from position start (from 1) to the end, or length characters. A start below 1
// counts from the first character; a length below 1 gives "".
std::string Mid(std::string_view s, int64_t start, std::optional<int64_t> length);
// Position (from 1) of the first occurrence of find at or after position start; 0 when absent,
// when find is empty or when start lies beyond the text. A start below 1 searches from 1.
int64_t InStr(int64_t start, std::string_view source, std::string_view find);
// Field n (from 1) of the text split at every occurrence of the separator; "" when there is no
// such field. An empty separator leaves the whole text as the one field.
std::string NthField(std::string_view s, std::string_view separator, int64_t n);
// Number of fields: 0 for an empty text, else occurrences of the separator + 1 (1 when the
// separator is empty).
int64_t CountFields(std::string_view s, std::string_view separator);
// The first (or every) occurrence of find replaced, left to right, without overlaps; an empty
// find changes nothing.
std::string Replace(std::string_view s, std::string_view find, std::string_view replacement,
                    bool all);

std::string Lowercase(std::string_view s);
std::string Uppercase(std::string_view s);
// The first letter of each word in title case, the others in lower case.
std::string Titlecase(std::string_view s);
// Without leading and/or trailing white space (Unicode White_Space).
std::string Trim(std::string_view s, bool leading, bool trailing);

// The number written at the start of the text: after blanks, a decimal number with optional
// sign, fraction and exponent, or &h, &o, &b followed by hexadecimal, octal or binary digits;
// 0 when there is none.
double Val(std::string_view s);

}  // namespace qm::TextOps
