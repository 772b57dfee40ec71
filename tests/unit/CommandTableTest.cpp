/*
 * Checks the command and function tables against facts written out here independently of them:
 * fixed enum values, the family of each command code, the handler each code dispatches to, names
 * that are unique and find their own rows, and the grammar of argument shapes. kRoutes and routeOf
 * give the expected family for each code below kFirstMethodCode. validShape and positions check
 * and measure the shape strings of commands and of the four function lists. The function tests
 * look up each entry by id and by name in its own list and expect that same entry back.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "interpreter/CommandHandlers.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"

namespace qm {
namespace {

// These pin enum values at compile time, so reordering Cmd, NumFn or StrFn0 fails the build rather
// than a test.
static_assert(static_cast<uint16_t>(Cmd::GoCard) == 20);
static_assert(static_cast<uint16_t>(Cmd::If2) == 90);
static_assert(static_cast<uint16_t>(NumFn::Round) == 0);
static_assert(static_cast<uint16_t>(StrFn0::LastKeyUp) == 17);

// The families of the commands, written out independently of the table: rows tested in order.
struct Route {
  // first and last are both inclusive; a single code has first equal to last.
  int first;
  int last;
  CommandFamily family;
};
// The rows do not overlap and together cover every code from 0 to 120 except 1, 83, 84, 87, 89,
// 92, 93 and 94, the same gaps the noCommand set lists below.
constexpr Route kRoutes[] = {
    {75, 75, CommandFamily::Assign},
    {2, 2, CommandFamily::Assign},
    {3, 3, CommandFamily::Assign},
    {49, 49, CommandFamily::Return},
    {4, 5, CommandFamily::Array},
    {81, 81, CommandFamily::Array},
    {85, 85, CommandFamily::Array},
    {107, 110, CommandFamily::Array},
    {115, 116, CommandFamily::Array},
    {119, 120, CommandFamily::Array},
    {6, 18, CommandFamily::Flow},
    {20, 25, CommandFamily::Flow},
    {28, 48, CommandFamily::FieldButtonFile},
    {50, 54, CommandFamily::Socket},
    {106, 106, CommandFamily::Socket},
    {111, 111, CommandFamily::Socket},
    {55, 69, CommandFamily::Sprite},
    {113, 113, CommandFamily::Sprite},
    {118, 118, CommandFamily::Sprite},
    {70, 74, CommandFamily::Movie},
    {26, 27, CommandFamily::Misc},
    {76, 80, CommandFamily::Misc},
    {82, 82, CommandFamily::Misc},
    {91, 91, CommandFamily::Misc},
    {95, 105, CommandFamily::Draw},
    {112, 112, CommandFamily::Draw},
    {114, 114, CommandFamily::Draw},
    {117, 117, CommandFamily::Draw},
    {86, 86, CommandFamily::For},
    {19, 19, CommandFamily::Select},
    {88, 88, CommandFamily::If},
    {90, 90, CommandFamily::If},
    {0, 0, CommandFamily::Nop},
};

// Linear scan that returns the first row whose inclusive range holds code, or nullptr when no row
// does.
const Route* routeOf(int code) {
  for (const Route& r : kRoutes)
    if (code >= r.first && code <= r.last) return &r;
  return nullptr;  // method call
}

TEST(CommandTable, EveryCodeBelongsToItsFamily) {
  // Codes below kFirstMethodCode that must have neither a table row nor a route.
  const std::set<int> noCommand = {1, 83, 84, 87, 89, 92, 93, 94};
  for (int code = 0; code < kFirstMethodCode; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    const CommandInfo* info = findCommand(static_cast<uint16_t>(code));
    if (noCommand.count(code)) {
      EXPECT_EQ(info, nullptr);
      EXPECT_EQ(routeOf(code), nullptr);
      continue;
    }
    ASSERT_NE(info, nullptr);
    ASSERT_NE(routeOf(code), nullptr);
    // The row's own code field must equal the key it was found by.
    EXPECT_EQ(info->code, code);
    EXPECT_EQ(info->family, routeOf(code)->family) << commandFamilyName(info->family);
  }
  // The table must hold exactly as many rows as the loop found codes.
  EXPECT_EQ(allCommands().size(), kFirstMethodCode - noCommand.size());
  // Codes from 121 upwards, up to the largest uint16_t, have no row.
  for (uint16_t code : {121, 122, 1000, 65535}) EXPECT_EQ(findCommand(code), nullptr) << code;
}

// The dispatch is one lookup: each code leads to the handler its row names, and a command is
// its row and its function. EXIT FOR was moved beside the FOR loop by moving its function
// alone (commands::exitFor, interpreter/commands/ControlCommands.cpp): nothing else names it.
TEST(CommandTable, EachCodeLeadsToTheHandlerItsRowNames) {
  const struct {
    Cmd code;
    CommandHandler handler;
  } cases[] = {
      {Cmd::Nop, &commands::nop},
      {Cmd::SetNumberVariable, &commands::setNumberVariable},
      {Cmd::GoCard, &commands::goCard},
      {Cmd::Note, &commands::note},
      {Cmd::Caution, &commands::caution},
      {Cmd::TextStyle30, &commands::moveCaretAndEvaluate},
      {Cmd::ExitFor, &commands::exitFor},
      {Cmd::For, &commands::forLoop},
      {Cmd::If, &commands::ifThen},
      {Cmd::If2, &commands::ifThen},
      {Cmd::SpriteSetTint, &commands::spriteSetTint},
      {Cmd::ShuffleArray, &commands::shuffleArray},
  };
  // On failure the row's name is printed, which needs findCommand to find every code in cases.
  for (const auto& c : cases)
    EXPECT_EQ(commandHandler(uint16_t(c.code)), c.handler) << findCommand(uint16_t(c.code))->name;
  // Every listed code has a handler; codes without a row have none (they call methods).
  for (int code = 0; code < 65536; ++code)
    EXPECT_EQ(commandHandler(uint16_t(code)) != nullptr, findCommand(uint16_t(code)) != nullptr)
        << code;
}

TEST(CommandTable, NamesAreUniqueAndRoundTrip) {
  std::set<std::string_view> names;
  for (const CommandInfo& info : allCommands()) {
    // insert reports false for a name already seen, which fails the check for any duplicate.
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    EXPECT_EQ(findCommandByName(info.name), &info) << info.name;
  }
  // Only the exact-case spelling "GoCard" names a command.
  EXPECT_EQ(findCommandByName("gocard"), nullptr);  // case matters
  EXPECT_EQ(findCommandByName(""), nullptr);
  EXPECT_STREQ(findCommandByName("SpriteCreate")->shape, "nt[nnnn]");
}

// Allowed characters, balanced optional brackets, and a repeat group only at the very end.
::testing::AssertionResult validShape(std::string_view shape) {
  // depth counts open '[' brackets and may never drop below zero. A '(' needs its ')' to be the
  // last character and not right after it: in "n(xs)t" the ')' is at 4 but the last index is 5, so
  // it fails. Every other character must be in the allowed set.
  int depth = 0;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = shape[i];
    if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (--depth < 0) return ::testing::AssertionFailure() << "unbalanced ]";
    } else if (c == '(') {
      const std::size_t close = shape.find(')', i);
      if (close != shape.size() - 1 || close == i + 1)
        return ::testing::AssertionFailure() << "repeat group must be final and non-empty";
    } else if (c != ')' && std::string_view("ntx@avsr#$").find(c) == std::string_view::npos) {
      return ::testing::AssertionFailure() << "bad character '" << c << "'";
    }
  }
  if (depth != 0) return ::testing::AssertionFailure() << "unclosed [";
  return ::testing::AssertionSuccess();
}

// Number of positions, optional ones included, for shapes without a repeat group.
std::size_t positions(std::string_view shape) {
  // Counts each character except the brackets, so "nt[nnnn]" gives 6.
  std::size_t n = 0;
  for (char c : shape)
    if (c != '[' && c != ']') ++n;
  return n;
}

TEST(CommandTable, ShapesAreWellFormed) {
  for (const CommandInfo& info : allCommands())
    EXPECT_TRUE(validShape(info.shape)) << info.name << " \"" << info.shape << "\"";
  EXPECT_FALSE(validShape("n(xs)t"));
  EXPECT_FALSE(validShape("n[t"));
  EXPECT_FALSE(validShape("nq"));
}

// One function list together with the id and name lookups and the withParams flag that picks which
// list they search.
struct FnList {
  const char* label;
  std::span<const FunctionInfo> table;
  bool withParams;
  const FunctionInfo* (*byId)(uint32_t, bool);
  const FunctionInfo* (*byName)(std::string_view, bool);
};

TEST(FunctionTable, ListsAreConsistent) {
  const FnList lists[] = {
      {"NumFn0", numFunctionsNoParams(), false, findNumFunction, findNumFunctionByName},
      {"NumFn", numFunctionsWithParams(), true, findNumFunction, findNumFunctionByName},
      {"StrFn0", strFunctionsNoParams(), false, findStrFunction, findStrFunctionByName},
      {"StrFn", strFunctionsWithParams(), true, findStrFunction, findStrFunctionByName},
  };
  for (const FnList& list : lists) {
    SCOPED_TRACE(list.label);
    std::set<std::string_view> names;
    for (const FunctionInfo& info : list.table) {
      SCOPED_TRACE(info.name);
      EXPECT_TRUE(names.insert(info.name).second);
      // Pointer equality with the entry itself, so two entries sharing an id or a name in the same
      // list cannot both pass.
      EXPECT_EQ(list.byId(info.id, list.withParams), &info);
      EXPECT_EQ(list.byName(info.name, list.withParams), &info);
      EXPECT_TRUE(validShape(info.shape)) << info.shape;
      // Lists without parameters must have form None and an empty shape; a Single form takes
      // exactly one position; every other form takes two or more.
      if (!list.withParams) {
        EXPECT_EQ(info.form, FunctionForm::None);
        EXPECT_STREQ(info.shape, "");
      } else if (info.form == FunctionForm::Single) {
        EXPECT_EQ(positions(info.shape), 1u) << info.shape;
      } else {
        EXPECT_GE(positions(info.shape), 2u) << info.shape;
      }
    }
    // Ids 64 and 0xFFFFFFFF are found in none of the four lists.
    EXPECT_EQ(list.byId(64, list.withParams), nullptr);
    EXPECT_EQ(list.byId(0xFFFFFFFFu, list.withParams), nullptr);
  }
}

TEST(FunctionTable, FormsAndGapsFollowTheIdTables) {
  // Id 19 in the list with arguments is AskNumber, which serves both forms.
  const FunctionInfo* askNumber = findNumFunction(19, true);
  ASSERT_NE(askNumber, nullptr);
  EXPECT_STREQ(askNumber->name, "AskNumber");
  EXPECT_TRUE(servesForm(*askNumber, false));
  EXPECT_TRUE(servesForm(*askNumber, true));

  const FunctionInfo* overlap = findNumFunction(16, true);
  ASSERT_NE(overlap, nullptr);
  EXPECT_FALSE(servesForm(*overlap, false));  // single form yields 0 without a report
  EXPECT_TRUE(servesForm(*overlap, true));
  EXPECT_FALSE(servesForm(*findNumFunction(0, true), true));

  // Unlisted IDs within the range of each list.
  EXPECT_EQ(findNumFunction(29, false), nullptr);
  EXPECT_EQ(findStrFunction(18, false), nullptr);
  EXPECT_EQ(findNumFunction(46, true), nullptr);
  EXPECT_EQ(findStrFunction(24, true), nullptr);

  // The same ID means different functions with and without arguments.
  EXPECT_STREQ(findNumFunction(0, false)->name, "ShiftDown");
  EXPECT_STREQ(findStrFunction(0, true)->name, "Str");
  EXPECT_EQ(findStrFunctionByName("Str", false), nullptr);
}

}  // namespace
}  // namespace qm
