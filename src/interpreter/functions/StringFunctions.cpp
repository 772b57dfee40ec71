// The text functions: number formatting, text editing and searching, prompts, dates, folders,
// fonts, the texts events leave behind, and joining arrays.
#include <optional>

#include "interpreter/functions/FunctionLibrary.h"
#include "interpreter/functions/PlatformQueries.h"
#include "interpreter/functions/TextOps.h"
#include "script/FunctionTable.h"
#include "support/Checked.h"
#include "support/Conversions.h"

namespace qm::functions {

namespace {

// The answer AskPrompt leaves in answer, or "" whenever AskPrompt returns false.
std::string askText(Interpreter& in, Args& a) {
  std::string answer;
  return AskPrompt(in, a, answer) ? answer : std::string();
}

std::string fontName(Interpreter& in, Args& a) {
  // The font number is evaluated first, and nothing is looked up once evaluation has stopped the
  // game.
  const int64_t k = a.integer(0);
  if (a.stopped()) return {};
  std::string name;
  // A number PlatformQueries cannot name is reported through Report with false as its last
  // argument, and the function gives "".
  if (!PlatformQueries::FontName(k, name)) {
    Report(in, "Invalid font number: " + std::to_string(k), false);
    return {};
  }
  return name;
}

// The elements of a number array as GoodStr texts between separators. Pending events are
// served after each element, and may resize the array: it is read afresh every step.
std::string joinNumbers(Interpreter& in, uint32_t arrayIndex, const std::string& separator) {
  const QMNumArray& array = checkedAt(in.globals().NumberArrays, arrayIndex);
  std::string out;
  // size() is read again on every pass, so an array shortened by an event served in
  // CooperativeYield ends the loop at its new length.
  for (std::size_t i = 0; i < array.thearray.size(); ++i) {
    if (i > 0) out += separator;
    out += GameMethods::GoodStr(array.thearray[i]);
    // The yield comes after the element is appended, so the element read before it is already in
    // out.
    in.CooperativeYield();
  }
  return out;
}

std::string joinTexts(Interpreter& in, uint32_t arrayIndex, const std::string& separator) {
  const std::vector<std::string>& a = checkedAt(in.globals().StringArrays, arrayIndex).thearray;
  // An upper bound used only to reserve: it counts a separator for every element though only n-1
  // are written, e.g. {"a","bc"} with ", " reserves 7 bytes for the 5 of "a, bc".
  std::size_t size = 0;
  for (const std::string& s : a) size += s.size() + separator.size();
  std::string out;
  out.reserve(size);
  // Unlike joinNumbers this loop never yields, so the texts are joined without serving events.
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i > 0) out += separator;
    out += a[i];
  }
  return out;
}

// The whole-array operand names a number array by kind 17 and a text array by any other kind.
std::string joinArray(Interpreter& in, Args& a) {
  // raw(0) is the operand's index, not its value; ParamType and ParamValue are both looked up by
  // it, each through checkedAt.
  const uint32_t arrayOperand = a.raw(0);
  GameGlobals& g = in.globals();
  const bool numbers = checkedAt(g.ParamType, arrayOperand) == uint8_t(OperandKind::NumArrayRef);
  const uint32_t arrayIndex = checkedAt(g.ParamValue, arrayOperand);
  // Without a second argument the separator is one space, so {"x","y"} joins to "x y".
  const std::string separator = a.Count() > 1 ? a.text(1) : std::string(" ");
  // Checked only after the separator is evaluated, so both operands are evaluated before anything
  // is joined.
  if (a.stopped()) return {};
  return numbers ? joinNumbers(in, arrayIndex, separator) : joinTexts(in, arrayIndex, separator);
}

}  // namespace

// The text functions that take no arguments, chosen by id; an id outside StrFn0 gives "". The
// arrow and escape cases each return a single control byte.
std::string TextFunction0(Interpreter& in, uint32_t id) {
  ScriptHost& host = in.host();
  switch (static_cast<StrFn0>(id)) {
    case StrFn0::WindowTitle: return host.frame().WindowTitle();
    case StrFn0::LongDate: return PlatformQueries::DateText(true);
    case StrFn0::ShortDate: return PlatformQueries::DateText(false);
    case StrFn0::LongTime: return PlatformQueries::TimeText(true);
    case StrFn0::ShortTime: return PlatformQueries::TimeText(false);
    case StrFn0::SystemFolder: return PlatformQueries::SystemFolder();
    case StrFn0::PreferencesFolder:
      return host.gameFiles().GameFolderText(GameFiles::GameFolderKind::Preferences);
    case StrFn0::UpArrowChar: return std::string(1, char(30));
    case StrFn0::DownArrowChar: return std::string(1, char(31));
    case StrFn0::LeftArrowChar: return std::string(1, char(28));
    case StrFn0::RightArrowChar: return std::string(1, char(29));
    case StrFn0::EscapeChar: return std::string(1, char(27));
    case StrFn0::LastKeyDown: return host.inputState().LastKeyDown();
    case StrFn0::LastInput: return host.textField().LastInput();
    case StrFn0::TemporaryFolder: return host.gameFiles().GameFolderText(GameFiles::GameFolderKind::Temporary);
    case StrFn0::LastKeyUp: return host.inputState().LastKeyUp();
    default: return {};
  }
}

// Each case evaluates all of its operands in order before testing stopped(), then gives "" instead
// of a result if the game has stopped; an unknown id also gives "".
std::string TextFunction(Interpreter& in, uint32_t id, const uint32_t& argument) {
  Args a(in, in.Arguments(argument));
  // The functions of one text: evaluated, then f applied ("" once the game has stopped).
  const auto ofText = [&](auto f) {
    const std::string s = a.text(0);
    return a.stopped() ? std::string() : f(s);
  };
  switch (static_cast<StrFn>(id)) {
    case StrFn::Str: {
      const double x = a.number(0);
      return a.stopped() ? std::string() : GameMethods::GoodStr(x);
    }
    case StrFn::Chr: {
      const int64_t code = a.integer(0);
      return a.stopped() ? std::string() : TextOps::Chr(code);
    }
    case StrFn::Mid: {
      const std::string s = a.text(0);
      const int64_t start = a.integer(1);
      std::optional<int64_t> length;
      // The length is only evaluated when a third argument is present; without it Mid runs to the
      // end, so ("hello",2) gives "ello" and ("hello",2,2) gives "el".
      if (a.Count() > 2) length = a.integer(2);
      return a.stopped() ? std::string() : TextOps::Mid(s, start, length);
    }
    case StrFn::Lowercase:
      return ofText([](const std::string& s) { return TextOps::Lowercase(s); });
    case StrFn::Uppercase:
      return ofText([](const std::string& s) { return TextOps::Uppercase(s); });
    case StrFn::Titlecase:
      return ofText([](const std::string& s) { return TextOps::Titlecase(s); });
    case StrFn::Trim:
      return ofText([](const std::string& s) { return TextOps::Trim(s, true, true); });
    case StrFn::LTrim:
      return ofText([](const std::string& s) { return TextOps::Trim(s, true, false); });
    case StrFn::RTrim:
      return ofText([](const std::string& s) { return TextOps::Trim(s, false, true); });
    case StrFn::AskText: return askText(in, a);
    case StrFn::NthField: {
      const std::string s = a.text(0);
      const std::string separator = a.text(1);
      const int64_t n = a.integer(2);
      return a.stopped() ? std::string() : TextOps::NthField(s, separator, n);
    }
    case StrFn::Replace:
    case StrFn::ReplaceAll: {
      const std::string s = a.text(0);
      const std::string find = a.text(1);
      const std::string replacement = a.text(2);
      if (a.stopped()) return {};
      // Both ids share this case, and only the all flag tells them apart.
      return TextOps::Replace(s, find, replacement, id == uint32_t(StrFn::ReplaceAll));
    }
    case StrFn::FontName: return fontName(in, a);
    case StrFn::JoinArray: return joinArray(in, a);
    default: return {};
  }
}

}  // namespace qm::functions
