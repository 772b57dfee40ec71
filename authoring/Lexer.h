#pragma once
// Splits a game source into tokens one logical line at a time: the language is line-oriented, so
// the parser sees a whole statement (and can look ahead within it) before deciding what it is.
// Comments (' and REM) and blank lines are skipped; " _" at the end of a line continues it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/Diagnostics.h"

namespace qm::authoring {

enum class Tok : uint8_t {
  Ident,      // a name, with its "$" when it has one
  Number,     // a number literal (also #inf and #nan)
  String,     // a text literal; its decoded bytes are in the string arena
  Raw,        // #n: a stored number written as it is
  LParen,
  RParen,
  Comma,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  Plus,
  Minus,
  Star,
  Slash,
  Backslash,
  Ampersand,
};

struct Token {
  Tok kind = Tok::Ident;
  uint32_t offset = 0;  // in the source text
  uint32_t length = 0;
  double number = 0;      // Number
  uint32_t raw = 0;       // Raw
  uint32_t textStart = 0; // String: the decoded bytes in the arena
  uint32_t textLength = 0;
};

class Lexer {
 public:
  // Decoded text literals are appended to arena.
  Lexer(Diagnostics& diagnostics, uint32_t file, std::string& arena);

  // The next non-empty line's tokens (replacing out's contents); false at the end of the file.
  bool nextLine(std::vector<Token>& out);
  // Where the last line returned by nextLine ends (for "expected ... at the end of the line").
  Location lineEnd() const { return {file_, lineEnd_}; }
  // The lines after the current one up to a line that holds only "END TEXT" (any letter case),
  // joined by "\n", without the indentation of the END TEXT line. False when no such line
  // follows (then the rest of the file is consumed).
  bool rawBlock(std::string& out);

  std::string_view text(const Token& t) const { return src_.substr(t.offset, t.length); }
  std::string_view source() const { return src_; }

 private:
  void lexLine(std::vector<Token>& out);
  bool atLineEnd(size_t i) const;
  void skipToLineEnd();
  void endOfLine();  // steps over one line ending
  void lexNumber(Token& t);
  void lexString(Token& t);
  void lexRaw(Token& t);
  Location here(size_t offset) const { return {file_, uint32_t(offset)}; }

  Diagnostics& diagnostics_;
  uint32_t file_;
  std::string& arena_;
  std::string_view src_;
  size_t pos_ = 0;
  uint32_t lineEnd_ = 0;
};

}  // namespace qm::authoring
