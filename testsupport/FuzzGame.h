#pragma once
// The whole-game fuzz target's entry point, shared with the regression tests that replay its
// findings. A recipe is a byte string that drives the game writer: any bytes make a structurally
// valid game whose scripts, operand pools, literals and methods come from the recipe. The game is
// loaded by the real reader and every script is run by the real interpreter against a headless
// stand-in of the game window (no window, no network, sound or movie; files confined to a
// sandbox folder; dialogs answered at once) under a step budget and a wall-clock limit.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "authoring/GameWriter.h"

namespace qm::test {

// Builds the recipe's game into w (two cards, one sprite and one sound from the seed companion
// files, and whatever the recipe adds).
void buildRecipeGame(std::string_view recipe, GameWriter& w);

struct RecipeRun {
  bool loaded = false;  // false: the reader refused the game (a FatalLoadError)
  int scriptsRun = 0;
  int reports = 0;      // script error reports
  bool ended = false;   // a quit request, the step budget or the time limit ended the runs
};

// Writes the seed companion files into folder once and makes the sandbox for script files.
void prepareRecipeFolder(const QString& folder);

// Loads the recipe's game from folder (prepared with prepareRecipeFolder) and runs every script
// once, in order, as a paint script, with at most steps commands in all. The dialog seam must be
// a non-interactive one.
RecipeRun runRecipeGame(std::string_view recipe, const QString& folder, uint64_t steps = 20000,
                        int timeLimitMs = 1000);

// Writes recipes: one call per writer call, with operands referred to by creation number.
class RecipeBuilder {
 public:
  using Ref = uint32_t;
  // A list element: an operand, or a raw value (variable, script or method index, flag).
  struct Elem {
    Elem(Ref r) : ref(r) {}
    static Elem raw(uint8_t v) {
      Elem e(0);
      e.ref.reset();
      e.rawValue = v;
      return e;
    }
    std::optional<Ref> ref;
    uint8_t rawValue = 0;
  };

  Ref num(int16_t v, uint8_t scale = 0);  // scale: 0 as is, 1 halves, 2 hundredths, 3 thousands
  Ref special(uint8_t k);                 // NaN, infinities, huge and tiny numbers
  Ref text(std::string_view s);
  Ref numVar(uint8_t i);
  Ref textVar(uint8_t i);
  Ref numElem(uint8_t array, Ref element);
  Ref textElem(uint8_t array, Ref element);
  Ref numArray(uint8_t array);
  Ref textArray(uint8_t array);
  Ref numFn(uint8_t id, const std::vector<Ref>& args, bool list);
  Ref textFn(uint8_t id, const std::vector<Ref>& args, bool list);
  Ref expr(const std::vector<Ref>& terms, const std::vector<uint8_t>& signs);
  Ref concat(const std::vector<Ref>& parts);
  Ref numMethod(uint8_t method, const std::vector<Ref>& args);
  Ref textMethod(uint8_t method, const std::vector<Ref>& args);
  Ref rawOperand(uint8_t kind, uint16_t value, uint16_t ptr);

  // Commands go into the current script (script 1 at first).
  void cmd(uint8_t code, const std::vector<Elem>& elems);
  uint8_t newScript();  // the new script's index; it becomes the current one
  void ifNum(Ref a, uint8_t op, Ref b, uint8_t then, uint8_t otherwise = 0);
  void ifText(Ref a, uint8_t op, Ref b, uint8_t then, uint8_t otherwise = 0);
  void forLoop(uint8_t var, Ref from, Ref to, uint8_t body);
  void select(bool text, Ref selector, const std::vector<std::pair<Ref, uint8_t>>& cases,
              uint8_t otherwise);
  void ret();
  void ret(Ref value);
  void setNumber(Ref target, Ref value);
  void setString(Ref target, Ref value);
  void setNumberVariable(uint8_t var, Ref value);
  void callMethod(uint8_t method, const std::vector<Ref>& args);
  uint8_t addMethod(const std::vector<Ref>& params, uint8_t body, uint8_t returnType);
  void globalSlot(uint8_t slot, uint8_t script);
  void cardSlot(uint8_t card, uint8_t slot, uint8_t script);

  const std::string& bytes() const { return bytes_; }

 private:
  Ref made();
  void ref(Ref r);
  void refs(const std::vector<Ref>& rs);
  void op(uint8_t code);
  void u8(uint8_t v) { bytes_.push_back(char(v)); }
  void u16(uint16_t v) {
    u8(uint8_t(v >> 8));
    u8(uint8_t(v));
  }

  std::string bytes_;
  uint32_t operands_ = 0;
  uint8_t scripts_ = 1;
  uint8_t methods_ = 0;
};

// The seed recipes: small programs that reach every command, every function in each form and
// the statement kinds, built from the command and function tables. Name and bytes.
std::vector<std::pair<std::string, std::string>> gameSeedRecipes();

}  // namespace qm::test
