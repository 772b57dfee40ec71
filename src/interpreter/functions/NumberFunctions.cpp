// The number functions: mathematics, text measures, prompts, and the state of the window, the
// mouse, the keyboard, the displays and the fonts.
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "script/FunctionTable.h"
#include "interpreter/functions/FunctionLibrary.h"
#include "interpreter/functions/PlatformQueries.h"
#include "interpreter/functions/TextOps.h"
#include "script/FunctionTable.h"
#include "support/Checked.h"

namespace qm::functions {

namespace {

using HeldKey = InputState::HeldKey;

double flag(bool b) {
  return b ? 1 : 0;
}

// The card area starts 5 pixels in for the size codes with text and buttons; script mouse
// positions are card coordinates there.
double mouseCoordinate(Interpreter& in, int64_t windowCoordinate) {
  // Example: with WindowSize 2 a window coordinate of 105 becomes card coordinate 100; with
  // WindowSize 4 or more it stays 105.
  const int64_t offset = in.globals().WindowSize < 4 ? 5 : 0;
  return static_cast<double>(windowCoordinate - offset);
}

// Remainder of the 32-bit truncated division, with the sign of x; 0 for a zero divisor. The
// operands saturate like those of integer division; lowest % -1 is 0 (no overflow).
double intMod(double x, double y) {
  // Example: intMod(7.9, -3.2) truncates to 7 % -3 = 1, with the sign of x; intMod(-7, 3) gives
  // -1.
  const int32_t a = truncToInt32(x);
  const int32_t b = truncToInt32(y);
  // A divisor of -1 always leaves remainder 0, and returning early keeps lowest % -1 from
  // overflowing in C++.
  if (b == 0 || b == -1) return 0;
  return static_cast<double>(a % b);
}

// The larger or smaller of two numbers; not-a-number wins either way.
double pick(double x, double y, bool larger) {
  // Without this check NaN would slip through the comparison: x >= NaN is false, so y would be
  // returned, and a NaN in x would be lost.
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
  // Ties return x: Max(0, -0) is 0 and Max(-0, 0) is -0.
  return (larger ? x >= y : x <= y) ? x : y;
}

double askNumber(Interpreter& in, Args& a) {
  std::string answer;
  // A cancelled or unshowable prompt yields 0; otherwise the typed text is converted by Val.
  return AskPrompt(in, a, answer) ? TextOps::Val(answer) : 0;
}

double askChoice(Interpreter& in, Args& a) {
  // The question is evaluated first; if that stops the game nothing else is evaluated.
  const std::string question = a.text(0);
  if (a.stopped()) return 0;
  // The second argument is an array index taken raw, not evaluated; the reference points into the
  // game's string arrays.
  const std::vector<std::string>& choices = checkedAt(in.globals().StringArrays, a.raw(1)).thearray;
  // Without a third argument the default stays 0 and is passed on as is; with one it must lie from
  // 1 to the array size, so an empty array rejects every default.
  int64_t defaultIndex = 0;
  if (a.Count() > 2) {
    defaultIndex = a.integer(2);
    if (a.stopped()) return 0;
    if (defaultIndex < 1 || defaultIndex > int64_t(choices.size())) {
      Report(in, "Array out of bounds.", false);
      return 0;
    }
  }
  // A copy: scripts that run while the prompt is open may change the array.
  const std::vector<std::string> list = choices;
  int64_t chosen = 0;
  // When prompts cannot be shown the choice counts as cancelled without asking the desktop.
  const bool ok = PlatformQueries::CanShowPrompts() &&
                  in.host().desktop().PromptChoice(question, list, chosen, defaultIndex);
  // The cancel state is set on every outcome, so PromptCancelled describes this prompt and not an
  // older one.
  in.host().desktop().SetPromptCancelled(!ok);
  return ok ? static_cast<double>(chosen) : 0;
}

double screenDepth(Interpreter& in, Args& a) {
  const int64_t k = a.integer(0);
  if (a.stopped()) return 0;
  // Screens are numbered from 1; PlatformQueries answers -1 for a number out of range or when
  // there is no GUI, and that is reported with the exit marker set.
  const int64_t depth = PlatformQueries::ScreenDepth(k);
  if (depth < 0) {
    Report(in, "Invalid screen number: " + std::to_string(k), true);
    return 0;
  }
  return static_cast<double>(depth);
}

double inStr(Args& a) {
  // With three arguments the order is start, source, find; with two the search starts at 1. They
  // are evaluated in that order before stopped() is checked.
  const bool withStart = a.Count() > 2;
  const int64_t start = withStart ? a.integer(0) : 1;
  const std::string source = a.text(withStart ? 1 : 0);
  const std::string find = a.text(withStart ? 2 : 1);
  if (a.stopped()) return 0;
  return static_cast<double>(TextOps::InStr(start, source, find));
}

}  // namespace

// Answers the argument-free number functions from the host's input, frame, card and prompt state
// and from the platform queries; any unknown id gives 0.
double NumberFunction0(Interpreter& in, uint32_t id) {
  ScriptHost& host = in.host();
  switch (static_cast<NumFn0>(id)) {
    case NumFn0::ShiftDown: return flag(host.inputState().KeyIsDown(HeldKey::Shift));
    case NumFn0::Ticks: return static_cast<double>(PlatformQueries::Ticks());
    case NumFn0::MouseX: return mouseCoordinate(in, host.inputState().MouseX());
    case NumFn0::MouseY: return mouseCoordinate(in, host.inputState().MouseY());
    case NumFn0::MouseDown: return flag(host.inputState().MouseButtonDown());
    case NumFn0::WindowTop: return static_cast<double>(host.frame().WindowTop());
    case NumFn0::WindowLeft: return static_cast<double>(host.frame().WindowLeft());
    case NumFn0::WindowWidth: return static_cast<double>(host.frame().WindowWidth());
    case NumFn0::WindowHeight: return static_cast<double>(host.frame().WindowHeight());
    case NumFn0::ScreenCount: return static_cast<double>(PlatformQueries::ScreenCount());
    case NumFn0::CurrentCard: return static_cast<double>(host.cards().CurrentCard());
    case NumFn0::OptionDown: return flag(host.inputState().KeyIsDown(HeldKey::Option));
    case NumFn0::CommandDown: return flag(host.inputState().KeyIsDown(HeldKey::Command));
    case NumFn0::ControlDown: return flag(host.inputState().KeyIsDown(HeldKey::Control));
    case NumFn0::PreviousCard: return static_cast<double>(host.cards().PreviousCard());
    case NumFn0::PromptCancelled: return flag(host.desktop().LastPromptCancelled());
    case NumFn0::ClickNumber: return static_cast<double>(host.inputState().ClickNumber());
    case NumFn0::Pi: return std::numbers::pi;
    case NumFn0::FontCount: return static_cast<double>(PlatformQueries::FontCount());
    case NumFn0::SpaceDown: return flag(host.inputState().KeyIsDown(HeldKey::Space));
    case NumFn0::UpArrowDown: return flag(host.inputState().KeyIsDown(HeldKey::Up));
    case NumFn0::DownArrowDown: return flag(host.inputState().KeyIsDown(HeldKey::Down));
    case NumFn0::LeftArrowDown: return flag(host.inputState().KeyIsDown(HeldKey::Left));
    case NumFn0::RightArrowDown: return flag(host.inputState().KeyIsDown(HeldKey::Right));
    case NumFn0::TabDown: return flag(host.inputState().KeyIsDown(HeldKey::Tab));
    default: return 0;
  }
}

UnaryMath unaryMath(uint32_t id) {
  // The table is built once, at compile time; captureless lambdas convert to the function pointers
  // it holds. Every listed ID must be below 64, and any slot left empty reads as nullptr.
  static constexpr auto kById = [] {
    std::array<UnaryMath, 64> f{};
    f[uint32_t(NumFn::Round)] = [](double x) { return std::round(x); };
    f[uint32_t(NumFn::Sqrt)] = [](double x) { return std::sqrt(x); };
    f[uint32_t(NumFn::Sin)] = [](double x) { return std::sin(x); };
    f[uint32_t(NumFn::Abs)] = [](double x) { return std::fabs(x); };
    f[uint32_t(NumFn::Cos)] = [](double x) { return std::cos(x); };
    f[uint32_t(NumFn::Ceil)] = [](double x) { return std::ceil(x); };
    f[uint32_t(NumFn::Floor)] = [](double x) { return std::floor(x); };
    f[uint32_t(NumFn::Tan)] = [](double x) { return std::tan(x); };
    f[uint32_t(NumFn::ASin)] = [](double x) { return std::asin(x); };
    f[uint32_t(NumFn::ACos)] = [](double x) { return std::acos(x); };
    f[uint32_t(NumFn::ATan)] = [](double x) { return std::atan(x); };
    return f;
  }();
  // IDs past the table also give nullptr, so the caller falls through to its switch.
  return id < kById.size() ? kById[id] : nullptr;
}

double NumberFunction(Interpreter& in, uint32_t id, const uint32_t& argument) {
  // Args evaluates the call's arguments on demand, in order, and reports its own errors through
  // Report.
  Args a(in, in.Arguments(argument));
  // The functions of one number: evaluated, then f applied (0 once the game has stopped).
  const auto unary = [&](double (*f)(double)) {
    const double x = a.number(0);
    return a.stopped() ? 0 : f(x);
  };
  const auto binary = [&](auto f) {
    const double x = a.number(0);
    const double y = a.number(1);
    return a.stopped() ? 0 : f(x, y);
  };
  const auto ofText = [&](auto f) {
    const std::string s = a.text(0);
    return a.stopped() ? 0 : static_cast<double>(f(s));
  };
  // Functions found in the unary table never reach the switch.
  if (const UnaryMath f = unaryMath(id)) return unary(f);
  switch (static_cast<NumFn>(id)) {
    case NumFn::Random: {
      const double n = a.number(0);
      // Example: RandomUnit 0.51 with n = 6 gives ceil(3.06) = 4; results run from 1 to 6, or 0
      // when the generator returns exactly 0.
      return a.stopped() ? 0 : std::ceil(PlatformQueries::RandomUnit() * n);
    }
    case NumFn::ScreenDepth: return screenDepth(in, a);
    case NumFn::Val: return ofText([](const std::string& s) { return TextOps::Val(s); });
    case NumFn::AskNumber: return askNumber(in, a);
    case NumFn::Pow: return binary([](double x, double y) { return std::pow(x, y); });
    case NumFn::Max: return binary([](double x, double y) { return pick(x, y, true); });
    case NumFn::Min: return binary([](double x, double y) { return pick(x, y, false); });
    case NumFn::IntMod: return binary(intMod);
    case NumFn::Asc: return ofText([](const std::string& s) { return TextOps::Asc(s); });
    case NumFn::CountFields: {
      const std::string s = a.text(0);
      const std::string separator = a.text(1);
      return a.stopped() ? 0 : static_cast<double>(TextOps::CountFields(s, separator));
    }
    case NumFn::Len: return ofText([](const std::string& s) { return TextOps::Len(s); });
    case NumFn::InStr: return inStr(a);
    case NumFn::TextWidth: {
      const std::string text = a.text(0);
      const std::string font = a.text(1);
      const double size = a.number(2);
      return a.stopped() ? 0 : PlatformQueries::TextWidth(text, font, size);
    }
    case NumFn::AskChoice: return askChoice(in, a);
    default: return 0;
  }
}

bool TakesRawArgument(uint32_t id) {
  return id == uint32_t(NumFn::NumberArrayCount) || id == uint32_t(NumFn::StringArrayCount);
}

// Any id other than NumberArrayCount counts a string array; the raw index picks the array through
// checkedAt.
double ArrayCount(Interpreter& in, uint32_t id, uint32_t arrayIndex) {
  GameGlobals& g = in.globals();
  const std::size_t n = id == uint32_t(NumFn::NumberArrayCount)
                            ? checkedAt(g.NumberArrays, arrayIndex).thearray.size()
                            : checkedAt(g.StringArrays, arrayIndex).thearray.size();
  return static_cast<double>(n);
}

void Report(Interpreter& in, const std::string& message, bool markExit) {
  // The exit marker is set before the error is shown, both at the current script location.
  if (markExit) in.DeathLoc.set(in.ScriptLocation());
  in.ShowError(in.ScriptLocation(), 0, message);
}

bool AskPrompt(Interpreter& in, Args& a, std::string& answer) {
  const std::string question = a.text(0);
  // The limit is evaluated only when a second argument exists, and after the question.
  int64_t limit = a.Count() > 1 ? a.integer(1) : 0;
  if (a.stopped()) return false;
  if (limit < 0) limit = 0;  // no limit rather than a one-character field
  const bool ok =
      PlatformQueries::CanShowPrompts() &&
      in.host().desktop().PromptText(question, limit, answer);
  in.host().desktop().SetPromptCancelled(!ok);
  return ok;
}

}  // namespace qm::functions
