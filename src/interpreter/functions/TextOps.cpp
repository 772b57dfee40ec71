/*
 * Implements the text operations on UTF-8 byte strings, decoding one character at a time with
 * utf8::decode. Values at or above kInvalid stand for bytes that are not characters; they bypass
 * every QChar call and are written back unchanged. Searches case-fold both the text and the needle
 * into u32strings. Folded keeps each character's byte offset, so a match found by character index
 * maps back to a byte slice of the original text. Finder builds one Boyer-Moore-Horspool searcher
 * per needle and reuses it for every search in InStr, NthField, CountFields and Replace. Case
 * changes go through mapCharacters, which re-encodes each mapped character.
 */
#include "interpreter/functions/TextOps.h"

#include <QChar>
#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "script/Numbers.h"
#include "support/Utf8.h"

namespace qm::TextOps {

namespace {

using utf8::kInvalid;

char32_t fold(char32_t c) {
  // Values at or above kInvalid are returned as they are and never reach QChar.
  return c >= kInvalid ? c : QChar::toCaseFolded(c);
}

// A text as case-folded characters with the byte offset of each (plus the end), so that a match
// found among the characters maps back to the bytes it covers.
struct Folded {
  std::u32string chars;
  std::vector<std::size_t> offsets;

  // offsets ends up one longer than chars, e.g. "é!" with a two-byte é gives chars of size 2 and
  // offsets {0,2,3}, so offsets[chars.size()] is the end of the text.
  explicit Folded(std::string_view s) {
    chars.reserve(s.size());
    offsets.reserve(s.size() + 1);
    for (std::size_t i = 0; i < s.size();) {
      offsets.push_back(i);
      chars.push_back(fold(utf8::decode(s, i)));
    }
    offsets.push_back(s.size());
  }
};

// Finds a folded needle in a folded text from character position `from`, with a searcher built
// once per needle so that repeated searches (ReplaceAll, fields) stay linear on long texts.
class Finder {
 public:
  // searcher_ holds iterators into needle_, so needle_ must be declared, and thus built, before
  // it.
  explicit Finder(const std::u32string& needle)
      : needle_(needle), searcher_(needle_.begin(), needle_.end()) {}
  // Character index of the next occurrence at or after from, or npos.
  std::size_t find(const std::u32string& hay, std::size_t from) const {
    // The length test is written as a subtraction after checking from <= size, so it cannot wrap.
    if (needle_.empty() || from > hay.size() || hay.size() - from < needle_.size())
      return std::u32string::npos;
    const auto begin = hay.begin() + static_cast<std::ptrdiff_t>(from);
    const auto hit = std::search(begin, hay.end(), searcher_);
    return hit == hay.end() ? std::u32string::npos : std::size_t(hit - hay.begin());
  }
  std::size_t size() const { return needle_.size(); }

 private:
  std::u32string needle_;
  std::boyer_moore_horspool_searcher<std::u32string::const_iterator> searcher_;
};

// The same folding as Folded, without offsets, for needles whose bytes are never sliced.
std::u32string folded(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out.push_back(fold(utf8::decode(s, i)));
  return out;
}

template <typename F>
std::string mapCharacters(std::string_view s, F f) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = utf8::decode(s, i);
    // f is only called for real characters, so its state is not touched by bytes that are not
    // characters.
    utf8::append(out, c >= kInvalid ? c : f(c));
  }
  return out;
}

bool isSpace(char32_t c) {
  return c < kInvalid && QChar::isSpace(c);
}

// Letters, digits, marks and apostrophes continue a word ("don't" is one word).
bool continuesWord(char32_t c) {
  return c < kInvalid &&
         (QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'\'' || c == U'\u2019');
}

// Whole number in base 2, 8 or 16 from s[i]; 0 without digits.
double radixNumber(std::string_view s, std::size_t i, int base) {
  double x = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int d = -1;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    if (d < 0 || d >= base) break;
    x = x * base + d;
  }
  return x;
}

}  // namespace

int64_t Len(std::string_view s) {
  return static_cast<int64_t>(utf8::length(s));
}

int64_t Asc(std::string_view s) {
  if (s.empty()) return 0;
  std::size_t i = 0;
  const char32_t c = utf8::decode(s, i);
  // A value at or above kInvalid gives c - kInvalid.
  return c >= kInvalid ? int64_t(c - kInvalid) : int64_t(c);
}

std::string Chr(int64_t code) {
  std::string out;
  // Negative codes, codes at or above kInvalid and values utf8::isCodePoint rejects all leave out
  // empty.
  if (code >= 0 && code < int64_t(kInvalid) && utf8::isCodePoint(char32_t(code)))
    utf8::append(out, char32_t(code));
  return out;
}

std::string Mid(std::string_view s, int64_t start, std::optional<int64_t> length) {
  if (length && *length < 1) return {};
  // The 1-based start becomes a 0-based character index, then a byte offset, e.g.
  // Mid("abcdef",3,2): from is 2, rest is "cdef", and 2 characters of rest give "cd".
  const std::size_t from = utf8::offsetOf(s, start < 1 ? 0 : std::size_t(start - 1));
  const std::string_view rest = s.substr(from);
  if (!length) return std::string(rest);
  return std::string(rest.substr(0, utf8::offsetOf(rest, std::size_t(*length))));
}

int64_t InStr(int64_t start, std::string_view source, std::string_view find) {
  if (find.empty()) return 0;
  const Folded hay(source);
  const std::size_t from = start < 1 ? 0 : std::size_t(start - 1);
  // A start past the last character gives 0 without searching.
  if (from >= hay.chars.size()) return 0;
  // Positions come from the folded characters, so InStr(1,"Hello","LL") finds index 2 and returns
  // 3.
  const std::size_t at = Finder(folded(find)).find(hay.chars, from);
  return at == std::u32string::npos ? 0 : int64_t(at) + 1;
}

std::string NthField(std::string_view s, std::string_view separator, int64_t n) {
  if (n < 1) return {};
  if (separator.empty()) return n == 1 ? std::string(s) : std::string();
  const Folded hay(s);
  const Finder finder(folded(separator));
  std::size_t fieldStart = 0;
  // Each pass finds the end of field k. For NthField("a,b,c", ",", 2), field 1 ends at 1 and field
  // 2 starts at 2 and ends at 3, which gives "b".
  for (int64_t k = 1;; ++k) {
    const std::size_t at = finder.find(hay.chars, fieldStart);
    const std::size_t end = at == std::u32string::npos ? hay.chars.size() : at;
    if (k == n) {
      const std::size_t b = hay.offsets[fieldStart];
      return std::string(s.substr(b, hay.offsets[end] - b));
    }
    // No separator is left and field k was not n, so n is beyond the last field.
    if (at == std::u32string::npos) return {};
    fieldStart = at + finder.size();
  }
}

int64_t CountFields(std::string_view s, std::string_view separator) {
  if (s.empty()) return 0;
  if (separator.empty()) return 1;
  const Folded hay(s);
  const Finder finder(folded(separator));
  int64_t count = 1;
  // Each search resumes after the previous match, so matches never overlap; "a,,b" with "," counts
  // 3.
  for (std::size_t at = finder.find(hay.chars, 0); at != std::u32string::npos;
       at = finder.find(hay.chars, at + finder.size()))
    ++count;
  return count;
}

std::string Replace(std::string_view s, std::string_view find, std::string_view replacement,
                    bool all) {
  if (find.empty() || s.empty()) return std::string(s);
  const Folded hay(s);
  const Finder finder(folded(find));
  std::string out;
  // copied is a character index, and offsets converts it to bytes for each slice.
  std::size_t copied = 0;  // characters of s already in out
  for (std::size_t at = finder.find(hay.chars, 0); at != std::u32string::npos;
       at = finder.find(hay.chars, copied)) {
    // Unmatched text is copied from the original bytes, so only the replaced parts lose their
    // case. Replace("aXbx","x","-",true) gives "a-b-".
    out.append(s.substr(hay.offsets[copied], hay.offsets[at] - hay.offsets[copied]));
    out.append(replacement);
    copied = at + finder.size();
    // With all false the loop stops after the first replacement; the tail is still appended below.
    if (!all) break;
  }
  out.append(s.substr(hay.offsets[copied]));
  return out;
}

std::string Lowercase(std::string_view s) {
  return mapCharacters(s, [](char32_t c) { return QChar::toLower(c); });
}

std::string Uppercase(std::string_view s) {
  return mapCharacters(s, [](char32_t c) { return QChar::toUpper(c); });
}

std::string Titlecase(std::string_view s) {
  bool inWord = false;
  return mapCharacters(s, [&](char32_t c) {
    // inWord comes from the original character, so in "don't STOP" the apostrophe keeps 't'
    // lowercase and the result is "Don't Stop".
    const char32_t mapped = inWord ? QChar::toLower(c) : QChar::toTitleCase(c);
    inWord = continuesWord(c);
    return mapped;
  });
}

std::string Trim(std::string_view s, bool leading, bool trailing) {
  std::size_t begin = 0;
  std::size_t end = s.size();
  if (leading) {
    while (begin < s.size()) {
      std::size_t next = begin;
      if (!isSpace(utf8::decode(s, next))) break;
      begin = next;
    }
  }
  if (trailing) {
    // Walk forward once, remembering where the last non-space character ends.
    std::size_t lastEnd = begin;
    // A text of only white space leaves lastEnd at begin, so the result is "" whether or not
    // leading space was removed.
    for (std::size_t i = begin; i < s.size();) {
      const char32_t c = utf8::decode(s, i);
      if (!isSpace(c)) lastEnd = i;
    }
    end = lastEnd;
  }
  return std::string(s.substr(begin, end - begin));
}

double Val(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  // "&" must have a letter after it; "&hFF" gives 255, while "&h" alone reaches radixNumber past
  // the end and gives 0.
  if (i + 1 < s.size() && s[i] == '&') {
    switch (s[i + 1]) {
      case 'h':
      case 'H': return radixNumber(s, i + 2, 16);
      case 'o':
      case 'O': return radixNumber(s, i + 2, 8);
      case 'b':
      case 'B': return radixNumber(s, i + 2, 2);
      default: break;
    }
  }
  // leadingNumber gets the whole text, not the part after the skipped blanks.
  return leadingNumber(s);
}

}  // namespace qm::TextOps
