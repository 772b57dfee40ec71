// Assignment: NewSetVariable (numbers) and NewSetStringVariable (texts), to variables, array
// elements and the few built-in values that scripts may assign.
#include "interpreter/Interpreter.h"
#include "interpreter/ScriptHost.h"
#include "script/FunctionTable.h"
#include "script/Numbers.h"
#include "support/Conversions.h"

namespace qm {

namespace {

// Sprite numbers a script may assign run from 1 to this value inclusive. The range is checked
// before the sprite subsystem is asked whether the sprite exists.
constexpr int64_t kLastSprite = 1000;

// Element number e (1-based) as a 0-based index, or -1 when it is outside 0..size-1.
int64_t targetIndex(double e, std::size_t size) {
  // For example, e = 3 gives i = 2, which is valid in an array of three or more elements. e = 0
  // gives i = -1, so it is out of bounds.
  const int64_t i = truncToInt64(e - 1);
  // The unsigned cast is made only after i is known not to be negative, so the comparison with
  // size cannot wrap.
  return (i < 0 || static_cast<uint64_t>(i) >= size) ? -1 : i;
}

}  // namespace

void Interpreter::NewSetVariable(uint32_t target, uint32_t source) {
  const OperandRec& t = operand(target);
  const uint8_t kind = t.kind;
  const uint32_t v = t.value;
  // The source is evaluated before anything about the target, including an element or sprite
  // number, so its effects come first.
  const double x = NewMath(source);
  // A source that stopped the game leaves the target unchanged.
  if (!Running) return;
  switch (static_cast<OperandKind>(kind)) {
    case OperandKind::NumVariable: fastAt(g_.NumberVariables, v) = x; return;
    case OperandKind::NumFunction:
      if (v == static_cast<uint32_t>(NumFn0::WindowTop)) {
        // The frame is only moved when the value differs from its current position. The comparison
        // is made before truncation, so 40.5 against a window at 40 still calls SetWindowTop.
        if (x != static_cast<double>(host_.frame().WindowTop())) host_.frame().SetWindowTop(truncToInt64(x));
      } else if (v == static_cast<uint32_t>(NumFn0::WindowLeft)) {
        if (x != static_cast<double>(host_.frame().WindowLeft())) host_.frame().SetWindowLeft(truncToInt64(x));
      } else if (v == static_cast<uint32_t>(NumFn0::CurrentCard)) {
        // Accepted cards lie above 0 and below numcards + 1. For example, with five cards, 5.5
        // passes and truncates to card 5, while 6 reports an error naming the number.
        if (x <= 0 || x >= static_cast<double>(g_.numcards) + 1)
          ShowError(ScriptLocation(), 0, "Invalid card: " + FormatNumber(x));
        else
          host_.cards().ChangeCard(truncToInt64(x));
      }
      return;  // any other function: nothing happens
    case OperandKind::NumFunctionCall: {
      const bool vertical = v == static_cast<uint32_t>(NumFn::SpriteY);
      // Only the SpriteX and SpriteY calls may be assigned, and vertical picks the axis passed to
      // SetSpritePosition.
      if (!vertical && v != static_cast<uint32_t>(NumFn::SpriteX))
        throw TypeMismatchException("function " + std::to_string(v) + " is not assignable");
      // The sprite number is the call's own argument. It is evaluated after the source value, so
      // the running flag is tested again before it is used.
      const int64_t n = truncToInt64(NewMath(t.ptr));
      if (!Running) return;
      if (n < 1 || n > kLastSprite)
        ShowError(ScriptLocation(), 0, "Invalid sprite number: " + std::to_string(n));
      else if (!host_.subsystems().SpriteExists(n))
        ShowError(ScriptLocation(), 0, "Uninitialized sprite.");
      else
        host_.subsystems().SetSpritePosition(n, vertical, truncToInt64(x));
      return;
    }
    case OperandKind::NumArrayElement: {
      const double e = NewMath(t.ptr);
      std::vector<double>& a = fastAt(g_.NumberArrays, v).thearray;
      // The element number is read after the source, so an index expression with effects runs
      // after the value being stored.
      const int64_t i = targetIndex(e, a.size());
      // Unlike a failed read, a failed write leaves the exit marker alone.
      if (i < 0)
        ShowError(ScriptLocation(), 0, "Array out of bounds.");
      else
        a[static_cast<std::size_t>(i)] = x;
      return;
    }
    default:
      throw TypeMismatchException(std::string("cannot assign a number to ") +
                                  operandKindName(kind));
  }
}

void Interpreter::NewSetStringVariable(uint32_t target, uint32_t source) {
  const OperandRec& t = operand(target);
  const uint8_t kind = t.kind;
  const uint32_t v = t.value;
  std::string s = NewProcessString(source);
  if (!Running) return;
  switch (static_cast<OperandKind>(kind)) {
    case OperandKind::StrVariable: fastAt(g_.StringVariables, v) = std::move(s); return;
    case OperandKind::StrFunction:
      // Unlike the number case, where an unassignable function is silently ignored, any text
      // function other than the window title throws.
      if (v != static_cast<uint32_t>(StrFn0::WindowTitle))
        throw TypeMismatchException("function " + std::to_string(v) + " is not assignable");
      host_.frame().SetWindowTitle(s);
      return;
    case OperandKind::StrArrayElement: {
      const double e = NewMath(t.ptr);
      std::vector<std::string>& a = fastAt(g_.StringArrays, v).thearray;
      const int64_t i = targetIndex(e, a.size());
      if (i < 0)
        ShowError(ScriptLocation(), 0, "Array out of bounds.");
      else
        a[static_cast<std::size_t>(i)] = std::move(s);
      return;
    }
    default:
      throw TypeMismatchException(std::string("cannot assign a text to ") + operandKindName(kind));
  }
}

}  // namespace qm
