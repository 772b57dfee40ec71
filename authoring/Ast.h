#pragma once
// The parsed game: what the parser reads from the sources, before names are resolved. Nodes
// live in flat arrays of the Program and refer to each other by index.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/Diagnostics.h"

namespace qm::authoring {

using Index = uint32_t;
inline constexpr Index kNoIndex = 0xFFFFFFFFu;

// Bytes of a decoded text in Program::texts.
struct TextSpan {
  uint32_t start = 0;
  uint32_t length = 0;
};

enum class ExprKind : uint8_t {
  Number,     // number
  Text,       // text
  Name,       // name
  Call,       // name(args)
  Negate,     // -a
  Binary,     // a op b; op is one of + - * / backslash
  Concat,     // a & b
  Paren,      // (a)
  Raw,        // #n
  Operand,    // OPERAND(kind, value, pointer): args
  MathRecord, // EXPR(term, op, term, ...): args
  Join,       // JOIN(piece, ...): args
  Args,       // ARGS(element, ...): args; only as the sole argument of a call
  List,       // LIST(element, ...): args; only as OPERAND's value
  ScriptRef,  // RUN name or RUN #n; only as an element of a COMMAND
};

struct Expr {
  ExprKind kind = ExprKind::Number;
  char op = 0;
  Location loc;
  Index a = kNoIndex;  // first child; for calls and forms with arguments: first in Program::args
  Index b = kNoIndex;  // second child; for calls and forms: the argument count
  double number = 0;
  uint32_t raw = 0;
  std::string_view name;  // Name, Call, ScriptRef (empty for RUN #n)
  TextSpan text;
};

// Where a block of statements goes (a THEN part, a case, a loop body, an event's script).
struct ScriptRef {
  enum Kind : uint8_t {
    None,    // no script (index 0) because nothing was written
    Inline,  // a block written in place
    Named,   // RUN name: a SCRIPT declared elsewhere
    Raw,     // RUN #n
  };
  Kind kind = None;
  Location loc;
  Index block = kNoIndex;
  std::string_view name;
  uint32_t raw = 0;
};

enum class StmtKind : uint8_t {
  Assign,   // a = b
  Command,  // name args: a command by its table name, or a method call
  Generic,  // COMMAND name|#code elements
  If,       // IF a op b THEN ... ELSE ... END IF
  Select,   // SELECT CASE a ... END SELECT
  For,      // FOR name = a TO b ... NEXT
  Return,   // RETURN [a]
  ExitFor,  // EXIT FOR
  Dim,      // DIM name(a) / REDIM name(a)
};

struct Case {
  Index value = kNoIndex;
  ScriptRef body;
};

struct Stmt {
  StmtKind kind = StmtKind::Command;
  Location loc;
  std::string_view name;  // Command, Generic (empty with a code), For's variable, Dim's array
  Location nameLoc;
  uint32_t code = 0;      // Generic with #code
  bool rawList = false;   // Generic: LIST #n, a list index that names no list
  uint32_t listIndex = 0;
  Index a = kNoIndex;
  Index b = kNoIndex;
  uint8_t op = 0;         // If: 1 <>, 2 =, 3 >, 4 <, 5 >=, 6 <=
  bool alternate = false; // If: written IF2; Dim: REDIM
  Index args = 0;         // Command, Generic: first argument in Program::args
  Index argCount = 0;
  ScriptRef then;         // If's THEN, For's body
  ScriptRef otherwise;    // If's ELSE
  bool hasElse = false;
  Index cases = 0;        // Select: first case in Program::cases
  Index caseCount = 0;
  ScriptRef defaultCase;
  bool hasDefault = false;
};

struct Block {
  Location loc;
  Index first = 0;  // in Program::blockStmts
  Index count = 0;
};

// A literal attribute value: a constant expression, folded by the compiler.
struct ValueRef {
  Location loc;
  Index expr = kNoIndex;
  bool present() const { return expr != kNoIndex; }
};

struct SoundRef {
  Location loc;
  std::string name;
  bool present = false;
  bool wait = false;
  bool loop = false;
};

// A file the source names, relative to the source that names it.
struct FileName {
  Location loc;
  std::string name;
  uint32_t fromFile = 0;  // the source file whose folder it is relative to
};

struct ButtonDecl {
  Location loc;
  std::string caption;
  ValueRef goTo;
  ValueRef menu;           // MENU action: DoTheMenu and Domenu
  ValueRef menuCode;       // MENUCODE n: Domenu alone
  SoundRef sound;
  bool bold = false, italic = false, underline = false;
  bool disabled = false, hidden = false;
  ScriptRef script;
};

struct AreaDecl {
  Location loc;
  ValueRef left, top, width, height;
  ValueRef goTo;
  ValueRef menu;
  ValueRef menuCode;
  SoundRef sound;
  bool invert = false, onDown = false, disabled = false;
  ScriptRef script;
};

struct EventDecl {
  Location loc;
  int slot = 0;
  ScriptRef script;
};

struct CardDecl {
  Location loc;
  std::string_view name;
  std::optional<FileName> picture;
  ValueRef colour;
  bool framePicture = false, frameText = false, widePicture = false, doPlaySound = false;
  ValueRef paintMode;
  SoundRef sound;
  std::string rtf;  // the card's text as RTF
  std::optional<FileName> textFile;  // TEXT [RTF] FILE: read when compiling
  bool textFilePlain = false;        // the file holds the plain form, not RTF
  std::vector<ButtonDecl> buttons;
  std::vector<AreaDecl> areas;
  std::vector<EventDecl> events;
};

struct SpriteDecl {
  Location loc;
  std::string name;
  FileName picture;
  std::optional<FileName> mask;
  bool scrambled = false;
  ValueRef key;
};

struct SoundDecl {
  Location loc;
  std::string name;
  FileName file;
};

struct MethodDecl {
  Location loc;
  std::string_view name;
  std::optional<std::string> storedName;  // NAME "text": the name the game file keeps
  Index formals = 0;                      // in Program::args
  Index formalCount = 0;
  ValueRef type;
  ScriptRef body;
};

struct MenuItemDecl {
  Location loc;
  std::string text;
  std::string shortcut;
  ScriptRef script;
};

struct NamedDecl {  // SCRIPT, PARAM, CONST
  Location loc;
  std::string_view name;
  Index index = kNoIndex;  // the block (SCRIPT) or the expression (PARAM, CONST)
};

struct VarDecl {
  Location loc;
  std::string_view name;
  bool array = false;
};

struct Settings {
  bool seen = false;  // a GAME block was given
  Location loc;
  std::string name;
  std::optional<std::string> about;
  ValueRef windowSize;
  ValueRef firstCard;
  bool centered = false, hideDesktop = false, fullScreen = false, newGameMenu = false,
       openSaveMenus = false, hideTitleBar = false, hideMenuBar = false;
  bool gameMenu = false;  // HasGameMenu
  std::optional<std::string> gameMenuTitle;
};

struct Program {
  std::vector<Expr> exprs;
  std::vector<Index> args;  // arguments of calls and forms, formals of methods
  std::vector<Stmt> stmts;
  std::vector<Index> blockStmts;
  std::vector<Block> blocks;
  std::vector<Case> cases;
  std::string texts;  // decoded text literals

  Settings settings;
  std::vector<VarDecl> vars;
  std::vector<NamedDecl> constants;
  std::vector<NamedDecl> scripts;
  std::vector<NamedDecl> params;
  std::vector<SpriteDecl> sprites;
  std::vector<SoundDecl> sounds;
  std::vector<EventDecl> globalEvents;
  std::vector<CardDecl> cards;
  std::vector<MethodDecl> methods;
  std::vector<MenuItemDecl> menuItems;

  std::string_view text(TextSpan s) const { return std::string_view(texts).substr(s.start, s.length); }
};

}  // namespace qm::authoring
