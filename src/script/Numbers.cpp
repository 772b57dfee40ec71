/*
 * Reads the number written at the start of a text. It skips spaces and tabs, scans a sign, digits,
 * an optional fraction and an optional exponent, and hands exactly that span to std::from_chars.
 */
#include "script/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

namespace qm {

double leadingNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  std::size_t start = i;
  // start moves past '+' so from_chars never sees it, but stays on '-' so the sign is parsed.
  if (i < s.size() && s[i] == '+')
    start = ++i;  // from_chars takes '-' only
  else if (i < s.size() && s[i] == '-')
    ++i;
  const auto digit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  bool any = false;
  while (digit(i)) ++i, any = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (digit(i)) ++i, any = true;
  }
  // Without a digit, as in "-", "." or "e5", the result is 0.
  if (!any) return 0;
  // The exponent counts only when digits follow it, so "2e" and "2e+" both read as 2.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    if (digit(k)) {
      while (digit(k)) ++k;
      i = k;
    }
  }
  double x = 0;
  const auto [end, ec] = std::from_chars(s.data() + start, s.data() + i, x);
  (void)end;
  // Out of range: from_chars leaves x alone; give the zero or infinity the text stands for.
  if (ec == std::errc::result_out_of_range) {
    const std::string_view t = s.substr(start, i - start);
    const std::size_t e = t.find_first_of("eE");
    // "1e-999" gives 0, and "-1e999" gives minus infinity.
    if (e != std::string_view::npos && e + 1 < t.size() && t[e + 1] == '-') return 0;
    return t.front() == '-' ? -HUGE_VAL : HUGE_VAL;
  }
  return x;
}

}  // namespace qm
