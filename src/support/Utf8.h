#pragma once
// Characters of UTF-8 byte texts. Texts stay byte strings: a byte that does not begin a valid
// sequence (a stray continuation byte, an overlong form, a surrogate, a cut-off sequence) counts
// as one character of its own and is written back unchanged, so no function that works on
// characters ever alters or drops bytes it does not understand.
#include <cstddef>
#include <string>
#include <string_view>

namespace qm::utf8 {

// Above every code point. A byte b that is not a character decodes as kInvalid + b.
inline constexpr char32_t kInvalid = 0x110000;

inline bool isCodePoint(char32_t c) {
  return c < 0xD800 || (c > 0xDFFF && c < kInvalid);
}

// Decodes the character at s[i] and advances i past it (i < s.size()).
char32_t decode(std::string_view s, std::size_t& i);
// Appends c as UTF-8; kInvalid + b appends the byte b.
void append(std::string& out, char32_t c);
// Number of characters.
std::size_t length(std::string_view s);
// Byte offset of character n (0-based); s.size() when the text has n characters or fewer.
std::size_t offsetOf(std::string_view s, std::size_t n);

}  // namespace qm::utf8
