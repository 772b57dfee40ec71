/*
 * Maps names in the authoring language to the game's command, function, event and named-value
 * tables, and maps codes and slots back to names. Each lookup table by name is built once, on
 * first use, in a function-local static and compares names ignoring case. The word lists are only
 * exposed as spans. arityOf and positionsFor read a shape string in which each character is one
 * argument, brackets mark optional arguments and a final parenthesised group repeats without
 * bound.
 */
#include "authoring/Language.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "authoring/Diagnostics.h"

namespace qm::authoring {

namespace {

// HandleDoMenu's numbers, as buttons and click areas name them.
constexpr NamedValue kMenuActions[] = {
    {"NewGame", 0, "runs the game's NewGame script"},
    {"OpenGame", 1, "runs the game's OpenGameMenu script"},
    {"SaveGame", 2, "runs the game's SaveGame script"},
    {"Quit", 3, "ends the game (its close scripts run)"},
    {"About", 4, "shows the About window"},
};

// Where the card's paint draws the live sprites.
constexpr NamedValue kPaintModes[] = {
    {"SpritesFirst", 0, "sprites drawn before the paint scripts"},
    {"SpritesAfterCard", 1, "sprites drawn between the card's and the game's paint script"},
    {"NoSprites", 2, "no sprites on this card (3 does the same)"},
};

// isReserved matches these in any letter case, because its set uses the case-insensitive hash and
// equality.
constexpr std::string_view kReserved[] = {
    "ARGS",   "CASE", "COMMAND", "DIM",  "ELSE",  "ELSEIF",  "END",    "EXIT",
    "EXPR",   "FOR",  "IF",      "IF2",  "JOIN",  "LET",     "LIST",   "NEXT",
    "OPERAND", "REDIM", "REM",   "RETURN", "RUN", "SELECT", "STEP",  "THEN",
    "TO",
};

// These lists are only handed out through the span accessors below; nothing in this file looks
// words up in them.
constexpr std::string_view kTopLevelWords[] = {
    "GAME", "VAR", "ARRAY", "CONST", "SPRITE", "SOUND", "ON", "CARD",
    "METHOD", "MENUITEM", "SCRIPT", "PARAM", "INCLUDE",
};
constexpr std::string_view kSettingWords[] = {
    "About", "WindowSize", "FirstCard", "Centered", "HideDesktop", "FullScreen",
    "NewGameMenu", "OpenSaveMenus", "HideTitleBar", "HideMenuBar", "GameMenu", "GameMenuTitle",
};
constexpr std::string_view kCardWords[] = {
    "Picture", "Color", "FramePicture", "FrameText", "WidePicture", "DoPlaySound",
    "PaintMode", "Sound", "TEXT", "BUTTON", "CLICKAREA", "ON",
};
constexpr std::string_view kButtonWords[] = {
    "GOTO", "MENU", "MENUCODE", "SOUND", "BOLD", "ITALIC", "UNDERLINE", "DISABLED", "HIDDEN",
    "RUN", "DO",
};
constexpr std::string_view kAreaWords[] = {
    "GOTO", "MENU", "MENUCODE", "SOUND", "INVERT", "ONDOWN", "DISABLED", "RUN", "DO",
};
constexpr std::string_view kOtherWords[] = {
    "PICTURE", "MASK", "SCRAMBLED", "KEY", "FILE", "SLOT", "NAME", "TYPE", "RTF",
    "WAIT", "LOOP", "AT", "SIZE", "RGB",
};

// Only ASCII letters and underscore can start a name; isIdentifier also allows digits after the
// first character.
bool isIdentStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Strips exactly one trailing '$', so "A$$" becomes "A$" and an empty name stays empty.
std::string_view withoutDollar(std::string_view name) {
  if (!name.empty() && name.back() == '$') name.remove_suffix(1);
  return name;
}

// With the case-insensitive hash and equality, "print" and "PRINT" find the same entry.
template <typename V>
using NameTable = std::unordered_map<std::string_view, V, CaseInsensitiveHash, CaseInsensitiveEqual>;

// The tables by name, made once: names are looked up for every statement and value.
const NameTable<const CommandInfo*>& commandsByName() {
  // Built on the first call only; the language makes this initialisation thread-safe. If two
  // commands share a name, emplace keeps the first one.
  static const auto table = [] {
    NameTable<const CommandInfo*> t;
    for (const CommandInfo& c : allCommands()) t.emplace(c.name, &c);
    return t;
  }();
  return table;
}

// The four function lists by name, in the order of FunctionList.
const FunctionInfo* findIn(FunctionList list, std::string_view name) {
  static const auto tables = [] {
    std::array<NameTable<const FunctionInfo*>, 4> t;
    const std::span<const FunctionInfo> lists[] = {numFunctionsNoParams(), numFunctionsWithParams(),
                                                   strFunctionsNoParams(), strFunctionsWithParams()};
    for (size_t i = 0; i < 4; ++i)
      for (const FunctionInfo& f : lists[i]) t[i].emplace(f.name, &f);
    return t;
  }();
  // The FunctionList value is used directly as the array index, so the spans above must stay in
  // the same order as its enumerators.
  const auto& table = tables[size_t(list)];
  const auto it = table.find(name);
  return it == table.end() ? nullptr : it->second;
}

}  // namespace

// Kinds 0 to 7 are numbers and 9 to 16 are texts. Kind 8, and anything above 16 such as 17 for
// whole number arrays, is Other.
Type typeOfKind(uint8_t kind) {
  if (kind <= 7) return Type::Number;
  if (kind >= 9 && kind <= 16) return Type::Text;
  return Type::Other;
}

const CommandInfo* commandNamed(std::string_view name) {
  const auto it = commandsByName().find(name);
  return it == commandsByName().end() ? nullptr : it->second;
}

// A value outside the four enumerators falls out of the switch and gives 0.
uint8_t FunctionRef::kind() const {
  switch (list) {
    case FunctionList::Number0: return uint8_t(OperandKind::NumFunction);
    case FunctionList::Number: return uint8_t(OperandKind::NumFunctionCall);
    case FunctionList::Text0: return uint8_t(OperandKind::StrFunction);
    case FunctionList::Text: return uint8_t(OperandKind::StrFunctionCall);
  }
  return 0;
}

// A name without '$' is tried in the number list first and then in the text list under the same
// bare name. A name with '$' only searches texts. So "LEFT" finds a text function LEFT$ when no
// number function has that name.
std::optional<FunctionRef> functionNamed(std::string_view name, bool withArguments) {
  const bool dollar = !name.empty() && name.back() == '$';
  const std::string_view bare = withoutDollar(name);
  if (!dollar) {
    const FunctionList list = withArguments ? FunctionList::Number : FunctionList::Number0;
    if (const FunctionInfo* f = findIn(list, bare)) return FunctionRef{list, f};
  }
  const FunctionList texts = withArguments ? FunctionList::Text : FunctionList::Text0;
  if (const FunctionInfo* f = findIn(texts, bare))
    return FunctionRef{texts, f};
  return std::nullopt;
}

// Any other kind, or an ID that is not in its list, gives nullopt.
std::optional<FunctionRef> functionOf(uint8_t kind, uint32_t id) {
  switch (OperandKind(kind)) {
    case OperandKind::NumFunction:
      if (const FunctionInfo* f = findNumFunction(id, false))
        return FunctionRef{FunctionList::Number0, f};
      break;
    case OperandKind::NumFunctionCall:
      if (const FunctionInfo* f = findNumFunction(id, true))
        return FunctionRef{FunctionList::Number, f};
      break;
    case OperandKind::StrFunction:
      if (const FunctionInfo* f = findStrFunction(id, false))
        return FunctionRef{FunctionList::Text0, f};
      break;
    case OperandKind::StrFunctionCall:
      if (const FunctionInfo* f = findStrFunction(id, true))
        return FunctionRef{FunctionList::Text, f};
      break;
    default: break;
  }
  return std::nullopt;
}

// Linear scan of the card or global slots; the first case-insensitive match wins.
const SlotInfo* eventNamed(std::string_view name, bool card) {
  for (const SlotInfo& s : card ? cardSlots() : globalSlots())
    if (equalsIgnoringCase(s.name, name)) return &s;
  return nullptr;
}

const SlotInfo* eventOfSlot(int slot, bool card) {
  for (const SlotInfo& s : card ? cardSlots() : globalSlots())
    if (s.slot == slot) return &s;
  return nullptr;
}

std::span<const NamedValue> menuActions() { return kMenuActions; }
std::span<const NamedValue> paintModes() { return kPaintModes; }

// The first case-insensitive match wins; nullptr when none matches.
const NamedValue* namedValue(std::span<const NamedValue> values, std::string_view name) {
  for (const NamedValue& v : values)
    if (equalsIgnoringCase(v.name, name)) return &v;
  return nullptr;
}

// Same as namedValue but matches on the number.
const NamedValue* namedValueOf(std::span<const NamedValue> values, int value) {
  for (const NamedValue& v : values)
    if (v.value == value) return &v;
  return nullptr;
}

bool isReserved(std::string_view word) {
  static const std::unordered_set<std::string_view, CaseInsensitiveHash, CaseInsensitiveEqual>
      reserved(std::begin(kReserved), std::end(kReserved));
  return reserved.count(word) > 0;
}

std::span<const std::string_view> reservedWords() { return kReserved; }
std::span<const std::string_view> topLevelWords() { return kTopLevelWords; }
std::span<const std::string_view> settingWords() { return kSettingWords; }
std::span<const std::string_view> cardItemWords() { return kCardWords; }
std::span<const std::string_view> buttonWords() { return kButtonWords; }
std::span<const std::string_view> clickAreaWords() { return kAreaWords; }
std::span<const std::string_view> otherDeclarationWords() { return kOtherWords; }

std::vector<std::string_view> commandNames() {
  std::vector<std::string_view> out;
  for (const CommandInfo& c : allCommands()) out.emplace_back(c.name);
  return out;
}

// Number functions come before text functions, each list in its table order.
std::vector<std::string_view> functionNames(bool withArguments) {
  std::vector<std::string_view> out;
  for (auto list : {withArguments ? numFunctionsWithParams() : numFunctionsNoParams(),
                    withArguments ? strFunctionsWithParams() : strFunctionsNoParams()})
    for (const FunctionInfo& f : list) out.emplace_back(f.name);
  return out;
}

std::vector<std::string_view> eventNames(bool card) {
  std::vector<std::string_view> out;
  for (const SlotInfo& s : card ? cardSlots() : globalSlots()) out.emplace_back(s.name);
  return out;
}

// Outside brackets a character counts toward both min and max; inside brackets it counts toward
// max only. A '(' makes max unbounded and ends the scan, so min only counts characters before it.
// For example, "nn[n]" gives min 2, max 3, and "n(tn)" gives min 1, max SIZE_MAX.
Arity arityOf(std::string_view shape) {
  Arity a;
  int depth = 0;
  for (size_t i = 0; i < shape.size(); ++i) {
    const char c = shape[i];
    if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == '(') {
      a.max = SIZE_MAX;
      return a;
    } else {
      ++a.max;
      if (depth == 0) ++a.min;
    }
  }
  return a;
}

// Returns one shape character per argument, or an empty string when count is out of range.
// Optional characters are taken left to right while arguments above min remain. For example,
// "n[tn]" with count 2 gives "nt".
std::string positionsFor(std::string_view shape, size_t count) {
  const Arity arity = arityOf(shape);
  if (count < arity.min || count > arity.max) return {};
  size_t extra = count - arity.min;
  std::string out;
  int depth = 0;
  size_t i = 0;
  for (; i < shape.size() && shape[i] != '('; ++i) {
    const char c = shape[i];
    if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (depth == 0) {
      out += c;
    } else if (extra > 0) {
      out += c;
      --extra;
    }
  }
  if (i < shape.size()) {
    // The group is the text between '(' and the shape's last character. It is cycled until count
    // is reached: "n(tn)" with count 4 gives "n", then "tnt", which makes "ntnt".
    const std::string_view group = shape.substr(i + 1, shape.size() - i - 2);
    for (size_t k = 0; out.size() < count; ++k) out += group[k % group.size()];
  }
  return out;
}

bool isIdentifier(std::string_view text) {
  if (text.empty() || !isIdentStart(text[0])) return false;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    // A '$' is accepted only as the last character, so "A1$" passes and "A$B" fails.
    if (c == '$' && i + 1 == text.size()) break;
    if (!isIdentStart(c) && !(c >= '0' && c <= '9')) return false;
  }
  // A lone underscore is rejected, while "_x" is accepted.
  return text != "_";
}

}  // namespace qm::authoring
