/*
 * Compares UTF-8 texts without regard to case, folding ASCII letters byte by byte and other
 * characters by decoded code point, without allocating.
 */
#include "script/TextCompare.h"

#include <QChar>
#include <cstdint>
#include <cstring>

#include "support/Utf8.h"

namespace qm {

namespace {

inline unsigned char asciiLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// Decoded values at or above utf8::kInvalid skip case folding and compare as themselves.
inline char32_t fold(char32_t cp) {
  return cp >= utf8::kInvalid ? cp : QChar::toCaseFolded(cp);
}

}  // namespace

bool textEqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Identical bytes match at once, skipping all decoding.
  if (a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0) return true;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    if ((ca | cb) < 0x80) {
      if (asciiLower(ca) != asciiLower(cb)) return false;
      ++i;
      ++j;
      continue;
    }
    if (fold(utf8::decode(a, i)) != fold(utf8::decode(b, j))) return false;
  }
  // Both texts must run out together, so "ab" against "a" gives false.
  return i == a.size() && j == b.size();
}

}  // namespace qm
