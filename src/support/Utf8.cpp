/*
 * Decodes and encodes UTF-8 over byte strings, and a byte that begins no valid sequence travels as
 * kInvalid plus that byte. decode reads one character and moves the index past it, and append
 * writes it back. A decode followed by an append of each result therefore gives back the input
 * bytes. length and offsetOf step through the text with decode, and they step over ASCII bytes
 * directly.
 */
#include "support/Utf8.h"

#include <cstdint>

namespace qm::utf8 {

char32_t decode(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int len = 0;
  char32_t cp = 0;
  // A lead byte from 0xC2 rules out two-byte overlong forms, since C0 and C1 could only carry
  // values below 0x80.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  }
  // Continuation bytes, C0, C1 and F5 up, or a sequence cut off by the end of s, count as a single
  // invalid byte, and the next byte is tried afresh.
  if (len == 0 || i + len > s.size()) {
    ++i;
    return kInvalid + c;
  }
  for (int k = 1; k < len; ++k) {
    const unsigned char t = byte(i + k);
    if ((t & 0xC0) != 0x80) {
      ++i;
      return kInvalid + c;
    }
    // For E2 82 AC, cp goes 0x02, then 0x82, then 0x20AC.
    cp = (cp << 6) | (t & 0x3F);
  }
  // Overlong forms and surrogates are not characters.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kInvalid + c;
  }
  i += len;
  return cp;
}

void append(std::string& out, char32_t c) {
  if (c >= kInvalid) {
    // Writes the raw byte b back unchanged.
    out.push_back(static_cast<char>(static_cast<unsigned char>(c - kInvalid)));
  } else if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::size_t length(std::string_view s) {
  std::size_t n = 0;
  // n grows once per pass, and each pass consumes exactly one character.
  for (std::size_t i = 0; i < s.size(); ++n) {
    if (static_cast<unsigned char>(s[i]) < 0x80)
      ++i;
    else
      decode(s, i);
  }
  return n;
}

std::size_t offsetOf(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  // Stops after n characters or at the end, so a short text gives s.size().
  for (; n > 0 && i < s.size(); --n) {
    if (static_cast<unsigned char>(s[i]) < 0x80)
      ++i;
    else
      decode(s, i);
  }
  return i;
}

}  // namespace qm::utf8
