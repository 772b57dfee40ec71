/*
 * Expands QM_COMMAND_LIST into a constant CommandInfo table and builds a code-to-row index at
 * compile time, so findCommand is a bounds check and one array read. A static_assert keeps the
 * codes strictly ascending and below kFirstMethodCode. The index array's size and the order of
 * allCommands depend on that check.
 */
#include "script/CommandTable.h"

#include <array>
#include <cstddef>

namespace qm {

namespace {

constexpr CommandInfo kCommands[] = {
#define QM_COMMAND_INFO(code, name, family, handler, shape, meaning) \
  {code, #name, CommandFamily::family, shape, meaning},
    QM_COMMAND_LIST(QM_COMMAND_INFO)
#undef QM_COMMAND_INFO
};

constexpr bool codesAscendAndFit() {
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    if (kCommands[i].code >= kFirstMethodCode) return false;
    // Strictly ascending, so a duplicated code fails the build as well as one out of order.
    if (i > 0 && kCommands[i].code <= kCommands[i - 1].code) return false;
  }
  return true;
}
static_assert(codesAscendAndFit(), "command codes must ascend and stay below the method codes");

// Position in kCommands for each code, -1 where the code has no command.
constexpr auto kIndexByCode = [] {
  // Sized by kFirstMethodCode, which the static_assert guarantees covers every command code. Gaps
  // such as code 83 stay -1, so findCommand returns nullptr for them.
  std::array<int16_t, kFirstMethodCode> index{};
  index.fill(-1);
  for (std::size_t i = 0; i < std::size(kCommands); ++i)
    index[kCommands[i].code] = static_cast<int16_t>(i);
  return index;
}();

}  // namespace

const CommandInfo* findCommand(uint16_t code) {
  // Method-call codes would index past the array, so they are refused before the lookup.
  if (code >= kFirstMethodCode) return nullptr;
  const int16_t i = kIndexByCode[code];
  return i < 0 ? nullptr : &kCommands[i];
}

const CommandInfo* findCommandByName(std::string_view name) {
  // A linear scan over the table; it is only used for lookups by name.
  for (const CommandInfo& info : kCommands)
    if (name == info.name) return &info;
  return nullptr;
}

std::span<const CommandInfo> allCommands() {
  return kCommands;
}

const char* commandFamilyName(CommandFamily family) {
  switch (family) {
    case CommandFamily::Nop: return "Nop";
    case CommandFamily::Assign: return "Assign";
    case CommandFamily::Return: return "Return";
    case CommandFamily::Array: return "Array";
    case CommandFamily::Flow: return "Flow";
    case CommandFamily::FieldButtonFile: return "FieldButtonFile";
    case CommandFamily::Socket: return "Socket";
    case CommandFamily::Sprite: return "Sprite";
    case CommandFamily::Movie: return "Movie";
    case CommandFamily::Misc: return "Misc";
    case CommandFamily::Draw: return "Draw";
    case CommandFamily::For: return "For";
    case CommandFamily::Select: return "Select";
    case CommandFamily::If: return "If";
  }
  return "?";
}

}  // namespace qm
