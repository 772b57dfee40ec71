/*
 * Builds a Program from source files by recursive descent over the Lexer's lines: parseFile reads
 * one line at a time, topLevel dispatches each declaration, and block or lines reads a
 * declaration's body until its END line. Expressions, statements, blocks, arguments and cases are
 * appended to flat vectors of the Program and referred to by Index. scratch_ and stmtScratch_
 * gather each list's members so that they can be copied in as one contiguous run. fail reports an
 * error and drops the rest of its line, and parsing goes on with the next line. INCLUDE parses
 * another file with a nested Parser that appends to the same Program.
 */
#include "authoring/Parser.h"

#include <array>
#include <span>

#include "authoring/Language.h"
#include "authoring/Lexer.h"
#include "authoring/PlainText.h"

namespace qm::authoring {

namespace {

// Nesting deeper than this (parentheses, blocks) is refused rather than risking the stack.
constexpr int kMaxDepth = 200;
// INCLUDE chains deeper than this are refused, which also ends a file that includes itself after
// this many levels.
constexpr int kMaxIncludeDepth = 16;

// Words that start a declaration or a card item: met where a statement should stand, they
// mean that an END line is missing.
constexpr std::string_view kDeclarationWords[] = {
    "GAME", "CARD", "METHOD", "MENUITEM", "SCRIPT", "SPRITE", "VAR", "ARRAY", "CONST",
    "PARAM", "INCLUDE", "BUTTON", "CLICKAREA", "ON",
};

bool oneOf(std::string_view word, std::span<const std::string_view> words) {
  for (std::string_view w : words)
    if (equalsIgnoringCase(w, word)) return true;
  return false;
}

// What terminates a block, beside its END line.
enum Allow : uint8_t {
  kAllowNone = 0,
  kAllowElse = 1,  // ELSE and ELSEIF
  kAllowCase = 2,
  kAllowNext = 4,
};

// Missing is left when the file ends, and also when a foreign END or terminator is met; in that
// case the line has been handed back for the caller.
enum class Ending { End, Else, ElseIf, Case, Next, Missing };

// Per-line state: line_ holds the current line's tokens, pos_ the next token, and limit_ the end
// of the part being parsed, which singleLineIf and commandArguments narrow for a while.
class Parser {
 public:
  Parser(Diagnostics& d, Program& p, const IncludeLoader& include)
      : d_(d), p_(p), include_(include) {}

  // The previous lexer is restored afterwards, so whatever called this keeps reading its own file.
  void parseFile(uint32_t file, int includeDepth) {
    Lexer lexer(d_, file, p_.texts);
    Lexer* outer = lex_;
    lex_ = &lexer;
    includeDepth_ = includeDepth;
    while (readLine()) topLevel();
    lex_ = outer;
  }

 private:
  // ---- Lines and tokens ----

  bool readLine() {
    // A line handed back by unreadLine is returned again with pos_ reset to its start, so the
    // enclosing block that owns its END sees all of it.
    if (pending_) {
      pending_ = false;
    } else if (!lex_->nextLine(line_)) {
      return false;
    }
    pos_ = 0;
    limit_ = line_.size();
    lineFailed_ = false;
    return true;
  }
  // The current line is read again by the next readLine (an enclosing block's END line).
  void unreadLine() { pending_ = true; }

  const Token* peek(size_t ahead = 0) const {
    return pos_ + ahead < limit_ ? &line_[pos_ + ahead] : nullptr;
  }
  bool atLineEnd() const { return pos_ >= limit_; }
  std::string_view text(const Token& t) const { return lex_->text(t); }
  Location at(const Token& t) const { return {file(), t.offset}; }
  uint32_t file() const { return lex_->lineEnd().file; }
  // Where the next token stands. When limit_ has been lowered and the part is used up, it is the
  // token at limit_ (for example the ELSE of a one-line IF); at the real end of the line it is
  // where the line ended.
  Location here() const {
    if (const Token* t = peek()) return at(*t);
    if (limit_ < line_.size()) return at(line_[limit_]);
    return lex_->lineEnd();
  }
  bool isWord(const Token* t, std::string_view word) const {
    return t && t->kind == Tok::Ident && equalsIgnoringCase(text(*t), word);
  }
  bool acceptWord(std::string_view word) {
    if (!isWord(peek(), word)) return false;
    ++pos_;
    return true;
  }
  bool accept(Tok kind) {
    if (!peek() || peek()->kind != kind) return false;
    ++pos_;
    return true;
  }
  std::string describe(const Token* t) const {
    if (!t) return "the end of the line";
    switch (t->kind) {
      case Tok::String: return "a text";
      case Tok::Number: return "a number";
      default: return "'" + std::string(text(*t)) + "'";
    }
  }
  // Reports once per line and drops the rest of it.
  void fail(Location where, std::string message) {
    if (!lineFailed_) d_.error(where, std::move(message));
    lineFailed_ = true;
    // With pos_ at limit_, every later peek and accept fails, so callers unwind without further
    // messages.
    pos_ = limit_;
  }
  void failHere(const std::string& expected) { fail(here(), "expected " + expected + ", found " + describe(peek())); }
  bool expect(Tok kind, const char* what) {
    if (accept(kind)) return true;
    failHere(what);
    return false;
  }
  bool expectWord(std::string_view word) {
    if (acceptWord(word)) return true;
    failHere(std::string(word));
    return false;
  }
  // Leftover tokens are reported only when the line has not failed yet; they are dropped either
  // way.
  void expectLineEnd() {
    if (!atLineEnd() && !lineFailed_) fail(here(), "unexpected " + describe(peek()));
    pos_ = limit_;
  }
  bool expectString(std::string& out, const char* what) {
    const Token* t = peek();
    if (!t || t->kind != Tok::String) {
      failHere(what);
      return false;
    }
    ++pos_;
    // The decoded bytes are copied out of the shared texts arena by offset and length.
    out.assign(p_.texts, t->textStart, t->textLength);
    return true;
  }
  // Reserved words are refused here, so no declared name is one. A final "$" is already part of
  // the token and therefore of the name.
  bool expectName(std::string_view& out, Location& where, const char* what) {
    const Token* t = peek();
    if (!t || t->kind != Tok::Ident) {
      failHere(what);
      return false;
    }
    if (isReserved(text(*t))) {
      fail(at(*t), "'" + std::string(text(*t)) + "' is a reserved word and cannot be a name");
      return false;
    }
    ++pos_;
    out = text(*t);
    where = at(*t);
    return true;
  }
  // Index of the ")" that closes the "(" at position open of the line, or limit_.
  size_t closingParen(size_t open) const {
    int depth = 0;
    // Counts nesting from open, so in "f((a), b)", starting at the first "(", it returns the final
    // ")". Without a match it returns limit_, which never satisfies the callers' tests for a ")"
    // followed by more tokens.
    for (size_t i = open; i < limit_; ++i) {
      if (line_[i].kind == Tok::LParen) ++depth;
      if (line_[i].kind == Tok::RParen && --depth == 0) return i;
    }
    return limit_;
  }

  // ---- Expressions ----

  Index add(Expr e) {
    // Nodes are referred to by index, because push_back may move the vector and invalidate
    // pointers into it.
    p_.exprs.push_back(e);
    return Index(p_.exprs.size() - 1);
  }
  Index node(ExprKind kind, Location loc, Index a = kNoIndex, Index b = kNoIndex, char op = 0) {
    Expr e;
    e.kind = kind;
    e.loc = loc;
    e.a = a;
    e.b = b;
    e.op = op;
    return add(e);
  }

  // Counts one level on construction and releases it on destruction, so every return path restores
  // depth_. Expressions and blocks share the count, so their combined nesting is limited.
  struct DepthGuard {
    explicit DepthGuard(Parser& p) : p_(p) { ++p_.depth_; }
    ~DepthGuard() { --p_.depth_; }
    bool tooDeep() const { return p_.depth_ > kMaxDepth; }
    Parser& p_;
  };

  // Lowest precedence: & joins sums from left to right, so a & b + c is a & (b + c).
  Index expression() {
    DepthGuard guard(*this);
    if (guard.tooDeep()) {
      fail(here(), "expression nested more than " + std::to_string(kMaxDepth) + " levels deep");
      return kNoIndex;
    }
    Index left = sum();
    // A failed operand makes the whole expression kNoIndex; fail has already reported it.
    while (left != kNoIndex && peek() && peek()->kind == Tok::Ampersand) {
      const Location loc = here();
      ++pos_;
      const Index right = sum();
      if (right == kNoIndex) return kNoIndex;
      left = node(ExprKind::Concat, loc, left, right, '&');
    }
    return left;
  }

  // The operator at the current token on one precedence level, or 0.
  char binaryOperator(bool product) const {
    if (!peek()) return 0;
    switch (peek()->kind) {
      case Tok::Plus: return product ? 0 : '+';
      case Tok::Minus: return product ? 0 : '-';
      case Tok::Star: return product ? '*' : 0;
      case Tok::Slash: return product ? '/' : 0;
      case Tok::Backslash: return product ? '\\' : 0;
      default: return 0;
    }
  }

  Index sum() { return binaryLevel(false); }

  // + and - (product false) or * / and \ (product true), left to right.
  Index binaryLevel(bool product) {
    // The product level reads unary operands and the sum level reads products, so 1 + 2 * 3 gives
    // Binary(+, 1, Binary(*, 2, 3)). The loop groups 8 - 2 - 1 as (8 - 2) - 1.
    Index left = product ? unary() : binaryLevel(true);
    while (left != kNoIndex) {
      const char op = binaryOperator(product);
      if (!op) break;
      const Location loc = here();
      ++pos_;
      const Index right = product ? unary() : binaryLevel(true);
      if (right == kNoIndex) return kNoIndex;
      left = node(ExprKind::Binary, loc, left, right, op);
    }
    return left;
  }

  Index unary() {
    // Minus is the only prefix operator. Each further minus recurses under the depth guard, so a
    // long run such as ---x counts toward kMaxDepth.
    if (!peek() || peek()->kind != Tok::Minus) return primary();
    DepthGuard guard(*this);
    if (guard.tooDeep()) {
      fail(here(), "expression nested more than " + std::to_string(kMaxDepth) + " levels deep");
      return kNoIndex;
    }
    const Location loc = here();
    ++pos_;
    const Index operand = unary();
    if (operand == kNoIndex) return kNoIndex;
    // A minus before a number is part of the number.
    if (p_.exprs[operand].kind == ExprKind::Number) {
      p_.exprs[operand].number = -p_.exprs[operand].number;
      p_.exprs[operand].loc = loc;
      return operand;
    }
    return node(ExprKind::Negate, loc, operand);
  }

  // "(" arguments ")" after a name or a form; first and count in Program::args.
  bool arguments(Index& first, Index& count) {
    // The expressions collect in scratch_ above mark and reach args only when the list is
    // complete, because a nested call inside an argument appends its own arguments to args first.
    // A failed list leaves args untouched.
    const size_t mark = scratch_.size();
    if (!accept(Tok::RParen)) {
      while (true) {
        const Index e = expression();
        if (e == kNoIndex) {
          scratch_.resize(mark);
          return false;
        }
        scratch_.push_back(e);
        if (accept(Tok::RParen)) break;
        if (!expect(Tok::Comma, "',' or ')'")) {
          scratch_.resize(mark);
          return false;
        }
      }
    }
    first = Index(p_.args.size());
    count = Index(scratch_.size() - mark);
    p_.args.insert(p_.args.end(), scratch_.begin() + std::ptrdiff_t(mark), scratch_.end());
    scratch_.resize(mark);
    return true;
  }

  Index primary() {
    const Token* t = peek();
    if (!t) {
      failHere("a value");
      return kNoIndex;
    }
    const Location loc = at(*t);
    switch (t->kind) {
      case Tok::Number: {
        ++pos_;
        Expr e;
        e.kind = ExprKind::Number;
        e.loc = loc;
        e.number = t->number;
        return add(e);
      }
      case Tok::String: {
        ++pos_;
        Expr e;
        e.kind = ExprKind::Text;
        e.loc = loc;
        // The text stays in the arena as offset and length; it is not copied.
        e.text = {t->textStart, t->textLength};
        return add(e);
      }
      case Tok::Raw: {
        ++pos_;
        Expr e;
        e.kind = ExprKind::Raw;
        e.loc = loc;
        e.raw = t->raw;
        return add(e);
      }
      case Tok::LParen: {
        ++pos_;
        const Index inner = expression();
        if (inner == kNoIndex || !expect(Tok::RParen, "')'")) return kNoIndex;
        return node(ExprKind::Paren, loc, inner);
      }
      case Tok::Ident: break;
      default: failHere("a value"); return kNoIndex;
    }
    const std::string_view name = text(*t);
    // RUN inside a value is a script reference: #n stores the raw number, and otherwise a name is
    // read. expectName writes the name's location into e.loc, which is set back to the RUN word
    // afterwards.
    if (equalsIgnoringCase(name, "RUN")) {
      ++pos_;
      Expr e;
      e.kind = ExprKind::ScriptRef;
      e.loc = loc;
      if (peek() && peek()->kind == Tok::Raw) {
        e.raw = peek()->raw;
        ++pos_;
      } else if (!expectName(e.name, e.loc, "a script's name or #n after RUN")) {
        return kNoIndex;
      }
      e.loc = loc;
      return add(e);
    }
    // Each form takes a parenthesised argument list, stored in a and b as first and count, just
    // like a call.
    static constexpr std::pair<std::string_view, ExprKind> kForms[] = {
        {"OPERAND", ExprKind::Operand}, {"EXPR", ExprKind::MathRecord},
        {"JOIN", ExprKind::Join},       {"ARGS", ExprKind::Args},
        {"LIST", ExprKind::List},
    };
    for (const auto& [word, kind] : kForms) {
      if (!equalsIgnoringCase(name, word)) continue;
      ++pos_;
      if (!expect(Tok::LParen, "'(' after the form's name")) return kNoIndex;
      Expr e;
      e.kind = kind;
      e.loc = loc;
      if (!arguments(e.a, e.b)) return kNoIndex;
      return add(e);
    }
    // Checked only after RUN and the forms have been matched by their words.
    if (isReserved(name)) {
      fail(loc, "'" + std::string(name) + "' cannot stand in a value");
      return kNoIndex;
    }
    ++pos_;
    Expr e;
    e.loc = loc;
    e.name = name;
    e.kind = ExprKind::Name;
    // A name followed by "(" becomes a Call node; an array element is written the same way.
    if (accept(Tok::LParen)) {
      e.kind = ExprKind::Call;
      if (!arguments(e.a, e.b)) return kNoIndex;
    }
    return add(e);
  }

  ValueRef value() {
    // The location of the value's start is kept even when the expression fails and expr is
    // kNoIndex.
    ValueRef v;
    v.loc = here();
    v.expr = expression();
    return v;
  }

  // ---- Blocks and statements ----

  // A script reference written "RUN name" or "RUN #n" (the word RUN already read).
  bool runReference(ScriptRef& ref, Location loc) {
    ref.loc = loc;
    if (peek() && peek()->kind == Tok::Raw) {
      ref.kind = ScriptRef::Raw;
      ref.raw = peek()->raw;
      ++pos_;
      return true;
    }
    if (!expectName(ref.name, ref.loc, "a script's name or #n after RUN")) return false;
    ref.kind = ScriptRef::Named;
    return true;
  }

  // Lines up to the block's END line (or another ending it allows, whose line stays current for
  // the caller). The block's script is written in place, or named by a RUN line standing alone.
  Ending block(ScriptRef& ref, Location start, std::string_view endWord, uint8_t allow) {
    // The guard is made first, so nested blocks and the expressions inside them share one depth
    // count.
    DepthGuard guard(*this);
    ref.kind = ScriptRef::Inline;
    ref.loc = start;
    const size_t mark = stmtScratch_.size();
    bool run = false;
    Location runLoc;
    Ending ending = Ending::Missing;
    // When nesting is too deep, the lines are skipped through a matching END line and End is
    // returned, so no missing-END error follows.
    if (guard.tooDeep()) {
      d_.error(start, "blocks nested more than " + std::to_string(kMaxDepth) + " levels deep");
      skipToEnd(endWord);
      return Ending::End;
    }
    while (readLine()) {
      const Token* t = peek();
      // An END of another kind means this block lacks its END. The line is handed back, so the
      // enclosing block or lines can consume it.
      if (isWord(t, "END")) {
        if (isWord(peek(1), endWord)) {
          pos_ += 2;
          expectLineEnd();
          ending = Ending::End;
          break;
        }
        d_.error(at(*t), "expected END " + std::string(endWord) + " before this line");
        unreadLine();
        break;
      }
      if (isWord(t, "ELSE") || isWord(t, "ELSEIF") || isWord(t, "CASE") || isWord(t, "NEXT")) {
        const std::string_view w = text(*t);
        const bool allowed = ((allow & kAllowElse) && (equalsIgnoringCase(w, "ELSE") ||
                                                        equalsIgnoringCase(w, "ELSEIF"))) ||
                             ((allow & kAllowCase) && equalsIgnoringCase(w, "CASE")) ||
                             ((allow & kAllowNext) && equalsIgnoringCase(w, "NEXT"));
        // An allowed terminator ends the block with its line current and pos_ on the word, for the
        // caller to go on from; a terminator that is not allowed is reported and handed back.
        if (allowed) {
          ending = equalsIgnoringCase(w, "ELSE")     ? Ending::Else
                   : equalsIgnoringCase(w, "ELSEIF") ? Ending::ElseIf
                   : equalsIgnoringCase(w, "CASE")   ? Ending::Case
                                                     : Ending::Next;
          break;
        }
        d_.error(at(*t), "expected END " + std::string(endWord) + " before " +
                             std::string(text(*t)));
        unreadLine();
        break;
      }
      // A declaration word means the block's END is missing, unless "=" follows, as in "Param =
      // 1", which assigns to a variable that shares the word.
      if (t && t->kind == Tok::Ident && oneOf(text(*t), kDeclarationWords) &&
          !(peek(1) && peek(1)->kind == Tok::Equal)) {
        d_.error(at(*t), "expected END " + std::string(endWord) + " before " +
                             std::string(text(*t)));
        unreadLine();
        break;
      }
      // RUN names the whole script in place of statements; statements before it, or a second RUN,
      // are reported.
      if (isWord(t, "RUN")) {
        runLoc = at(*t);
        ++pos_;
        if (runReference(ref, runLoc)) expectLineEnd();
        if (run || stmtScratch_.size() > mark)
          d_.error(runLoc, "RUN names the block's whole script: it stands alone in its block");
        run = true;
        continue;
      }
      const Index s = statement();
      if (s != kNoIndex) stmtScratch_.push_back(s);
      // Reported for each statement after a RUN whose line parsed without error.
      if (run && !lineFailed_)
        d_.error(runLoc, "RUN names the block's whole script: it stands alone in its block");
    }
    // A pending line has already had its error, so no second missing-END message is given; at the
    // end of the file nothing is pending and the error is reported.
    if (ending == Ending::Missing && !pending_)
      d_.error(start, "this block has no END " + std::string(endWord));
    // After a valid RUN, the collected statements are dropped and ref keeps the Named or Raw
    // reference. If the RUN itself failed, ref is still Inline and the statements are stored as
    // the block.
    if (run && ref.kind != ScriptRef::Inline) {
      stmtScratch_.resize(mark);
      return ending;
    }
    ref.kind = ScriptRef::Inline;
    ref.block = storeBlock(start, mark);
    return ending;
  }

  // Moves the statements above mark from stmtScratch_ into blockStmts as one run. Inner blocks
  // have already been stored by then, so each block's statements stay contiguous.
  Index storeBlock(Location loc, size_t mark) {
    Block b;
    b.loc = loc;
    b.first = Index(p_.blockStmts.size());
    b.count = Index(stmtScratch_.size() - mark);
    p_.blockStmts.insert(p_.blockStmts.end(), stmtScratch_.begin() + std::ptrdiff_t(mark),
                         stmtScratch_.end());
    stmtScratch_.resize(mark);
    p_.blocks.push_back(b);
    return Index(p_.blocks.size() - 1);
  }

  // A block of one statement already parsed (single-line IF, ELSEIF).
  ScriptRef singleStatementBlock(Index stmt, Location loc) {
    const size_t mark = stmtScratch_.size();
    if (stmt != kNoIndex) stmtScratch_.push_back(stmt);
    ScriptRef ref;
    ref.kind = ScriptRef::Inline;
    ref.loc = loc;
    ref.block = storeBlock(loc, mark);
    return ref;
  }

  // Skips lines through an END endWord line, which it consumes. Nesting is not counted, so the
  // first matching END line ends the skip.
  void skipToEnd(std::string_view endWord) {
    while (readLine())
      if (isWord(peek(), "END") && isWord(peek(1), endWord)) return;
  }

  Index addStmt(const Stmt& s) {
    p_.stmts.push_back(s);
    return Index(p_.stmts.size() - 1);
  }

  // The first word decides: keywords first, then reserved words are refused, then the shape of the
  // line tells an assignment from a command or method call.
  Index statement() {
    const Token* t = peek();
    if (!t || t->kind != Tok::Ident) {
      failHere("a statement");
      return kNoIndex;
    }
    const std::string_view w = text(*t);
    const Location loc = at(*t);
    // IF2 is parsed like IF, with alternate set.
    if (equalsIgnoringCase(w, "IF") || equalsIgnoringCase(w, "IF2")) return ifStatement();
    if (equalsIgnoringCase(w, "SELECT")) return selectStatement();
    if (equalsIgnoringCase(w, "FOR")) return forStatement();
    if (equalsIgnoringCase(w, "LET")) {
      ++pos_;
      return assignment(loc);
    }
    if (equalsIgnoringCase(w, "RETURN")) {
      ++pos_;
      Stmt s;
      s.kind = StmtKind::Return;
      s.loc = loc;
      if (!atLineEnd()) s.a = expression();
      expectLineEnd();
      // A statement whose line failed is not stored, so blocks hold only statements that parsed
      // whole.
      return lineFailed_ ? kNoIndex : addStmt(s);
    }
    if (equalsIgnoringCase(w, "EXIT")) {
      ++pos_;
      if (!expectWord("FOR")) return kNoIndex;
      expectLineEnd();
      Stmt s;
      s.kind = StmtKind::ExitFor;
      s.loc = loc;
      return lineFailed_ ? kNoIndex : addStmt(s);
    }
    // REDIM is DIM with alternate set; the element count is one expression in parentheses.
    if (equalsIgnoringCase(w, "DIM") || equalsIgnoringCase(w, "REDIM")) {
      ++pos_;
      Stmt s;
      s.kind = StmtKind::Dim;
      s.alternate = equalsIgnoringCase(w, "REDIM");
      s.loc = loc;
      if (!expectName(s.name, s.nameLoc, "an array's name")) return kNoIndex;
      if (!expect(Tok::LParen, "'(' and the number of elements")) return kNoIndex;
      s.a = expression();
      if (s.a == kNoIndex || !expect(Tok::RParen, "')'")) return kNoIndex;
      expectLineEnd();
      return lineFailed_ ? kNoIndex : addStmt(s);
    }
    if (equalsIgnoringCase(w, "COMMAND")) return genericCommand();
    if (isReserved(w)) {
      fail(loc, "'" + std::string(w) + "' cannot start a statement");
      return kNoIndex;
    }
    // name = value, name(...) = value, or a command or method call.
    if (peek(1) && peek(1)->kind == Tok::Equal) return assignment(loc);
    // name(...) is an assignment only when "=" follows its closing paren: "f(a) = b" is one, while
    // "f (a), b" is a command call.
    if (peek(1) && peek(1)->kind == Tok::LParen) {
      const size_t close = closingParen(pos_ + 1);
      if (close + 1 < limit_ && line_[close + 1].kind == Tok::Equal) return assignment(loc);
    }
    return commandCall();
  }

  Index assignment(Location loc) {
    Stmt s;
    s.kind = StmtKind::Assign;
    s.loc = loc;
    // The target is a single primary, so in "LET a(1) = 2" it is the Call node a(1).
    s.a = primary();
    if (s.a == kNoIndex || !expect(Tok::Equal, "'='")) return kNoIndex;
    s.b = expression();
    if (s.b == kNoIndex) return kNoIndex;
    expectLineEnd();
    return lineFailed_ ? kNoIndex : addStmt(s);
  }

  // Arguments up to the end of the line: "a, b" or "(a, b)" when the parentheses hold them all.
  bool commandArguments(Stmt& s) {
    const size_t mark = scratch_.size();
    bool wrapped = false;
    // The parentheses count as a wrapper only when their ")" is the last token: "cmd (a, b)" gives
    // two arguments, while "cmd (a) + b" gives one expression that starts with (a). limit_ is
    // lowered past the ")" while the arguments are read.
    if (peek() && peek()->kind == Tok::LParen && closingParen(pos_) + 1 == limit_) {
      wrapped = true;
      ++pos_;
      --limit_;
    }
    if (!atLineEnd()) {
      while (true) {
        const Index e = expression();
        // A failed expression ends the list; what was gathered is still copied, but the statement
        // is dropped because the line failed.
        if (e == kNoIndex) break;
        scratch_.push_back(e);
        if (atLineEnd()) break;
        if (!expect(Tok::Comma, "',' between parameters")) break;
      }
    }
    // Restores limit_ and steps over the closing ")", so expectLineEnd sees a finished line.
    if (wrapped) ++limit_, ++pos_;
    s.args = Index(p_.args.size());
    s.argCount = Index(scratch_.size() - mark);
    p_.args.insert(p_.args.end(), scratch_.begin() + std::ptrdiff_t(mark), scratch_.end());
    scratch_.resize(mark);
    expectLineEnd();
    return !lineFailed_;
  }

  // statement has already checked that the token is an identifier; its text is stored as the name
  // without looking it up.
  Index commandCall() {
    Stmt s;
    s.kind = StmtKind::Command;
    s.loc = here();
    s.nameLoc = s.loc;
    s.name = text(*peek());
    ++pos_;
    if (!commandArguments(s)) return kNoIndex;
    return addStmt(s);
  }

  // COMMAND names a command by #code or by name, and then takes either the usual arguments or LIST
  // #n.
  Index genericCommand() {
    Stmt s;
    s.kind = StmtKind::Generic;
    s.loc = here();
    ++pos_;
    s.nameLoc = here();
    if (peek() && peek()->kind == Tok::Raw) {
      s.code = peek()->raw;
      ++pos_;
    } else if (peek() && peek()->kind == Tok::Ident) {
      s.name = text(*peek());
      ++pos_;
    } else {
      failHere("a command's name or #code after COMMAND");
      return kNoIndex;
    }
    // LIST #n: the command's list index, for a list that does not exist.
    if (isWord(peek(), "LIST") && peek(1) && peek(1)->kind == Tok::Raw) {
      s.rawList = true;
      s.listIndex = peek(1)->raw;
      pos_ += 2;
      expectLineEnd();
      return lineFailed_ ? kNoIndex : addStmt(s);
    }
    if (!commandArguments(s)) return kNoIndex;
    return addStmt(s);
  }

  // lhs op rhs of IF and ELSEIF.
  bool condition(Stmt& s) {
    s.a = expression();
    if (s.a == kNoIndex) return false;
    const Token* t = peek();
    // op stores the comparison as a number: <> 1, = 2, > 3, < 4, >= 5, <= 6. The left side is a
    // whole expression, so the "=" here is always a comparison.
    static constexpr std::pair<Tok, uint8_t> kOps[] = {
        {Tok::NotEqual, 1}, {Tok::Equal, 2}, {Tok::Greater, 3},
        {Tok::Less, 4},     {Tok::GreaterEqual, 5}, {Tok::LessEqual, 6},
    };
    for (const auto& [tok, code] : kOps) {
      if (t && t->kind == tok) {
        s.op = code;
        ++pos_;
        s.b = expression();
        return s.b != kNoIndex && expectWord("THEN");
      }
    }
    failHere("a comparison (=, <>, <, >, <= or >=)");
    return false;
  }

  Index ifStatement() {
    Stmt s;
    s.kind = StmtKind::If;
    s.loc = here();
    s.alternate = equalsIgnoringCase(text(*peek()), "IF2");
    ++pos_;
    if (!condition(s)) return kNoIndex;
    // More tokens after THEN make a one-line IF; THEN at the end of the line opens blocks through
    // END IF.
    if (!atLineEnd()) return singleLineIf(s);
    return ifBlocks(s);
  }

  // The blocks of an IF whose condition line has been read, through END IF. An ELSEIF is an IF
  // in the ELSE block; a chain of them is read in a loop and nested from the last one out.
  Index ifBlocks(Stmt& first) {
    // Each IF of the chain is kept by value until all its blocks are read, and then stored from
    // the innermost out.
    std::vector<Stmt> chain{first};
    Ending ending = block(chain.back().then, chain.back().loc, "IF", kAllowElse);
    while (ending == Ending::ElseIf) {
      Stmt inner;
      inner.kind = StmtKind::If;
      inner.loc = here();
      ++pos_;
      // A bad ELSEIF condition abandons the rest of the IF: lines are skipped through END IF and
      // the chain read so far is stored.
      if (!condition(inner)) {
        skipToEnd("IF");
        ending = Ending::End;
        break;
      }
      expectLineEnd();
      chain.push_back(inner);
      ending = block(chain.back().then, chain.back().loc, "IF", kAllowElse);
    }
    Stmt& last = chain.back();
    if (ending == Ending::Else) {
      const Location elseLoc = here();
      ++pos_;
      last.hasElse = true;
      // ELSE RUN names the else script and must be followed directly by END IF. Another line is
      // reported and handed back; at the end of the file line_ is empty and nothing is handed
      // back.
      if (acceptWord("RUN")) {
        runReference(last.otherwise, elseLoc);
        expectLineEnd();
        if (!readLine() || !isWord(peek(), "END") || !isWord(peek(1), "IF")) {
          d_.error(here(), "expected END IF after ELSE RUN");
          if (!line_.empty()) unreadLine();
        } else {
          pos_ += 2;
          expectLineEnd();
        }
      } else {
        expectLineEnd();
        block(last.otherwise, elseLoc, "IF", kAllowNone);
      }
    }
    // For IF a … ELSEIF b … ELSE … END IF, the b statement, which holds the ELSE block, is stored
    // first. Then a is stored, its otherwise being a one-statement block holding b, and a's index
    // is returned.
    Index inner = addStmt(chain.back());
    for (size_t i = chain.size() - 1; i-- > 0;) {
      chain[i].hasElse = true;
      chain[i].otherwise = singleStatementBlock(inner, chain[i + 1].loc);
      inner = addStmt(chain[i]);
    }
    return inner;
  }

  // IF cond THEN part [ELSE part] on one line; a part is RUN name or one simple statement.
  Index singleLineIf(Stmt& s) {
    // The first ELSE outside parentheses splits the line. limit_ is set to it while the THEN part
    // is read, so that part ends before ELSE and its expectLineEnd raises no complaint.
    size_t elseAt = limit_;
    int depth = 0;
    for (size_t i = pos_; i < limit_; ++i) {
      if (line_[i].kind == Tok::LParen) ++depth;
      if (line_[i].kind == Tok::RParen) --depth;
      if (depth == 0 && isWord(&line_[i], "ELSE")) {
        elseAt = i;
        break;
      }
    }
    const size_t end = limit_;
    limit_ = elseAt;
    const bool ok = linePart(s.then);
    limit_ = end;
    // The ELSE part is read only when the THEN part succeeded, and it runs to the real end of the
    // line.
    if (ok && elseAt < limit_) {
      pos_ = elseAt + 1;
      s.hasElse = true;
      linePart(s.otherwise);
    }
    return lineFailed_ ? kNoIndex : addStmt(s);
  }

  // One part of a one-line IF: RUN with a reference, or one statement that opens no blocks, which
  // is wrapped as a one-statement block.
  bool linePart(ScriptRef& ref) {
    const Location loc = here();
    if (atLineEnd()) {
      failHere("a statement");
      return false;
    }
    if (acceptWord("RUN")) {
      if (!runReference(ref, loc)) return false;
      expectLineEnd();
      return !lineFailed_;
    }
    const Token* t = peek();
    if (isWord(t, "IF") || isWord(t, "IF2") || isWord(t, "SELECT") || isWord(t, "FOR")) {
      fail(loc, "a one-line IF holds one simple statement; write the IF over several lines");
      return false;
    }
    const Index stmt = statement();
    if (stmt == kNoIndex) return false;
    ref = singleStatementBlock(stmt, loc);
    return true;
  }

  // Each CASE line gives one block, and each value on it becomes its own Case entry sharing that
  // block, so "CASE 1, 2" stores two entries with the same body.
  Index selectStatement() {
    Stmt s;
    s.kind = StmtKind::Select;
    s.loc = here();
    ++pos_;
    if (!expectWord("CASE")) return kNoIndex;
    s.a = expression();
    if (s.a == kNoIndex) return kNoIndex;
    expectLineEnd();
    std::vector<Case> cases;
    bool sawCase = false;
    while (readLine()) {
      if (isWord(peek(), "END") && isWord(peek(1), "SELECT")) {
        pos_ += 2;
        expectLineEnd();
        break;
      }
      // Lines before the first CASE are reported and skipped; an END line of another block is
      // reported and handed back.
      if (!isWord(peek(), "CASE")) {
        if (isWord(peek(), "END") || !sawCase) {
          d_.error(here(), sawCase ? "expected END SELECT before this line"
                                   : "expected CASE after SELECT CASE");
          if (isWord(peek(), "END")) {
            unreadLine();
            break;
          }
          continue;
        }
      }
      // block stops at the next CASE with that line current and pos_ on the word, so this loop
      // reads it without a new readLine.
      while (isWord(peek(), "CASE")) {
        sawCase = true;
        const Location caseLoc = here();
        ++pos_;
        // CASE ELSE sets the default block. A later CASE is reported but still parsed, and a
        // second CASE ELSE replaces the first after its error.
        if (acceptWord("ELSE")) {
          if (s.hasDefault) d_.error(caseLoc, "a SELECT has one CASE ELSE");
          expectLineEnd();
          s.hasDefault = true;
          const Ending e = block(s.defaultCase, caseLoc, "SELECT", kAllowCase);
          if (e == Ending::Case) {
            d_.error(here(), "CASE ELSE is the last case");
          } else {
            // The block ended with END SELECT (already consumed) or without its END; either way
            // the SELECT is finished.
            goto done;
          }
          continue;
        }
        if (s.hasDefault) d_.error(caseLoc, "CASE ELSE is the last case");
        std::vector<Index> values;
        while (true) {
          const Index v = expression();
          if (v == kNoIndex) break;
          values.push_back(v);
          if (atLineEnd()) break;
          if (!expect(Tok::Comma, "',' between case values")) break;
        }
        expectLineEnd();
        ScriptRef body;
        const Ending e = block(body, caseLoc, "SELECT", kAllowCase);
        for (Index v : values) cases.push_back({v, body});
        if (e != Ending::Case) goto done;
      }
    }
  done:
    s.cases = Index(p_.cases.size());
    s.caseCount = Index(cases.size());
    p_.cases.insert(p_.cases.end(), cases.begin(), cases.end());
    return addStmt(s);
  }

  // FOR name = a TO b, with the body stored in then; NEXT may repeat the loop's name, compared
  // without letter case.
  Index forStatement() {
    Stmt s;
    s.kind = StmtKind::For;
    s.loc = here();
    ++pos_;
    if (!expectName(s.name, s.nameLoc, "the loop's number variable")) return kNoIndex;
    if (!expect(Tok::Equal, "'='")) return kNoIndex;
    s.a = expression();
    if (s.a == kNoIndex || !expectWord("TO")) return kNoIndex;
    s.b = expression();
    if (s.b == kNoIndex) return kNoIndex;
    if (isWord(peek(), "STEP")) {
      fail(here(), "FOR has no STEP: it counts by 1, down when the end is below the start");
      return kNoIndex;
    }
    expectLineEnd();
    if (block(s.then, s.loc, "FOR", kAllowNext) == Ending::Next) {
      // block has left pos_ on NEXT.
      ++pos_;
      if (!atLineEnd()) {
        const Token* v = peek();
        if (v->kind != Tok::Ident || !equalsIgnoringCase(text(*v), s.name))
          fail(here(), "NEXT " + std::string(text(*v)) + " does not close FOR " +
                           std::string(s.name));
        ++pos_;
      }
      expectLineEnd();
    } else {
      // Without NEXT the loop is still stored with the body that was read.
      d_.error(s.loc, "this FOR has no NEXT");
    }
    return addStmt(s);
  }

  // ---- Declarations ----

  void topLevel() {
    // Each top-level line starts a declaration. Words that would start a statement are reported as
    // misplaced rather than unknown.
    const Token* t = peek();
    if (!t || t->kind != Tok::Ident) {
      fail(here(), "expected a declaration (GAME, CARD, ON, METHOD, ...), found " + describe(t));
      return;
    }
    const std::string_view w = text(*t);
    const Location loc = at(*t);
    ++pos_;
    if (equalsIgnoringCase(w, "GAME")) return game(loc);
    if (equalsIgnoringCase(w, "VAR") || equalsIgnoringCase(w, "ARRAY"))
      return variables(equalsIgnoringCase(w, "ARRAY"));
    if (equalsIgnoringCase(w, "CONST")) return named(p_.constants, loc, "a constant's name");
    if (equalsIgnoringCase(w, "PARAM")) return named(p_.params, loc, "a PARAM's name");
    if (equalsIgnoringCase(w, "SPRITE")) return sprite(loc);
    if (equalsIgnoringCase(w, "SOUND")) return sound(loc);
    if (equalsIgnoringCase(w, "ON")) return event(p_.globalEvents, loc, false);
    if (equalsIgnoringCase(w, "CARD")) return card(loc);
    if (equalsIgnoringCase(w, "METHOD")) return method(loc);
    if (equalsIgnoringCase(w, "MENUITEM")) return menuItem(loc);
    if (equalsIgnoringCase(w, "SCRIPT")) return namedScript(loc);
    if (equalsIgnoringCase(w, "INCLUDE")) return includeFile(loc);
    if (equalsIgnoringCase(w, "END")) {
      fail(loc, "END " + (peek() ? std::string(text(*peek())) : std::string()) +
                    " has no block to end");
      return;
    }
    if (commandNamed(w) || equalsIgnoringCase(w, "IF") || equalsIgnoringCase(w, "FOR")) {
      fail(loc, "statements stand in a script: an ON, METHOD, SCRIPT or DO block");
      return;
    }
    fail(loc, "unknown declaration '" + std::string(w) + "'" + didYouMean(w, topLevelWords()));
  }

  // Reads the lines of a declaration's block: each line goes to item until END word.
  template <typename Item>
  void lines(Location start, std::string_view endWord, Item item) {
    while (readLine()) {
      if (isWord(peek(), "END")) {
        if (isWord(peek(1), endWord)) {
          pos_ += 2;
          expectLineEnd();
          return;
        }
        d_.error(here(), "expected END " + std::string(endWord) + " before this line");
        unreadLine();
        return;
      }
      const Token* t = peek();
      // A top-level word ends the block unless it is also a card item word, so a word that is both
      // stays an item of this block.
      if (t && t->kind == Tok::Ident && oneOf(text(*t), topLevelWords()) &&
          !oneOf(text(*t), cardItemWords())) {
        d_.error(here(), "expected END " + std::string(endWord) + " before " +
                             std::string(text(*t)));
        unreadLine();
        return;
      }
      item();
    }
    // Reached only when the file ends before the END line.
    d_.error(start, "this " + std::string(endWord) + " has no END " + std::string(endWord));
  }

  void game(Location loc) {
    Settings& g = p_.settings;
    // A second GAME block is reported but still read into the same settings, overwriting what it
    // repeats.
    if (g.seen) d_.error(loc, "the game's settings are given once (one GAME block)");
    g.seen = true;
    g.loc = loc;
    if (!expectString(g.name, "the game's name in quotes")) return;
    expectLineEnd();
    lines(loc, "GAME", [&] {
      const Token* t = peek();
      if (!t || t->kind != Tok::Ident) {
        failHere("a setting");
        return;
      }
      const std::string_view w = text(*t);
      ++pos_;
      // A flag is a word alone on its line and sets its bool.
      const struct {
        std::string_view word;
        bool* flag;
      } flags[] = {{"Centered", &g.centered},         {"HideDesktop", &g.hideDesktop},
                   {"FullScreen", &g.fullScreen},     {"NewGameMenu", &g.newGameMenu},
                   {"OpenSaveMenus", &g.openSaveMenus}, {"HideTitleBar", &g.hideTitleBar},
                   {"HideMenuBar", &g.hideMenuBar}};
      for (const auto& f : flags) {
        if (equalsIgnoringCase(w, f.word)) {
          *f.flag = true;
          expectLineEnd();
          return;
        }
      }
      if (equalsIgnoringCase(w, "About")) {
        g.about.emplace();
        expectString(*g.about, "the About text in quotes");
      } else if (equalsIgnoringCase(w, "WindowSize")) {
        g.windowSize = value();
      } else if (equalsIgnoringCase(w, "FirstCard")) {
        g.firstCard = value();
      } else if (equalsIgnoringCase(w, "GameMenu") || equalsIgnoringCase(w, "GameMenuTitle")) {
        // GameMenu turns gameMenu on and GameMenuTitle never turns it off; both set the title.
        g.gameMenu = g.gameMenu || equalsIgnoringCase(w, "GameMenu");
        g.gameMenuTitle.emplace();
        expectString(*g.gameMenuTitle, "the game menu's title in quotes");
      } else {
        fail(at(*t), "unknown setting '" + std::string(w) + "'" + didYouMean(w, settingWords()));
        return;
      }
      expectLineEnd();
    });
  }

  // "VAR a, b" or "ARRAY a(), b": the () after an array name is optional and must be empty. A bad
  // name stops the list, and the names before it are kept.
  void variables(bool arrays) {
    do {
      VarDecl v;
      v.array = arrays;
      if (!expectName(v.name, v.loc, arrays ? "an array's name" : "a variable's name")) return;
      if (arrays && accept(Tok::LParen)) expect(Tok::RParen, "')'");
      p_.vars.push_back(v);
    } while (accept(Tok::Comma));
    expectLineEnd();
  }

  // CONST and PARAM read "name = expression". The declaration is placed at the name, and it is
  // kept only when the expression parsed.
  void named(std::vector<NamedDecl>& list, Location loc, const char* what) {
    NamedDecl n;
    n.loc = loc;
    Location nameLoc;
    if (!expectName(n.name, nameLoc, what) || !expect(Tok::Equal, "'='")) return;
    n.loc = nameLoc;
    n.index = expression();
    expectLineEnd();
    if (n.index != kNoIndex) list.push_back(n);
  }

  FileName fileName() {
    FileName f;
    f.loc = here();
    // The current lexer's file is stored with the name, so names written in an included file keep
    // that file.
    f.fromFile = file();
    expectString(f.name, "a file name in quotes");
    return f;
  }

  // SPRITE "name" PICTURE "file", then MASK, SCRAMBLED and KEY in any order. The sprite is kept
  // only when the whole line parsed; failHere ends the loop by failing the line.
  void sprite(Location loc) {
    SpriteDecl s;
    s.loc = loc;
    if (!expectString(s.name, "the sprite's name in quotes")) return;
    if (!expectWord("PICTURE")) return;
    s.picture = fileName();
    while (!atLineEnd() && !lineFailed_) {
      if (acceptWord("MASK")) s.mask = fileName();
      else if (acceptWord("SCRAMBLED")) s.scrambled = true;
      else if (acceptWord("KEY")) s.key = value();
      else failHere("MASK, SCRAMBLED or KEY");
    }
    if (!lineFailed_) p_.sprites.push_back(std::move(s));
  }

  void sound(Location loc) {
    SoundDecl s;
    s.loc = loc;
    if (!expectString(s.name, "the sound's name in quotes") || !expectWord("FILE")) return;
    s.file = fileName();
    expectLineEnd();
    if (!lineFailed_) p_.sounds.push_back(std::move(s));
  }

  // "ON name" or "ON SLOT n", then RUN name or a block through END ON.
  void event(std::vector<EventDecl>& list, Location loc, bool card) {
    EventDecl e;
    e.loc = loc;
    const Token* t = peek();
    if (acceptWord("SLOT")) {
      const Token* n = peek();
      // The slot must be a whole number from 0 to 17 on a card, or from 0 to 255 for the game; 3.5
      // and -1 are refused.
      if (!n || n->kind != Tok::Number || n->number != double(int(n->number)) || n->number < 0 ||
          n->number > (card ? 17 : 255)) {
        failHere(card ? "a slot number from 0 to 17" : "a slot number from 0 to 255");
        return;
      }
      e.slot = int(n->number);
      ++pos_;
    } else if (t && t->kind == Tok::Ident) {
      const SlotInfo* slot = eventNamed(text(*t), card);
      if (!slot) {
        const auto names = eventNames(card);
        fail(at(*t), std::string("unknown ") + (card ? "card" : "game") + " event '" +
                         std::string(text(*t)) + "'" + didYouMean(text(*t), names));
        return;
      }
      e.slot = slot->slot;
      ++pos_;
    } else {
      failHere("an event's name");
      return;
    }
    // The event is stored even when its script did not parse.
    scriptOrBlock(e.script, loc, "ON", true);
    list.push_back(e);
  }

  // After a declaration's head: RUN name, DO and a block, or (blockByDefault) a block.
  void scriptOrBlock(ScriptRef& ref, Location loc, std::string_view endWord, bool blockByDefault) {
    if (acceptWord("RUN")) {
      runReference(ref, loc);
      expectLineEnd();
      return;
    }
    // Without blockByDefault, a head with neither RUN nor DO has no script, and its line must end
    // there.
    if (!blockByDefault) {
      if (!acceptWord("DO")) {
        expectLineEnd();
        return;
      }
    }
    expectLineEnd();
    block(ref, loc, endWord, kAllowNone);
  }

  // The quoted sound name, then WAIT and LOOP in any order and number; present is set even when
  // the name is missing.
  void soundRef(SoundRef& s) {
    s.loc = here();
    s.present = true;
    if (!expectString(s.name, "the sound's name in quotes")) return;
    while (true) {
      if (acceptWord("WAIT")) s.wait = true;
      else if (acceptWord("LOOP")) s.loop = true;
      else break;
    }
  }

  void card(Location loc) {
    CardDecl c;
    c.loc = loc;
    // The name is optional, so CARD alone gives an unnamed card.
    if (peek() && peek()->kind == Tok::Ident) {
      Location nameLoc;
      expectName(c.name, nameLoc, "the card's name");
    }
    expectLineEnd();
    bool hasText = false;
    lines(loc, "CARD", [&] {
      const Token* t = peek();
      if (!t || t->kind != Tok::Ident) {
        failHere("a card item");
        return;
      }
      const std::string_view w = text(*t);
      const Location itemLoc = at(*t);
      ++pos_;
      if (equalsIgnoringCase(w, "ON")) return event(c.events, itemLoc, true);
      if (equalsIgnoringCase(w, "BUTTON")) return button(c, itemLoc);
      if (equalsIgnoringCase(w, "CLICKAREA")) return clickArea(c, itemLoc);
      if (equalsIgnoringCase(w, "TEXT")) {
        // A second TEXT is reported and still read.
        if (hasText) d_.error(itemLoc, "a card has one TEXT");
        hasText = true;
        return cardText(c, itemLoc);
      }
      const struct {
        std::string_view word;
        bool* flag;
      } flags[] = {{"FramePicture", &c.framePicture},
                   {"FrameText", &c.frameText},
                   {"WidePicture", &c.widePicture},
                   {"DoPlaySound", &c.doPlaySound}};
      for (const auto& f : flags) {
        if (equalsIgnoringCase(w, f.word)) {
          *f.flag = true;
          expectLineEnd();
          return;
        }
      }
      if (equalsIgnoringCase(w, "Picture")) c.picture = fileName();
      else if (equalsIgnoringCase(w, "Color")) c.colour = value();
      else if (equalsIgnoringCase(w, "PaintMode")) c.paintMode = value();
      else if (equalsIgnoringCase(w, "Sound")) soundRef(c.sound);
      else {
        fail(itemLoc, "unknown card item '" + std::string(w) + "'" + didYouMean(w, cardItemWords()));
        return;
      }
      expectLineEnd();
    });
    p_.cards.push_back(std::move(c));
  }

  // TEXT FILE "f" (plain), TEXT RTF FILE "f", TEXT RTF "text", or TEXT or TEXT RTF alone followed
  // by lines through END TEXT. A plain block is converted with plainTextToRtf, and an RTF block is
  // kept as written.
  void cardText(CardDecl& c, Location loc) {
    const bool rtf = acceptWord("RTF");
    if (acceptWord("FILE")) {
      FileName f = fileName();
      expectLineEnd();
      c.textFile = std::move(f);
      c.textFilePlain = !rtf;
      return;
    }
    if (rtf && peek() && peek()->kind == Tok::String) {
      expectString(c.rtf, "the RTF text");
      expectLineEnd();
      return;
    }
    expectLineEnd();
    std::string block;
    // rawBlock takes the following lines straight from the lexer, so the next readLine starts
    // after END TEXT.
    if (!lex_->rawBlock(block)) {
      d_.error(loc, "this TEXT has no END TEXT");
      return;
    }
    c.rtf = rtf ? block : plainTextToRtf(block);
  }

  // GOTO, MENU, MENUCODE and SOUND of buttons and click areas.
  template <typename Decl>
  bool commonAttribute(Decl& d) {
    if (acceptWord("GOTO")) d.goTo = value();
    else if (acceptWord("MENU")) d.menu = value();
    else if (acceptWord("MENUCODE")) d.menuCode = value();
    else if (acceptWord("SOUND")) soundRef(d.sound);
    else if (acceptWord("DISABLED")) d.disabled = true;
    else return false;
    return true;
  }

  // RUN name or DO at the end of a button's or click area's line.
  template <typename Decl>
  bool scriptAttribute(Decl& d, Location loc, std::string_view endWord) {
    if (isWord(peek(), "RUN") || isWord(peek(), "DO")) {
      // RUN or DO ends the attribute list; a DO block takes the lines after this one through END
      // endWord.
      scriptOrBlock(d.script, loc, endWord, false);
      return true;
    }
    return false;
  }

  // The button is added even when an attribute failed, with whatever was read before the failure.
  void button(CardDecl& c, Location loc) {
    ButtonDecl b;
    b.loc = loc;
    if (!expectString(b.caption, "the button's caption in quotes")) return;
    while (!atLineEnd() && !lineFailed_) {
      if (commonAttribute(b)) continue;
      if (acceptWord("BOLD")) b.bold = true;
      else if (acceptWord("ITALIC")) b.italic = true;
      else if (acceptWord("UNDERLINE")) b.underline = true;
      else if (acceptWord("HIDDEN")) b.hidden = true;
      else if (scriptAttribute(b, loc, "BUTTON")) break;
      else {
        const std::string w = peek() ? std::string(text(*peek())) : std::string();
        fail(here(), "unknown button attribute " + describe(peek()) + didYouMean(w, buttonWords()));
      }
    }
    c.buttons.push_back(std::move(b));
  }

  void clickArea(CardDecl& c, Location loc) {
    AreaDecl a;
    a.loc = loc;
    // AT left, top SIZE width, height come first and in this order; a missing word or comma drops
    // the area.
    if (!expectWord("AT")) return;
    a.left = value();
    if (!expect(Tok::Comma, "',' between left and top")) return;
    a.top = value();
    if (!expectWord("SIZE")) return;
    a.width = value();
    if (!expect(Tok::Comma, "',' between width and height")) return;
    a.height = value();
    while (!atLineEnd() && !lineFailed_) {
      if (commonAttribute(a)) continue;
      if (acceptWord("INVERT")) a.invert = true;
      else if (acceptWord("ONDOWN")) a.onDown = true;
      else if (scriptAttribute(a, loc, "CLICKAREA")) break;
      else {
        const std::string w = peek() ? std::string(text(*peek())) : std::string();
        fail(here(), "unknown click-area attribute " + describe(peek()) + didYouMean(w, clickAreaWords()));
      }
    }
    c.areas.push_back(std::move(a));
  }

  // METHOD name [NAME "stored"] (formals) [TYPE value], then RUN or a block through END METHOD.
  // The formals are read with the call-argument parser and stored in args like a call's arguments.
  void method(Location loc) {
    MethodDecl m;
    m.loc = loc;
    Location nameLoc;
    if (!expectName(m.name, nameLoc, "the method's name")) return;
    m.loc = nameLoc;
    if (acceptWord("NAME")) {
      m.storedName.emplace();
      if (!expectString(*m.storedName, "the stored name in quotes")) return;
    }
    if (!expect(Tok::LParen, "'(' and the method's parameters")) return;
    if (!arguments(m.formals, m.formalCount)) return;
    if (acceptWord("TYPE")) m.type = value();
    scriptOrBlock(m.body, loc, "METHOD", true);
    p_.methods.push_back(std::move(m));
  }

  void menuItem(Location loc) {
    MenuItemDecl m;
    m.loc = loc;
    if (!expectString(m.text, "the item's text in quotes")) return;
    // KEY is optional; once given, its quoted shortcut is required.
    if (acceptWord("KEY") && !expectString(m.shortcut, "the shortcut in quotes")) return;
    scriptOrBlock(m.script, loc, "MENUITEM", false);
    p_.menuItems.push_back(std::move(m));
  }

  // A SCRIPT's body is a block of statements; a RUN line in it is reported and the script is not
  // stored.
  void namedScript(Location loc) {
    NamedDecl n;
    Location nameLoc;
    if (!expectName(n.name, nameLoc, "the script's name")) return;
    n.loc = nameLoc;
    expectLineEnd();
    ScriptRef ref;
    block(ref, loc, "SCRIPT", kAllowNone);
    if (ref.kind != ScriptRef::Inline) {
      d_.error(loc, "a SCRIPT holds statements, not RUN");
      return;
    }
    n.index = ref.block;
    p_.scripts.push_back(n);
  }

  // The loader turns the name into a file index and reports its own failures. A nested Parser with
  // its own line state reads the file one level deeper into the same Program, so the included
  // declarations are appended where INCLUDE stood.
  void includeFile(Location loc) {
    FileName f = fileName();
    expectLineEnd();
    if (lineFailed_) return;
    if (includeDepth_ >= kMaxIncludeDepth) {
      d_.error(loc, "INCLUDE nested more than " + std::to_string(kMaxIncludeDepth) + " deep");
      return;
    }
    if (!include_) {
      d_.error(loc, "INCLUDE needs files, and this compile reads none");
      return;
    }
    const std::optional<uint32_t> index = include_(f, d_);
    if (!index) return;
    const int depth = includeDepth_;
    Parser nested(d_, p_, include_);
    nested.parseFile(*index, depth + 1);
  }

  Diagnostics& d_;
  Program& p_;
  const IncludeLoader& include_;
  // Points at the Lexer local to the parseFile call in progress.
  Lexer* lex_ = nullptr;
  int includeDepth_ = 0;
  std::vector<Token> line_;
  size_t pos_ = 0;
  // Usually line_.size(), but lowered while one part of a line is parsed on its own.
  size_t limit_ = 0;
  // Set by unreadLine, so the next readLine returns line_ again.
  bool pending_ = false;
  bool lineFailed_ = false;
  // Nesting depth shared by expressions and blocks, kept by DepthGuard.
  int depth_ = 0;
  // Used as stacks with marks, so nested argument and statement lists stack on one vector and are
  // copied out in order.
  std::vector<Index> scratch_;
  std::vector<Index> stmtScratch_;
};

}  // namespace

// Parses the file at include depth 0 with a fresh Parser for each call.
void parseSource(Diagnostics& diagnostics, uint32_t file, Program& program,
                 const IncludeLoader& include) {
  Parser(diagnostics, program, include).parseFile(file, 0);
}

}  // namespace qm::authoring
