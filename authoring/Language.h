#pragma once
// What the compiler, the decompiler and the reference of docs/authoring.md share about the
// language: the names of commands, functions and events (from the player's own tables, so the
// language cannot drift from the player), the reserved words, the named values of record fields
// and how a command's shape assigns its parameters.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameGlobals.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"

namespace qm::authoring {

// Value types of expressions. Other: an operand that is neither (an argument list, a whole
// array, a kind the player does not know).
enum class Type : uint8_t { Number, Text, Other };

// Operand kinds 0 to 7 are numbers, 9 to 16 texts.
Type typeOfKind(uint8_t kind);

// Commands by their table name, letter case ignored.
const CommandInfo* commandNamed(std::string_view name);

enum class FunctionList : uint8_t { Number0, Number, Text0, Text };
struct FunctionRef {
  FunctionList list;
  const FunctionInfo* info;
  bool text() const { return list == FunctionList::Text0 || list == FunctionList::Text; }
  bool withArguments() const { return list == FunctionList::Number || list == FunctionList::Text; }
  uint8_t kind() const;  // the operand kind of a call: 2, 3, 12 or 13
};
// A function by name, letter case ignored; a text function may be written with a final "$".
std::optional<FunctionRef> functionNamed(std::string_view name, bool withArguments);
// The function of an operand kind (2, 3, 12, 13) and ID, if the tables list it.
std::optional<FunctionRef> functionOf(uint8_t kind, uint32_t id);

// Event slots by name, letter case ignored (card or game events).
const SlotInfo* eventNamed(std::string_view name, bool card);
const SlotInfo* eventOfSlot(int slot, bool card);

// Named values of record fields: menu actions of buttons and click areas, paint modes of cards.
struct NamedValue {
  const char* name;
  int value;
  const char* meaning;
};
std::span<const NamedValue> menuActions();
std::span<const NamedValue> paintModes();
const NamedValue* namedValue(std::span<const NamedValue> values, std::string_view name);
const NamedValue* namedValueOf(std::span<const NamedValue> values, int value);

// Words with a meaning of their own wherever a statement or an expression can stand; no name
// can be one of them.
bool isReserved(std::string_view word);
std::span<const std::string_view> reservedWords();

// The words of declarations and of their parts. They are not reserved: a variable may be called
// text$ or sound; they count only where a declaration, a setting or an attribute stands.
std::span<const std::string_view> topLevelWords();
std::span<const std::string_view> settingWords();
std::span<const std::string_view> cardItemWords();
std::span<const std::string_view> buttonWords();
std::span<const std::string_view> clickAreaWords();
// The other words of declarations (PICTURE, MASK, WAIT, AT, ...).
std::span<const std::string_view> otherDeclarationWords();

// Names an author may have meant, for "did you mean" hints.
std::vector<std::string_view> commandNames();
std::vector<std::string_view> functionNames(bool withArguments);
std::vector<std::string_view> eventNames(bool card);

// How a shape reads count parameters: one position character per parameter ('n', 't', 'x',
// '@', 'a', 'v', 's', '#', '$', 'r'). Optional positions are taken from left to right; a final
// repeat group repeats. Empty when count is outside arityOf(shape).
struct Arity {
  size_t min = 0;
  size_t max = 0;  // SIZE_MAX with a repeat group
};
Arity arityOf(std::string_view shape);
std::string positionsFor(std::string_view shape, size_t count);

// True for text that can stand as a name: an ASCII letter or _, then letters, digits and _,
// with an optional final "$".
bool isIdentifier(std::string_view text);

}  // namespace qm::authoring
