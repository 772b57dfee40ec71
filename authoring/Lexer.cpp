/*
 * Turns a source file into tokens one logical line at a time. nextLine calls lexLine until a line
 * yields tokens, and pos_ carries the read position from one call to the next. lexLine reads
 * blanks, comments and punctuation itself and hands numbers, texts and # forms to lexNumber,
 * lexString and lexRaw, each of which leaves pos_ just after its token. Decoded text bytes are
 * appended to the shared arena, and the token refers to them by offset and length. rawBlock reads
 * the following lines as they are written, so it is called after nextLine has returned the line
 * that opens the block, while pos_ stands at the start of the next line.
 */
#include "authoring/Lexer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace qm::authoring {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isIdentStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isIdentChar(char c) { return isIdentStart(c) || isDigit(c); }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
// Expects a character that passed isHexDigit; any other character gives a meaningless value.
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// True when word stands at i, letter case ignored, and is not the start of a longer name: "REMARK"
// does not match "REM".
bool startsWithWord(std::string_view s, size_t i, std::string_view word) {
  if (i + word.size() > s.size()) return false;
  if (!equalsIgnoringCase(s.substr(i, word.size()), word)) return false;
  return i + word.size() == s.size() || !isIdentChar(s[i + word.size()]);
}

}  // namespace

Lexer::Lexer(Diagnostics& diagnostics, uint32_t file, std::string& arena)
    : diagnostics_(diagnostics), file_(file), arena_(arena),
      src_(diagnostics.file(file).text) {}

// The end of the source counts as a line end, so a last line without a newline still ends cleanly.
bool Lexer::atLineEnd(size_t i) const { return i >= src_.size() || isLineEnd(src_[i]); }

void Lexer::skipToLineEnd() {
  while (!atLineEnd(pos_)) ++pos_;
}

// Steps over "\r\n", a lone "\r" or a lone "\n"; at the end of the source it does nothing.
void Lexer::endOfLine() {
  if (pos_ < src_.size() && src_[pos_] == '\r') ++pos_;
  if (pos_ < src_.size() && src_[pos_] == '\n') ++pos_;
}

// Lines of only blanks or comments give no tokens, so the loop reads on until a line does. A line
// of only unknown characters also gives none and is skipped after its errors. Once the diagnostics
// report too many errors, pos_ jumps to the end, so this call and every later one return false.
bool Lexer::nextLine(std::vector<Token>& out) {
  out.clear();
  while (out.empty()) {
    if (pos_ >= src_.size()) return false;
    lexLine(out);
    if (diagnostics_.tooManyErrors()) {
      pos_ = src_.size();
      out.clear();
      return false;
    }
  }
  return true;
}

// lineEnd_ is recorded before the line break is stepped over, so messages about a missing token
// point at the end of this line and not at the start of the next.
void Lexer::lexLine(std::vector<Token>& out) {
  while (true) {
    while (pos_ < src_.size() && isBlank(src_[pos_])) ++pos_;
    if (atLineEnd(pos_)) {
      lineEnd_ = uint32_t(pos_);
      endOfLine();
      return;
    }
    const char c = src_[pos_];
    // A ' starts a comment anywhere on the line; skipping to the line end lets the next pass of
    // the loop record lineEnd_ and finish.
    if (c == '\'') {
      skipToLineEnd();
      continue;
    }
    Token t;
    t.offset = uint32_t(pos_);
    if (isIdentStart(c)) {
      size_t end = pos_ + 1;
      while (end < src_.size() && isIdentChar(src_[end])) ++end;
      // " _" at the end of a line (a comment may follow) joins the next line to this one.
      if (end == pos_ + 1 && c == '_') {
        // Only a lone _ counts here: "_x" is a name. When blanks and then the line end or a
        // comment follow, the rest of the line and its break are skipped and reading goes on in
        // the next line, so both lines yield one token list.
        size_t after = end;
        while (after < src_.size() && isBlank(src_[after])) ++after;
        if (atLineEnd(after) || src_[after] == '\'') {
          pos_ = after;
          skipToLineEnd();
          endOfLine();
          continue;
        }
      }
      // REM starts a comment where a statement would start.
      if (out.empty() && startsWithWord(src_, pos_, "REM")) {
        skipToLineEnd();
        continue;
      }
      // A "$" directly after a name belongs to it, so A$ is one token of length 2; a "$" anywhere
      // else reaches the unexpected-character case.
      if (end < src_.size() && src_[end] == '$') ++end;
      t.kind = Tok::Ident;
      t.length = uint32_t(end - pos_);
      pos_ = end;
      out.push_back(t);
      continue;
    }
    // A number starts with a digit, with "." and a digit (.5), or with &H and a hex digit; a lone
    // & is the concatenation operator.
    if (isDigit(c) || (c == '.' && pos_ + 1 < src_.size() && isDigit(src_[pos_ + 1])) ||
        (c == '&' && pos_ + 2 < src_.size() && (src_[pos_ + 1] == 'H' || src_[pos_ + 1] == 'h') &&
         isHexDigit(src_[pos_ + 2]))) {
      lexNumber(t);
      out.push_back(t);
      continue;
    }
    if (c == '"') {
      lexString(t);
      out.push_back(t);
      continue;
    }
    // # introduces a raw number, #inf or #nan, all read by lexRaw.
    if (c == '#') {
      lexRaw(t);
      out.push_back(t);
      continue;
    }
    ++pos_;
    t.length = 1;
    switch (c) {
      case '(': t.kind = Tok::LParen; break;
      case ')': t.kind = Tok::RParen; break;
      case ',': t.kind = Tok::Comma; break;
      case '=': t.kind = Tok::Equal; break;
      case '+': t.kind = Tok::Plus; break;
      case '-': t.kind = Tok::Minus; break;
      case '*': t.kind = Tok::Star; break;
      case '/': t.kind = Tok::Slash; break;
      case '\\': t.kind = Tok::Backslash; break;
      case '&': t.kind = Tok::Ampersand; break;
      // The second character is looked at after < has been consumed, so "<>" becomes one NotEqual
      // token of length 2.
      case '<':
        t.kind = Tok::Less;
        if (pos_ < src_.size() && src_[pos_] == '>') {
          t.kind = Tok::NotEqual;
          ++pos_;
        } else if (pos_ < src_.size() && src_[pos_] == '=') {
          t.kind = Tok::LessEqual;
          ++pos_;
        }
        break;
      case '>':
        t.kind = Tok::Greater;
        if (pos_ < src_.size() && src_[pos_] == '=') {
          t.kind = Tok::GreaterEqual;
          ++pos_;
        }
        break;
      default: {
        // One message for a run of characters the language does not use.
        const unsigned char u = static_cast<unsigned char>(c);
        // A byte of 0x80 or above starts a UTF-8 sequence; its continuation bytes (10xxxxxx) are
        // skipped, so one non-ASCII character gives one error and not several.
        if (u >= 0x80) {
          while (pos_ < src_.size() && (static_cast<unsigned char>(src_[pos_]) & 0xC0) == 0x80)
            ++pos_;
          diagnostics_.error(here(t.offset), "names are written in ASCII letters, digits and _");
        } else {
          // Control characters are shown as "?" so the message stays printable.
          diagnostics_.error(here(t.offset),
                             std::string("unexpected character '") +
                                 (u < 0x20 || u == 0x7F ? std::string("?") : std::string(1, c)) +
                                 "'");
        }
        // The continue skips the push, so an unexpected character yields no token.
        continue;
      }
    }
    t.length = uint32_t(pos_ - t.offset);
    out.push_back(t);
  }
}

// Called with pos_ on the first character of a number; leaves pos_ just after it.
void Lexer::lexNumber(Token& t) {
  t.kind = Tok::Number;
  if (src_[pos_] == '&') {
    // &H hex digits: a whole number, at most 64 bits.
    size_t i = pos_ + 2;
    uint64_t v = 0;
    bool overflow = false;
    while (i < src_.size() && isHexDigit(src_[i])) {
      // Tested before the shift: when any of the top four bits is set, the next digit would push
      // it out. &HFFFFFFFFFFFFFFFF (16 digits) fits, while &H10000000000000000 overflows; leading
      // zeros never count.
      if (v >> 60) overflow = true;
      v = (v << 4) | uint64_t(hexValue(src_[i]));
      ++i;
    }
    if (overflow) diagnostics_.error(here(pos_), "hexadecimal number has more than 64 bits");
    t.number = double(v);
    // raw is clamped to 32 bits, so &H1FFFFFFFF gives raw 0xFFFFFFFF, while number keeps the whole
    // value as a double.
    t.raw = v > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(v);
    t.length = uint32_t(i - pos_);
    pos_ = i;
    return;
  }
  // Digits, an optional fraction, then an exponent only when a digit follows the e and its
  // optional sign. In "2e" the e is not taken and is then reported below as a name running into
  // the number.
  size_t i = pos_;
  while (i < src_.size() && isDigit(src_[i])) ++i;
  if (i < src_.size() && src_[i] == '.') {
    ++i;
    while (i < src_.size() && isDigit(src_[i])) ++i;
  }
  if (i < src_.size() && (src_[i] == 'e' || src_[i] == 'E')) {
    size_t j = i + 1;
    if (j < src_.size() && (src_[j] == '+' || src_[j] == '-')) ++j;
    if (j < src_.size() && isDigit(src_[j])) {
      i = j;
      while (i < src_.size() && isDigit(src_[i])) ++i;
    }
  }
  // from_chars parses exactly the scanned span. An exponent that is too large, such as 1e999,
  // gives result_out_of_range, and the value becomes 0 after the error.
  const auto [end, ec] = std::from_chars(src_.data() + pos_, src_.data() + i, t.number);
  if (ec == std::errc::result_out_of_range) {
    diagnostics_.error(here(pos_), "number is too large");
    t.number = 0;
  }
  (void)end;
  t.length = uint32_t(i - pos_);
  pos_ = i;
  // The error consumes nothing, so the letters become the next token: "12abc" gives the number 12
  // and then the name abc.
  if (pos_ < src_.size() && isIdentChar(src_[pos_]))
    diagnostics_.error(here(pos_), "a number must not run into a name");
}

// The decoded bytes go to the arena, and textStart and textLength point at them, so the token's
// source length (quotes and escapes included) differs from its text length. A text cannot span
// lines: at the line end the error is given and the token ends there, leaving the line end for
// lexLine.
void Lexer::lexString(Token& t) {
  t.kind = Tok::String;
  t.textStart = uint32_t(arena_.size());
  size_t i = pos_ + 1;
  while (true) {
    if (atLineEnd(i)) {
      diagnostics_.error(here(t.offset), "text has no closing \"");
      break;
    }
    const char c = src_[i];
    if (c == '"') {
      ++i;
      break;
    }
    if (c != '\\') {
      arena_ += c;
      ++i;
      continue;
    }
    // Escapes: \" \\ \n \r \t and \xHH for any byte.
    const char e = i + 1 < src_.size() ? src_[i + 1] : '\0';
    switch (e) {
      case '"': arena_ += '"'; i += 2; break;
      case '\\': arena_ += '\\'; i += 2; break;
      case 'n': arena_ += '\n'; i += 2; break;
      case 'r': arena_ += '\r'; i += 2; break;
      case 't': arena_ += '\t'; i += 2; break;
      case 'x':
        // \x needs exactly two hex digits and yields one byte; "\x4" or "\xZ" falls through to the
        // unknown-escape case.
        if (i + 3 < src_.size() && isHexDigit(src_[i + 2]) && isHexDigit(src_[i + 3])) {
          arena_ += char(hexValue(src_[i + 2]) * 16 + hexValue(src_[i + 3]));
          i += 4;
          break;
        }
        [[fallthrough]];
      default:
        // After the error the backslash is kept as a byte and only it is consumed, so the
        // character after it is read as ordinary text.
        diagnostics_.error(here(i), "unknown escape in text: write \\\\ for a backslash");
        arena_ += '\\';
        ++i;
        break;
    }
  }
  t.textLength = uint32_t(arena_.size() - t.textStart);
  t.length = uint32_t(i - pos_);
  pos_ = i;
}

void Lexer::lexRaw(Token& t) {
  // #n (decimal or &H hex), #inf, #nan or #nan(&Hbits).
  size_t i = pos_ + 1;
  // startsWithWord needs a word end, so "#infinity" is not #inf; it falls to the whole-number
  // branch and is reported there.
  if (startsWithWord(src_, i, "inf")) {
    t.kind = Tok::Number;
    t.number = std::numeric_limits<double>::infinity();
    i += 3;
  } else if (startsWithWord(src_, i, "nan")) {
    t.kind = Tok::Number;
    t.number = std::numeric_limits<double>::quiet_NaN();
    i += 3;
    // A payload needs "(&H". Up to 16 hex digits are read, and the result is used only when ")"
    // follows and the bits form a NaN. Otherwise the plain quiet NaN stays, and i stays after
    // "nan", so the parenthesised part is left for the following tokens.
    if (i + 3 < src_.size() && src_[i] == '(' && src_[i + 1] == '&' &&
        (src_[i + 2] == 'H' || src_[i + 2] == 'h')) {
      size_t j = i + 3;
      uint64_t bits = 0;
      while (j < src_.size() && isHexDigit(src_[j]) && j - (i + 3) < 16)
        bits = (bits << 4) | uint64_t(hexValue(src_[j++]));
      if (j < src_.size() && src_[j] == ')' && std::isnan(std::bit_cast<double>(bits))) {
        t.number = std::bit_cast<double>(bits);
        i = j + 1;
      } else {
        diagnostics_.error(here(i), "#nan(&H...) needs the 16 hexadecimal digits of a NaN");
      }
    }
  } else {
    t.kind = Tok::Raw;
    uint64_t v = 0;
    size_t j = i;
    if (j + 1 < src_.size() && src_[j] == '&' && (src_[j + 1] == 'H' || src_[j + 1] == 'h')) {
      j += 2;
      // Digits are read only while v still fits in 32 bits, so the loop stops one digit past the
      // limit and v > 0xFFFFFFFF signals overflow. For example, 4294967296 stops with v above the
      // limit.
      while (j < src_.size() && isHexDigit(src_[j]) && v <= 0xFFFFFFFFu)
        v = (v << 4) | uint64_t(hexValue(src_[j++]));
    } else {
      while (j < src_.size() && isDigit(src_[j]) && v <= 0xFFFFFFFFu)
        v = v * 10 + uint64_t(src_[j++] - '0');
    }
    // j == i means no digit followed #; letters or _ after the digits (#12x) give the same error.
    // In both cases the loop below swallows the remaining name characters and digits, so the token
    // covers the whole word.
    if (j == i || (j < src_.size() && isIdentChar(src_[j])))
      diagnostics_.error(here(pos_), "# is followed by a whole number (or inf or nan)");
    else if (v > 0xFFFFFFFFu)
      diagnostics_.error(here(pos_), "#n holds at most 4294967295");
    while (j < src_.size() && isIdentChar(src_[j])) ++j;
    t.raw = uint32_t(v);
    i = j;
  }
  t.length = uint32_t(i - pos_);
  pos_ = i;
}

// Lines are taken whole and are not tokenised, so quotes, apostrophes and _ in them stay as
// written. Trailing blanks are trimmed only to recognise END TEXT; the stored lines keep them.
bool Lexer::rawBlock(std::string& out) {
  out.clear();
  std::vector<std::string_view> lines;
  while (pos_ < src_.size()) {
    const size_t start = pos_;
    skipToLineEnd();
    const std::string_view line = src_.substr(start, pos_ - start);
    endOfLine();
    size_t indent = 0;
    while (indent < line.size() && isBlank(line[indent])) ++indent;
    std::string_view rest = line.substr(indent);
    while (!rest.empty() && isBlank(rest.back())) rest.remove_suffix(1);
    if (startsWithWord(rest, 0, "END")) {
      size_t k = 3;
      while (k < rest.size() && isBlank(rest[k])) ++k;
      // END and TEXT need at least one blank between them (k > 3), and nothing may follow, so
      // "ENDTEXT" or "END TEXT x" stays part of the block.
      if (k > 3 && equalsIgnoringCase(rest.substr(k), "TEXT")) {
        // The END TEXT line's indentation is the block's: it is taken off every line.
        const std::string_view prefix = line.substr(0, indent);
        for (size_t n = 0; n < lines.size(); ++n) {
          std::string_view l = lines[n];
          // The prefix is compared byte for byte, so a tab does not match spaces. With END TEXT
          // indented by two spaces, "    a" becomes "  a". A blank-only line shorter than the
          // prefix becomes empty, and a line of text without the prefix is reported and kept
          // whole.
          if (l.substr(0, prefix.size()) == prefix)
            l.remove_prefix(prefix.size());
          else if (l.find_first_not_of(" \t") != std::string_view::npos)
            diagnostics_.error(here(size_t(l.data() - src_.data())),
                               "a line of the text block is indented less than its END TEXT");
          else
            l = {};
          // Lines are joined with "\n" and none is added after the last, so a block of no lines
          // gives an empty text.
          if (n) out += '\n';
          out += l;
        }
        return true;
      }
    }
    lines.push_back(line);
  }
  // Without END TEXT every remaining line has been consumed, and pos_ stands at the end of the
  // source.
  return false;
}

}  // namespace qm::authoring
