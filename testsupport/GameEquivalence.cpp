/*
 * Walks two loaded games side by side and reports the first place where they differ, as a path
 * such as "card 2 button 3 script command 0 element 1". Plain fields are compared at once by
 * same(), which keeps only the first difference. Script, operand and list references are instead
 * queued as pairs on a work list, and drain() compares them depth-first after all top-level
 * records. Pairs are matched by what they mean to the interpreter, not by pool position, so games
 * that lay out or share their pools differently still compare equal. Each queued pair is visited
 * once, which also stops reference cycles.
 */
#include "testsupport/GameEquivalence.h"

#include <bit>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "authoring/Language.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"

namespace qm::test {

namespace {

using authoring::arityOf;
using authoring::positionsFor;

// Reading characters whose list elements are compared as plain numbers rather than followed; 's'
// means a script, 'a' a whole array, and anything else an operand.
bool raw(char c) { return c == '#' || c == '$' || c == 'r' || c == 'v'; }

// How the interpreter reads count elements of a list with this shape; positions it never reads
// count as raw values.
std::string reading(std::string_view shape, size_t count, char beyond) {
  const authoring::Arity a = arityOf(shape);
  if (count >= a.min && count <= a.max) return positionsFor(shape, count);
  // When count is outside the shape's arity, positionsFor is not used: the shape's letters, minus
  // brackets and parentheses, are taken in order and the rest is padded with beyond. For example,
  // if "x[x]" does not allow 4 elements, the letters give "xx" and the result is "xxrr" with
  // beyond 'r'.
  std::string out;
  for (char c : shape)
    if (c != '[' && c != ']' && c != '(' && c != ')' && out.size() < count) out += c;
  out.resize(count, beyond);
  return out;
}

// Holds both games and the state of one comparison; it is built, run once through run(), and
// dropped.
class Comparer {
 public:
  Comparer(const GameData& a, const GameData& b) : a_(a), b_(b), ga_(a.globals), gb_(b.globals) {}

  // Top-level records are checked first and only queue their scripts, so a settings difference is
  // reported before any difference inside a script.
  std::string run() {
    settings();
    library();
    scripts(ga_.CompiledGlobalScripts, gb_.CompiledGlobalScripts, "global slot");
    cards();
    methods();
    menu();
    counts();
    drain();
    return error_;
  }

 private:
  enum What : int { Script, Operand, List };
  // A queued pair: a and b index the same kind of pool in game a and in game b, reading says how a
  // List's elements are read, and where is the path reported on failure.
  struct Item {
    What what;
    uint32_t a, b;
    std::string reading;  // List
    std::string where;
  };

  template <typename T>
  void same(const T& x, const T& y, const std::string& where) {
    // Once error_ holds a difference, every later check does nothing, so only the first one is
    // kept; T must be printable to an ostream.
    if (!error_.empty() || x == y) return;
    std::ostringstream s;
    s << where << ": " << x << " and " << y;
    error_ = s.str();
  }
  void fail(const std::string& message) {
    if (error_.empty()) error_ = message;
  }

  void settings() {
    same(ga_.numcards, gb_.numcards, "numcards");
    same(ga_.thegamename, gb_.thegamename, "thegamename");
    same(ga_.HideDesk, gb_.HideDesk, "HideDesk");
    same(ga_.Centered, gb_.Centered, "Centered");
    same(ga_.Fullscreen, gb_.Fullscreen, "Fullscreen");
    same(ga_.AboutTXT, gb_.AboutTXT, "AboutTXT");
    same(ga_.WindowSize, gb_.WindowSize, "WindowSize");
    same(ga_.begincard, gb_.begincard, "begincard");
    same(ga_.HasNewMenu, gb_.HasNewMenu, "HasNewMenu");
    same(ga_.HasOpenSaveMenus, gb_.HasOpenSaveMenus, "HasOpenSaveMenus");
    same(ga_.HasGameMenu, gb_.HasGameMenu, "HasGameMenu");
    same(ga_.GameMenuName, gb_.GameMenuName, "GameMenuName");
    same(ga_.hidetitlebar, gb_.hidetitlebar, "hidetitlebar");
    same(ga_.hidemenubar, gb_.hidemenubar, "hidemenubar");
  }

  void library() {
    same(a_.Sprites.size(), b_.Sprites.size(), "sprite count");
    // Index 0 of each library is not compared. The loop stops once error_ is set, so when the
    // counts differ it never indexes past the end of b's shorter vector.
    for (size_t i = 1; i < a_.Sprites.size() && error_.empty(); ++i) {
      const QMSprite &x = *a_.Sprites[i], &y = *b_.Sprites[i];
      const std::string w = "sprite " + std::to_string(i) + " ";
      same(x.Name, y.Name, w + "name");
      same(x.scrambled, y.scrambled, w + "scrambled");
      same(x.ScrambleKey, y.ScrambleKey, w + "key");
      same(x.PictureFile, y.PictureFile, w + "picture");
      same(x.MaskFile, y.MaskFile, w + "mask");
    }
    same(a_.Sounds.size(), b_.Sounds.size(), "sound count");
    for (size_t i = 1; i < a_.Sounds.size() && error_.empty(); ++i) {
      same(a_.Sounds[i]->name, b_.Sounds[i]->name, "sound name");
      same(a_.Sounds[i]->fileName, b_.Sounds[i]->fileName, "sound file");
    }
  }

  // Slots missing from one table are 0 there.
  template <typename Table>
  void scripts(const Table& x, const Table& y, const std::string& what) {
    // With tables of sizes 3 and 5, slots 3 and 4 of the first count as 0, and script() accepts 0
    // only against 0.
    for (size_t i = 0; i < std::max(x.size(), y.size()); ++i)
      script(i < x.size() ? x[i] : 0, i < y.size() ? y[i] : 0, what + " " + std::to_string(i));
  }

  void cards() {
    same(a_.Cards.size(), b_.Cards.size(), "card count");
    for (size_t c = 1; c < a_.Cards.size() && error_.empty(); ++c) {
      const QMCard &x = *a_.Cards[c], &y = *b_.Cards[c];
      const std::string w = "card " + std::to_string(c) + " ";
      same(x.RTFText, y.RTFText, w + "text");
      same(x.NumButtons, y.NumButtons, w + "NumButtons");
      same(x.PictureFile, y.PictureFile, w + "picture");
      same(x.BGColor, y.BGColor, w + "colour");
      same(x.FramePict, y.FramePict, w + "FramePict");
      same(x.FrameTxt, y.FrameTxt, w + "FrameTxt");
      same(x.PlaySound, y.PlaySound, w + "sound");
      same(x.WidePicture, y.WidePicture, w + "WidePicture");
      same(x.SoundWaitFinished, y.SoundWaitFinished, w + "SoundWaitFinished");
      same(x.DoPlaySound, y.DoPlaySound, w + "DoPlaySound");
      same(x.SoundLooping, y.SoundLooping, w + "SoundLooping");
      same(x.PaintBehavior, y.PaintBehavior, w + "PaintBehavior");
      scripts(x.CompiledScripts, y.CompiledScripts, w + "slot");
      // Buttons 1 through 8 of every card are compared, whatever NumButtons says.
      for (size_t b = 1; b <= 8; ++b) {
        const QMButton &p = *x.Buttons[b], &q = *y.Buttons[b];
        const std::string bw = w + "button " + std::to_string(b) + " ";
        same(p.Caption, q.Caption, bw + "caption");
        same(p.PlaySound, q.PlaySound, bw + "sound");
        same(p.GoToCard, q.GoToCard, bw + "GoToCard");
        same(p.Domenu, q.Domenu, bw + "Domenu");
        same(p.Bold, q.Bold, bw + "Bold");
        same(p.Italic, q.Italic, bw + "Italic");
        same(p.Underline, q.Underline, bw + "Underline");
        same(p.Enabled, q.Enabled, bw + "Enabled");
        same(p.Visible, q.Visible, bw + "Visible");
        same(p.DoTheMenu, q.DoTheMenu, bw + "DoTheMenu");
        same(p.SoundWaitFinished, q.SoundWaitFinished, bw + "SoundWaitFinished");
        same(p.soundlooping, q.soundlooping, bw + "soundlooping");
        script(p.CompiledScript, q.CompiledScript, bw + "script");
      }
      same(x.ClickAreas.size(), y.ClickAreas.size(), w + "click area count");
      for (size_t i = 1; i < x.ClickAreas.size() && error_.empty(); ++i) {
        const QMClickArea &p = *x.ClickAreas[i], &q = *y.ClickAreas[i];
        const std::string aw = w + "click area " + std::to_string(i) + " ";
        same(p.left, q.left, aw + "left");
        same(p.top, q.top, aw + "top");
        same(p.width, q.width, aw + "width");
        same(p.height, q.height, aw + "height");
        same(p.gotocard, q.gotocard, aw + "gotocard");
        same(p.enabled, q.enabled, aw + "enabled");
        same(p.playSound, q.playSound, aw + "sound");
        same(p.dothemenu, q.dothemenu, aw + "dothemenu");
        same(p.domenu, q.domenu, aw + "domenu");
        same(p.SoundWaitFinished, q.SoundWaitFinished, aw + "SoundWaitFinished");
        same(p.Invert, q.Invert, aw + "Invert");
        same(p.DoOnDown, q.DoOnDown, aw + "DoOnDown");
        same(p.soundlooping, q.soundlooping, aw + "soundlooping");
        script(p.CompiledScript, q.CompiledScript, aw + "script");
      }
    }
  }

  void methods() {
    same(ga_.Methods.size(), gb_.Methods.size(), "method count");
    // Methods are numbered from 1; their parameters are operands and their bodies are scripts.
    for (size_t m = 1; m < ga_.Methods.size() && error_.empty(); ++m) {
      const QMMethod &x = *ga_.Methods[m], &y = *gb_.Methods[m];
      const std::string w = "method " + std::to_string(m) + " ";
      same(x.Name, y.Name, w + "name");
      same(x.NameMethod, y.NameMethod, w + "NameMethod");
      same(x.ReturnType, y.ReturnType, w + "ReturnType");
      same(x.ParamsArr.size(), y.ParamsArr.size(), w + "parameter count");
      for (size_t i = 0; i < x.ParamsArr.size() && error_.empty(); ++i)
        operand(x.ParamsArr[i], y.ParamsArr[i], w + "parameter " + std::to_string(i));
      script(x.compiledScript, y.compiledScript, w + "body");
    }
  }

  void menu() {
    same(ga_.GameMenuItems.size(), gb_.GameMenuItems.size(), "menu item count");
    for (size_t i = 0; i < ga_.GameMenuItems.size() && error_.empty(); ++i) {
      const std::string w = "menu item " + std::to_string(i) + " ";
      same(ga_.GameMenuItems[i].text, gb_.GameMenuItems[i].text, w + "text");
      same(ga_.GameMenuItems[i].shortcut, gb_.GameMenuItems[i].shortcut, w + "shortcut");
      script(ga_.GameMenuItems[i].compiledScript, gb_.GameMenuItems[i].compiledScript, w + "script");
    }
  }

  // Variables and arrays are compared by count alone.
  void counts() {
    same(ga_.NumberVariables.size(), gb_.NumberVariables.size(), "number variable count");
    same(ga_.StringVariables.size(), gb_.StringVariables.size(), "text variable count");
    same(ga_.NumberArrays.size(), gb_.NumberArrays.size(), "number array count");
    same(ga_.StringArrays.size(), gb_.StringArrays.size(), "text array count");
  }

  // ---- The work list: pairs of scripts, operands and lists that must match ----

  bool validScript(const GameGlobals& g, uint32_t s) const { return s >= 1 && s < g.GameScripts.size(); }

  // Script 0 and indexes past the pool mean no script and are not followed. They match only the
  // same number in the other game, so 0 against 0 passes and 0 against 4 fails.
  void script(uint32_t x, uint32_t y, const std::string& where) {
    const bool vx = validScript(ga_, x), vy = validScript(gb_, y);
    if (!vx || !vy) {
      if (vx != vy || x != y) fail(where + ": scripts " + std::to_string(x) + " and " + std::to_string(y));
      return;
    }
    push({Script, x, y, {}, where});
  }

  void operand(uint32_t x, uint32_t y, const std::string& where) {
    // Any index below the ParamType size is an operand, 0 included; an index outside the pool must
    // equal the other game's.
    const bool vx = x < ga_.ParamType.size(), vy = y < gb_.ParamType.size();
    if (!vx || !vy) {
      if (vx != vy || x != y) fail(where + ": operands " + std::to_string(x) + " and " + std::to_string(y));
      return;
    }
    push({Operand, x, y, {}, where});
  }

  // A whole-array operand is read for its kind and array alone; its pointer means nothing.
  void wholeArray(uint32_t x, uint32_t y, const std::string& where) {
    // Compared at once and never queued, because there is nothing to follow from it.
    const bool vx = x < ga_.ParamType.size(), vy = y < gb_.ParamType.size();
    if (!vx || !vy) {
      if (vx != vy || x != y) fail(where + ": operands " + std::to_string(x) + " and " + std::to_string(y));
      return;
    }
    same(ga_.ParamType[x], gb_.ParamType[y], where + " array kind");
    same(ga_.ParamValue[x], gb_.ParamValue[y], where + " array");
  }

  // The caller computes r from game a's command or call and from its list length. It travels with
  // the pair because the same list may be read differently from different places.
  void list(uint32_t x, uint32_t y, std::string r, const std::string& where) {
    const bool vx = x < ga_.ParameterLists.size(), vy = y < gb_.ParameterLists.size();
    if (!vx || !vy) {
      if (vx != vy || x != y) fail(where + ": lists " + std::to_string(x) + " and " + std::to_string(y));
      return;
    }
    push({List, x, y, std::move(r), where});
  }

  void push(Item item) {
    // The key includes the reading, so a list reached under two readings is checked under both,
    // while a script reached from several slots, or from itself, is queued once.
    if (!done_.emplace(item.what, item.a, item.b, item.reading).second) return;
    work_.push_back(std::move(item));
  }

  void drain() {
    // Items are taken from the back, so the comparison runs depth-first; it stops at the first
    // difference and leaves the rest unchecked.
    while (!work_.empty() && error_.empty()) {
      Item item = std::move(work_.back());
      work_.pop_back();
      if (item.what == Script) compareScript(item);
      else if (item.what == Operand) compareOperand(item);
      else compareList(item);
    }
  }

  std::string commandReading(uint16_t code, size_t count) const {
    // Codes from kFirstMethodCode call the method numbered code minus kFirstMethodCode. If that
    // method exists, every argument is an operand; otherwise every element is a raw value, as for
    // unknown commands below.
    if (code >= kFirstMethodCode) {
      const uint32_t m = code - kFirstMethodCode;
      const bool method = m >= 1 && m < ga_.Methods.size() && ga_.Methods[m];
      return std::string(count, method ? 'x' : 'r');
    }
    const CommandInfo* c = findCommand(code);
    if (!c) return std::string(count, 'r');
    if (c->family == CommandFamily::Select) {
      std::string out;
      for (size_t i = 0; i < count; ++i)
        out += i == 0 ? 'x' : i == 1 ? 'r' : (i % 2 == 1 || i + 1 == count) ? 's' : 'x';
      return out;
    }
    // Positions past what the shape describes are raw.
    return reading(c->shape, count, 'r');
  }

  void compareScript(const Item& it) {
    const QMScript &x = ga_.GameScripts[it.a], &y = gb_.GameScripts[it.b];
    // Commands are matched by position, so both scripts must have the same number of them.
    if (x.commands.size() != y.commands.size())
      return fail(it.where + ": " + std::to_string(x.commands.size()) + " and " +
                  std::to_string(y.commands.size()) + " commands");
    for (size_t i = 0; i < x.commands.size(); ++i) {
      const std::string w = it.where + " command " + std::to_string(i);
      same(x.commands[i], y.commands[i], w + " code");
      const uint32_t lx = x.params[i], ly = y.params[i];
      // The reading and the length come from game a, and compareList rejects a list of another
      // length in game b. An invalid list index gives count 0, and list() then checks only the
      // index.
      const size_t count = lx < ga_.ParameterLists.size() ? ga_.ParameterLists[lx].list.size() : 0;
      list(lx, ly, commandReading(x.commands[i], count), w);
    }
  }

  void compareList(const Item& it) {
    const auto &x = ga_.ParameterLists[it.a].list, &y = gb_.ParameterLists[it.b].list;
    if (x.size() != y.size())
      return fail(it.where + ": lists of " + std::to_string(x.size()) + " and " +
                  std::to_string(y.size()) + " elements");
    for (size_t i = 0; i < x.size(); ++i) {
      // Elements past the end of the reading are taken as operands.
      const char r = i < it.reading.size() ? it.reading[i] : 'x';
      const std::string w = it.where + " element " + std::to_string(i);
      if (r == 's') script(x[i], y[i], w);
      else if (raw(r)) same(x[i], y[i], w);
      else if (r == 'a') wholeArray(x[i], y[i], w);
      else operand(x[i], y[i], w);
    }
  }

  // How a call's single argument or argument list is read.
  std::string callReading(uint8_t kind, uint32_t id, size_t count, bool list) const {
    // Method calls read every argument as an operand, and so do calls whose function-table entry
    // is not found.
    if (kind == uint8_t(OperandKind::NumMethodCall) || kind == uint8_t(OperandKind::StrMethodCall))
      return std::string(count, 'x');
    const auto f = authoring::functionOf(kind, id);
    if (!f) return std::string(count, 'x');
    // Without a list, the pointer is the one argument, so only the first reading position counts.
    if (!list) return reading(f->info->shape, 1, 'x').substr(0, 1);
    return reading(f->info->shape, count, 'r');
  }

  void compareOperand(const Item& it) {
    const uint32_t x = it.a, y = it.b;
    const uint8_t k = ga_.ParamType[x];
    const std::string w = it.where + " (operand " + std::to_string(x) + "/" + std::to_string(y) + ")";
    if (k != gb_.ParamType[y]) return fail(w + ": kinds " + std::to_string(k) + " and " +
                                           std::to_string(gb_.ParamType[y]));
    // What the value and the pointer mean depends on the kind, chosen in the switch below.
    const uint32_t vx = ga_.ParamValue[x], vy = gb_.ParamValue[y];
    const uint32_t px = ga_.ParamPtr[x], py = gb_.ParamPtr[y];
    switch (OperandKind(k)) {
      case OperandKind::NumLiteral: {
        const bool ix = vx < ga_.NumberLiterals.size(), iy = vy < gb_.NumberLiterals.size();
        // Literals are compared by their bit patterns, so two NaNs with the same bits match and
        // 0.0 differs from -0.0.
        if (ix && iy)
          same(std::bit_cast<uint64_t>(ga_.NumberLiterals[vx]),
               std::bit_cast<uint64_t>(gb_.NumberLiterals[vy]), w + " literal bits");
        else if (ix != iy || vx != vy)
          fail(w + ": literal indexes");
        // A literal's pointer is compared as a plain number.
        return same(px, py, w + " pointer");
      }
      case OperandKind::StrLiteral: {
        const bool ix = vx < ga_.StringLiterals.size(), iy = vy < gb_.StringLiterals.size();
        if (ix && iy) same(ga_.StringLiterals[vx], gb_.StringLiterals[vy], w + " text");
        else if (ix != iy || vx != vy) fail(w + ": literal indexes");
        return same(px, py, w + " pointer");
      }
      case OperandKind::NumFunctionCall:
      case OperandKind::StrFunctionCall:
      case OperandKind::NumMethodCall:
      case OperandKind::StrMethodCall: {
        same(vx, vy, w + " function or method");
        // A call's pointer either names an ArgumentList operand, whose value is the list, or is
        // itself the single argument.
        const bool listX = px < ga_.ParamType.size() && ga_.ParamType[px] == uint8_t(OperandKind::ArgumentList);
        const bool listY = py < gb_.ParamType.size() && gb_.ParamType[py] == uint8_t(OperandKind::ArgumentList);
        if (listX != listY) return fail(w + ": one call has an argument list, the other not");
        if (listX) {
          // The list operand itself is not queued: its pointer is compared here, and its list is
          // followed directly under the call's reading.
          same(ga_.ParamPtr[px], gb_.ParamPtr[py], w + " argument list pointer");
          const uint32_t lx = ga_.ParamValue[px];
          const size_t count = lx < ga_.ParameterLists.size() ? ga_.ParameterLists[lx].list.size() : 0;
          return list(lx, gb_.ParamValue[py], callReading(k, vx, count, true), w + " arguments");
        }
        // A single raw argument is a plain number held in the pointer, so it is compared, not
        // followed.
        if (raw(callReading(k, vx, 1, false)[0])) return same(px, py, w + " argument");
        return operand(px, py, w + " argument");
      }
      case OperandKind::NumArrayElement:
      case OperandKind::StrArrayElement:
        // The value is the array number, and the pointer is the operand giving the element number.
        same(vx, vy, w + " array");
        return operand(px, py, w + " element number");
      case OperandKind::MathExpression: {
        same(px, py, w + " pointer");
        const bool ix = vx < ga_.MathExpressions.size(), iy = vy < gb_.MathExpressions.size();
        if (!ix || !iy) {
          if (ix != iy || vx != vy) fail(w + ": expression indexes");
          return;
        }
        const QMMathExpression &ex = ga_.MathExpressions[vx], &ey = gb_.MathExpressions[vy];
        // The operators must match in count and order; the terms are then paired by position.
        if (!std::equal(ex.signs.begin(), ex.signs.end(), ey.signs.begin(), ey.signs.end()))
          return fail(w + ": operators differ");
        for (size_t t = 0; t < ex.vars.size(); ++t)
          operand(ex.vars[t], ey.vars[t], w + " term " + std::to_string(t));
        return;
      }
      case OperandKind::ArgumentList:
      case OperandKind::StrConcatenation: {
        same(px, py, w + " pointer");
        const size_t count = vx < ga_.ParameterLists.size() ? ga_.ParameterLists[vx].list.size() : 0;
        // Concatenation pieces, and argument lists reached outside a call, are all read as
        // operands.
        return list(vx, vy, std::string(count, 'x'), w + " pieces");
      }
      default:
        // Variables, functions without arguments, methods, whole arrays, unknown kinds: the
        // indexes themselves.
        same(vx, vy, w + " value");
        return same(px, py, w + " pointer");
    }
  }

  const GameData &a_, &b_;
  const GameGlobals &ga_, &gb_;
  std::string error_;
  // Pairs still to compare, used as a stack.
  std::vector<Item> work_;
  // Every pair ever queued, keyed the way push() keys them.
  std::set<std::tuple<int, uint32_t, uint32_t, std::string>> done_;
};

}  // namespace

// A fresh Comparer per call, so no state carries over between comparisons.
std::string gameDifference(const GameData& a, const GameData& b) { return Comparer(a, b).run(); }

}  // namespace qm::test
