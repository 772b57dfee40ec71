/*
 * Turns an arbitrary byte string, a recipe, into a game through GameWriter, then loads it and runs
 * its scripts headlessly under a step budget and a wall-clock limit. Decoder reads one op byte,
 * reduced modulo kOpCount, followed by that op's arguments, and keeps every operand it builds so
 * later bytes can point back at them; reads past the end give 0, so any byte string decodes.
 * RecipeBuilder writes the same layout forwards, which lets gameSeedRecipes build seeds that
 * decode to the intended calls. runRecipeGame clears the sandbox, loads the bytes and runs the
 * scripts in order through HeadlessHost, where a quit request or running over time unwinds as
 * EndException.
 */
#include "testsupport/FuzzGame.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "data/GameLoader.h"
#include "interpreter/Interpreter.h"
#include "interpreter/ScriptHost.h"
#include "platform/QuitRequest.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "sprites/DrawCommands.h"
#include "sprites/SpriteCommands.h"
#include "testsupport/RichGame.h"

namespace qm::test {

namespace {

// One byte per writer call, then the call's arguments.
enum RecipeOp : uint8_t {
  // Each value is the byte code in a recipe, so the order of these names is the format that
  // RecipeBuilder writes and Decoder reads.
  kNum,
  kSpecial,
  kText,
  kNumVar,
  kTextVar,
  kNumElem,
  kTextElem,
  kNumArray,
  kTextArray,
  kNumFn,
  kTextFn,
  kExpr,
  kConcat,
  kNumMethod,
  kTextMethod,
  kRawOperand,
  kCmd,
  kNewScript,
  kIfNum,
  kIfText,
  kFor,
  kSelect,
  kReturn,
  kReturnValue,
  kSetNumber,
  kSetString,
  kSetNumberVariable,
  kCallMethod,
  kAddMethod,
  kGlobalSlot,
  kCardSlot,
  // kOpCount is not an op: Decoder reduces each op byte modulo it (31), so byte 40 becomes 9,
  // kNumFn.
  kOpCount
};

// A list element byte at or above this is followed by a raw value.
constexpr uint8_t kRawTag = 0xF0;

// Picks one of twelve fixed values by k modulo the table size; k = 13 gives index 1, infinity.
double specialNumber(uint8_t k) {
  static const double kSpecials[] = {std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     1e300,
                                     -1e300,
                                     -0.0,
                                     4294967296.0,
                                     2147483648.0,
                                     -2147483649.0,
                                     9007199254740993.0,
                                     1e-300,
                                     65536.0};
  return kSpecials[k % std::size(kSpecials)];
}

// The low two bits of scale choose the form: v = 250 gives 125.0 with scale 1, 2.5 with scale 6,
// and 250000.0 with scale 3.
double scaled(int16_t v, uint8_t scale) {
  switch (scale % 4) {
    case 1: return v / 2.0;
    case 2: return v / 100.0;
    case 3: return v * 1000.0;
    default: return v;
  }
}

// Statements go to current_ until a kNewScript step replaces it. Operands go to ops_ so later
// steps can refer back to them.
class Decoder {
 public:
  Decoder(std::string_view recipe, GameWriter& w) : in_(recipe), w_(w), current_(w.script()) {}

  void run() {
    while (at_ < in_.size()) step(uint8_t(u8() % kOpCount));
  }

 private:
  // At the end it returns 0 without advancing, so a short recipe reads as if padded with zeros.
  uint8_t u8() { return at_ < in_.size() ? uint8_t(in_[at_++]) : 0; }
  // Big-endian: the bytes 0x01 0x02 give 258.
  uint16_t u16() {
    const uint16_t hi = u8();
    return uint16_t(hi << 8 | u8());
  }
  Operand push(Operand o) {
    ops_.push_back(o);
    return o;
  }
  // Operands are named by how far back they were made (0: the last one).
  Operand ref(uint8_t back) {
    // With nothing made yet, a number 0 is pushed so that a reference always finds something.
    if (ops_.empty()) push(w_.num(0));
    // The distance wraps: with three operands, back = 4 gives 4 % 3 = 1, the second newest.
    return ops_[ops_.size() - 1 - back % ops_.size()];
  }
  Operand ref() { return ref(u8()); }
  std::vector<Operand> refs(size_t n) {
    std::vector<Operand> out;
    for (size_t i = 0; i < n; ++i) out.push_back(ref());
    return out;
  }
  // The index wraps over count, so name('n', 35, 32) is "n3".
  static std::string name(char prefix, uint8_t i, uint8_t count) {
    return std::string(1, prefix) + std::to_string(i % count);
  }

  // The low two bits of form give 0 to 3 arguments, and bit 0x80 asks for the list form. Zero or
  // one argument without the list bit use the single overloads; anything else passes a vector,
  // even an empty one, e.g. form 0x80.
  Operand call(bool text, uint8_t id, uint8_t form) {
    const size_t n = form & 3;
    const bool list = form & 0x80;
    if (n == 0 && !list) return text ? w_.textFn(id) : w_.numFn(id);
    if (n == 1 && !list) {
      const Operand a = ref();
      return text ? w_.textFn(id, a) : w_.numFn(id, a);
    }
    const std::vector<Operand> args = refs(n);
    return text ? w_.textFn(id, args) : w_.numFn(id, args);
  }
  // The argument count is count modulo 4, split the same way as call but with no list bit.
  Operand method(bool text, uint8_t m, uint8_t count) {
    const MethodRef ref{m};
    const size_t n = count % 4;
    if (n == 0) return text ? w_.textMethod(ref) : w_.numMethod(ref);
    if (n == 1) {
      // this-> is needed because the local MethodRef named ref hides the member function.
      const Operand a = this->ref();
      return text ? w_.textMethod(ref, a) : w_.numMethod(ref, a);
    }
    const std::vector<Operand> args = refs(n);
    return text ? w_.textMethod(ref, args) : w_.numMethod(ref, args);
  }

  void step(uint8_t op) {
    switch (op) {
      case kNum: {
        // The two bytes are reinterpreted as signed, so 0xFFFF becomes -1 before scaling.
        const int16_t v = int16_t(u16());
        push(w_.num(scaled(v, u8())));
        break;
      }
      case kSpecial: push(w_.num(specialNumber(u8()))); break;
      case kText: {
        // The length is capped at the bytes left: with 5 left and a length byte of 200, it takes
        // 5.
        const size_t n = std::min<size_t>(u8(), in_.size() - std::min(at_, in_.size()));
        push(w_.text(std::string(in_.substr(at_, n))));
        // The text's bytes are skipped so that they are never read as ops.
        at_ += n;
        break;
      }
      // Names wrap into 32 number variables n0..n31, 32 text variables t0..t31, and 8 arrays each,
      // a0..a7 for numbers and b0..b7 for text.
      case kNumVar: push(w_.numVar(name('n', u8(), 32))); break;
      case kTextVar: push(w_.textVar(name('t', u8(), 32))); break;
      case kNumElem: {
        // The array byte is read before the element reference, the order RecipeBuilder::numElem
        // writes them in.
        const std::string a = name('a', u8(), 8);
        push(w_.numElem(a, ref()));
        break;
      }
      case kTextElem: {
        const std::string a = name('b', u8(), 8);
        push(w_.textElem(a, ref()));
        break;
      }
      case kNumArray: push(w_.numArrayRef(name('a', u8(), 8))); break;
      case kTextArray: push(w_.textArrayRef(name('b', u8(), 8))); break;
      case kNumFn:
      case kTextFn: {
        const uint8_t id = u8();
        const uint8_t form = u8();
        push(call(op == kTextFn, id, form));
        break;
      }
      case kExpr: {
        // 2 to 4 terms, then one sign byte per gap: a byte of 5 gives 2 + 5 % 3 = 4 terms and 3
        // signs.
        const size_t n = 2 + u8() % 3;
        std::vector<Operand> terms = refs(n);
        std::vector<uint8_t> signs;
        for (size_t i = 1; i < n; ++i) signs.push_back(u8());
        push(w_.exprCodes(terms, signs));
        break;
      }
      // 1 to 4 parts, from one byte modulo 4.
      case kConcat: push(w_.concat(refs(1 + u8() % 4))); break;
      case kNumMethod:
      case kTextMethod: {
        const uint8_t m = u8();
        const uint8_t count = u8();
        push(method(op == kTextMethod, m, count));
        break;
      }
      case kRawOperand: {
        const uint8_t kind = u8();
        const uint16_t value = u16();
        const uint16_t ptr = u16();
        // The three raw fields go to the writer unchecked.
        push(w_.operand(kind, value, ptr));
        break;
      }
      case kCmd: {
        const uint8_t code = u8();
        // Up to 7 elements. A tag of kRawTag or more is followed by a raw byte; any smaller tag is
        // a back-distance, which is why RecipeBuilder::ref refuses distances of kRawTag or more.
        const size_t n = u8() % 8;
        std::vector<Elem> elems;
        for (size_t i = 0; i < n; ++i) {
          const uint8_t tag = u8();
          if (tag >= kRawTag) elems.emplace_back(raw(u8()));
          else elems.emplace_back(ref(tag));
        }
        current_.cmd(code, elems);
        break;
      }
      case kNewScript: current_ = w_.script(); break;
      case kIfNum:
      case kIfText: {
        const Operand a = ref();
        const int cmp = u8();
        const Operand b = ref();
        const uint32_t then = u8();
        const uint32_t otherwise = u8();
        std::optional<Block> other;
        // An otherwise byte of 0 means no else block; the then block is always passed, even as
        // block 0.
        if (otherwise != 0) other = Block(otherwise);
        if (op == kIfNum) current_.If(a, cmp, b, Block(then), other);
        else current_.IfText(a, cmp, b, Block(then), other);
        break;
      }
      case kFor: {
        const uint8_t var = u8();
        const Operand from = ref();
        const Operand to = ref();
        const uint32_t body = u8();
        // The loop variable is passed as a raw number, not as an operand.
        current_.For(raw(var), from, to, Block(body));
        break;
      }
      case kSelect: {
        const uint8_t flags = u8();
        const Operand selector = ref();
        std::vector<Script::Case> cases;
        // Bit 0 of flags chooses a text SELECT and bits 1 and 2 give 0 to 3 cases: flags 7 is a
        // text SELECT with 3 cases.
        for (int i = 0, n = (flags >> 1) % 4; i < n; ++i) {
          const Operand value = ref();
          cases.push_back({value, Block(uint32_t(u8()))});
        }
        const uint32_t otherwise = u8();
        std::optional<Block> other;
        if (otherwise != 0) other = Block(otherwise);
        if (flags & 1) current_.SelectText(selector, cases, other);
        else current_.Select(selector, cases, other);
        break;
      }
      case kReturn: current_.Return(); break;
      case kReturnValue: current_.Return(ref()); break;
      case kSetNumber:
      case kSetString: {
        const Operand target = ref();
        const Operand value = ref();
        if (op == kSetNumber) current_.SetNumber(target, value);
        else current_.SetString(target, value);
        break;
      }
      case kSetNumberVariable: {
        const uint8_t var = u8();
        current_.SetNumberVariable(raw(var), ref());
        break;
      }
      case kCallMethod: {
        const uint8_t m = u8();
        current_.CallMethod(MethodRef{m}, refs(u8() % 4));
        break;
      }
      case kAddMethod: {
        const std::vector<Operand> params = refs(u8() % 3);
        const uint32_t body = u8();
        const uint8_t returnType = u8();
        // Methods are named m1, m2 and so on from the writer's count, and the body byte is used as
        // a block number.
        w_.addMethod("m" + std::to_string(w_.methodCount() + 1), params, Block(body), returnType);
        break;
      }
      case kGlobalSlot: {
        const uint8_t slot = u8();
        // The slot wraps over the table size; the next byte is stored there as is.
        w_.CompiledGlobalScripts[slot % w_.CompiledGlobalScripts.size()] = u8();
        break;
      }
      case kCardSlot: {
        // Cards are 1-based: a byte b picks card 1 + b % cardCount.
        Card& card = w_.card(1 + u8() % w_.cardCount());
        const uint8_t slot = u8();
        card.CompiledScripts[slot % card.CompiledScripts.size()] = u8();
        break;
      }
      default: break;
    }
  }

  // A view only: the recipe's bytes must outlive the Decoder.
  std::string_view in_;
  size_t at_ = 0;
  GameWriter& w_;
  Script current_;
  // Every operand made so far, oldest first; ref() counts back from the end.
  std::vector<Operand> ops_;
};

// The game window's stand-in: sprites and drawing on their own, no network, sound or movie;
// script files only inside the sandbox; a wall-clock limit on serving events.
class HeadlessHost : public CardDeck,
                     public Subsystems,
                     public GameFiles,
                     public SocketEvents,
                     public RunControl {
 public:
  // live_ is declared before sprites_, so it already exists when sprites_ is built on it; keep
  // that order. Drawing keeps the resources folder and routes file names through the sandbox,
  // while repaints and sprite drawing do nothing. The clock starts here, so the time limit counts
  // from construction.
  HeadlessHost(const QString& folder, const SpriteLibrary& library, int timeLimitMs)
      : folder_(folder),
        sprites_{live_, library, [] {}},
        timeLimitMs_(timeLimitMs) {
    draw_.resourcesFolder = folder;
    draw_.pathRule = [this](const std::string& name) { return SpecialGetFolderItem(name); };
    draw_.repaint = [] {};
    draw_.drawSprites = [](QPainter*) {};
    clock_.start();
  }

  // The number of ShowError calls; runRecipeGame copies it into the outcome.
  int reports = 0;

  void ShowError(const std::string&, int64_t, const std::string&) override { ++reports; }
  int64_t CurrentCard() const override { return card_; }
  void ChangeCard(int64_t n) override { card_ = n; }
  bool SpriteExists(int64_t n) const override { return live_.At(n) != nullptr; }
  // Quitting unwinds to runRecipeGame, which catches EndException.
  void QuitGame() override { throw EndException(); }
  void ServeEvents() override {
    // Once over the limit, every later call throws, which ends the run the next time the
    // interpreter serves events.
    if (overTime()) throw EndException();
  }
  QString ResourcesFolder() const override { return folder_; }
  // Every script file lands in the sandbox under its last name component.
  QString SpecialGetFolderItem(const std::string& path, bool = false) const override {
    // A path containing a NUL byte gives an empty QString, which names no file.
    if (path.find('\0') != std::string::npos) return {};
    // With no '/', npos + 1 wraps to 0 and the whole path is kept: "a/b/c.txt" gives "c.txt" and
    // "c.txt" stays "c.txt".
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // A path ending in '/', or naming "." or "..", gives no file, since these would name the
    // sandbox or its parent.
    if (name.empty() || name == "." || name == "..") return {};
    return folder_ + "/sandbox/" + QString::fromStdString(name);
  }
  SpriteCommandTarget* SpriteTarget() override { return &sprites_; }
  DrawCommandTarget* DrawTarget() override { return &draw_; }
  int64_t* UrlErrorSlot() override { return &urlError_; }

  // Milliseconds since construction compared with the limit.
  bool overTime() const { return clock_.elapsed() > timeLimitMs_; }

 private:
  QString folder_;
  LiveSprites live_;
  SpriteCommandTarget sprites_;
  DrawCommandTarget draw_;
  QElapsedTimer clock_;
  int timeLimitMs_;
  // The host starts on card 1; ChangeCard only records the number.
  int64_t card_ = 1;
  int64_t urlError_ = 0;
};

}  // namespace

// Every recipe builds on the same base: two sprites, a sound, and two cards, the first with a
// picture, a "Go" button and a click area. Only then does the decoder run, so a kCardSlot step
// always sees these two cards.
void buildRecipeGame(std::string_view recipe, GameWriter& w) {
  w.thegamename = "Fuzz Game";
  w.addSprite("Hero", "hero.png", "hero-mask.png");
  w.addSprite("Coin", "coin.png");
  w.addSound("Chime", "chime.wav");
  Card& first = w.addCard();
  first.PictureFile = "room.png";
  first.addButton("Go", 2);
  first.addClickArea(1, 2, 30, 40, 1);
  w.addCard().RTFText = "{\\rtf1 Two}";
  Decoder(recipe, w).run();
}

// The companion files and an empty sandbox folder that script file paths resolve into.
void prepareRecipeFolder(const QString& folder) {
  writeSeedCompanionFiles(folder);
  QDir(folder).mkpath("sandbox");
}

RecipeRun runRecipeGame(std::string_view recipe, const QString& folder, uint64_t steps,
                        int timeLimitMs) {
  RecipeRun outcome;
  // Files written by one run are not there for the next: every run starts alike.
  QDir sandbox(folder + "/sandbox");
  sandbox.removeRecursively();
  sandbox.mkpath(".");
  GameWriter w;
  buildRecipeGame(recipe, w);
  // The game is declared before the host, so it outlives the host, which keeps game->Sprites.
  std::unique_ptr<GameData> game;
  try {
    game = LoadGameFromBytes(w.bytes(), folder);
  } catch (const FatalLoadError&) {
    // A recipe the loader rejects returns loaded = false with nothing run.
    return outcome;
  }
  outcome.loaded = true;
  HeadlessHost host(folder, game->Sprites, timeLimitMs);
  ScriptHost parts = ScriptHost::Of(host);
  Interpreter in(game->globals, parts);
  in.SetStepBudget(steps);
  // Paint commands draw on a 64x48 offscreen image, filled with transparent black.
  QImage picture(64, 48, QImage::Format_ARGB32_Premultiplied);
  picture.fill(0);
  QPainter painter(&picture);
  PaintSurface surface{&painter};
  static const std::string kLocation = "Card 1, Paint Event";
  // Waiting runs an event loop that only the quit request ends early: the time limit makes one.
  ResetQuitRequest();
  QTimer limit;
  limit.setSingleShot(true);
  // Once the limit passes, the timer requests a quit so that any wait returns.
  QObject::connect(&limit, &QTimer::timeout, [] { RequestQuit(0); });
  limit.start(timeLimitMs);
  struct Forget {
    // The destructor clears the quit request on every exit, so the next run does not start with
    // one pending.
    ~Forget() { ResetQuitRequest(); }
  } forget;
  try {
    // Runs scripts 1 up to the last, in order, checking the time before each one.
    for (uint32_t s = 1; s < game->globals.GameScripts.size(); ++s) {
      if (host.overTime()) throw EndException();
      // Resets the interpreter's run flags between scripts, so that one script stopping does not
      // stop the next.
      in.Running = true;
      in.StopFOR = false;
      in.DeathLoc.clear();
      ++outcome.scriptsRun;
      in.ExecuteScript(s, kLocation, &surface);
    }
  } catch (const EndException&) {
    // A quit or an overtime ends all the remaining scripts at once; ended records that.
    outcome.ended = true;
  }
  outcome.reports = host.reports;
  return outcome;
}

// ---- RecipeBuilder ----

RecipeBuilder::Ref RecipeBuilder::made() {
  // Returns the new operand's index. It is called once for each op that makes Decoder push an
  // operand, so the two counts stay equal.
  return operands_++;
}

void RecipeBuilder::op(uint8_t code) {
  u8(code);
}

void RecipeBuilder::ref(Ref r) {
  // The back-distance of operand r among those made so far: with 5 made, r = 2 is written as 2. It
  // throws if r is not made yet, or if the distance reaches kRawTag, where a command would read it
  // as the raw tag.
  if (r >= operands_ || operands_ - 1 - r >= kRawTag)
    throw std::invalid_argument("RecipeBuilder: operand out of reach");
  u8(uint8_t(operands_ - 1 - r));
}

void RecipeBuilder::refs(const std::vector<Ref>& rs) {
  for (Ref r : rs) ref(r);
}

RecipeBuilder::Ref RecipeBuilder::num(int16_t v, uint8_t scale) {
  op(kNum);
  u16(uint16_t(v));
  u8(scale);
  return made();
}

RecipeBuilder::Ref RecipeBuilder::special(uint8_t k) {
  op(kSpecial);
  u8(k);
  return made();
}

RecipeBuilder::Ref RecipeBuilder::text(std::string_view s) {
  if (s.size() > 255) throw std::invalid_argument("RecipeBuilder: text over 255 bytes");
  op(kText);
  u8(uint8_t(s.size()));
  bytes_.append(s);
  return made();
}

RecipeBuilder::Ref RecipeBuilder::numVar(uint8_t i) {
  op(kNumVar);
  u8(i);
  return made();
}

RecipeBuilder::Ref RecipeBuilder::textVar(uint8_t i) {
  op(kTextVar);
  u8(i);
  return made();
}

RecipeBuilder::Ref RecipeBuilder::numElem(uint8_t array, Ref element) {
  op(kNumElem);
  u8(array);
  ref(element);
  return made();
}

RecipeBuilder::Ref RecipeBuilder::textElem(uint8_t array, Ref element) {
  op(kTextElem);
  u8(array);
  ref(element);
  return made();
}

RecipeBuilder::Ref RecipeBuilder::numArray(uint8_t array) {
  op(kNumArray);
  u8(array);
  return made();
}

RecipeBuilder::Ref RecipeBuilder::textArray(uint8_t array) {
  op(kTextArray);
  u8(array);
  return made();
}

RecipeBuilder::Ref RecipeBuilder::numFn(uint8_t id, const std::vector<Ref>& args, bool list) {
  op(kNumFn);
  u8(id);
  // The count goes in the low two bits and the list flag in 0x80, as Decoder::call reads them; two
  // arguments in list form give 0x82.
  u8(uint8_t((args.size() & 3) | (list ? 0x80 : 0)));
  refs(args);
  return made();
}

RecipeBuilder::Ref RecipeBuilder::textFn(uint8_t id, const std::vector<Ref>& args, bool list) {
  op(kTextFn);
  u8(id);
  u8(uint8_t((args.size() & 3) | (list ? 0x80 : 0)));
  refs(args);
  return made();
}

RecipeBuilder::Ref RecipeBuilder::expr(const std::vector<Ref>& terms,
                                       const std::vector<uint8_t>& signs) {
  if (terms.size() < 2 || terms.size() > 4 || signs.size() + 1 != terms.size())
    throw std::invalid_argument("RecipeBuilder: 2 to 4 terms");
  op(kExpr);
  // Writes the count minus 2, so that the decoder's 2 + b % 3 gives the count back.
  u8(uint8_t(terms.size() - 2));
  refs(terms);
  for (uint8_t s : signs) u8(s);
  return made();
}

RecipeBuilder::Ref RecipeBuilder::concat(const std::vector<Ref>& parts) {
  if (parts.empty() || parts.size() > 4) throw std::invalid_argument("RecipeBuilder: 1 to 4 parts");
  op(kConcat);
  // Writes the count minus 1, for the decoder's 1 + b % 4.
  u8(uint8_t(parts.size() - 1));
  refs(parts);
  return made();
}

RecipeBuilder::Ref RecipeBuilder::numMethod(uint8_t method, const std::vector<Ref>& args) {
  op(kNumMethod);
  u8(method);
  // The decoder reads this count modulo 4.
  u8(uint8_t(args.size()));
  refs(args);
  return made();
}

RecipeBuilder::Ref RecipeBuilder::textMethod(uint8_t method, const std::vector<Ref>& args) {
  op(kTextMethod);
  u8(method);
  u8(uint8_t(args.size()));
  refs(args);
  return made();
}

RecipeBuilder::Ref RecipeBuilder::rawOperand(uint8_t kind, uint16_t value, uint16_t ptr) {
  op(kRawOperand);
  u8(kind);
  u16(value);
  u16(ptr);
  return made();
}

void RecipeBuilder::cmd(uint8_t code, const std::vector<Elem>& elems) {
  if (elems.size() > 7) throw std::invalid_argument("RecipeBuilder: at most 7 elements");
  op(kCmd);
  u8(code);
  // A raw element is written as kRawTag followed by its value.
  u8(uint8_t(elems.size()));
  for (const Elem& e : elems) {
    if (e.ref) {
      ref(*e.ref);
    } else {
      u8(kRawTag);
      u8(e.rawValue);
    }
  }
}

uint8_t RecipeBuilder::newScript() {
  op(kNewScript);
  // Counts the calls from 1; the seeds use the result as a block number.
  return ++scripts_;
}

void RecipeBuilder::ifNum(Ref a, uint8_t cmp, Ref b, uint8_t then, uint8_t otherwise) {
  op(kIfNum);
  ref(a);
  u8(cmp);
  ref(b);
  u8(then);
  u8(otherwise);
}

void RecipeBuilder::ifText(Ref a, uint8_t cmp, Ref b, uint8_t then, uint8_t otherwise) {
  op(kIfText);
  ref(a);
  u8(cmp);
  ref(b);
  u8(then);
  u8(otherwise);
}

void RecipeBuilder::forLoop(uint8_t var, Ref from, Ref to, uint8_t body) {
  op(kFor);
  u8(var);
  ref(from);
  ref(to);
  u8(body);
}

void RecipeBuilder::select(bool text, Ref selector,
                           const std::vector<std::pair<Ref, uint8_t>>& cases, uint8_t otherwise) {
  if (cases.size() > 3) throw std::invalid_argument("RecipeBuilder: at most 3 cases");
  op(kSelect);
  // Bit 0 marks a text SELECT and the case count is shifted left one, matching the decoder's
  // (flags >> 1) % 4.
  u8(uint8_t((text ? 1 : 0) | cases.size() << 1));
  ref(selector);
  for (const auto& [value, body] : cases) {
    ref(value);
    u8(body);
  }
  u8(otherwise);
}

void RecipeBuilder::ret() {
  op(kReturn);
}

void RecipeBuilder::ret(Ref value) {
  op(kReturnValue);
  ref(value);
}

void RecipeBuilder::setNumber(Ref target, Ref value) {
  op(kSetNumber);
  ref(target);
  ref(value);
}

void RecipeBuilder::setString(Ref target, Ref value) {
  op(kSetString);
  ref(target);
  ref(value);
}

void RecipeBuilder::setNumberVariable(uint8_t var, Ref value) {
  op(kSetNumberVariable);
  u8(var);
  ref(value);
}

void RecipeBuilder::callMethod(uint8_t method, const std::vector<Ref>& args) {
  op(kCallMethod);
  u8(method);
  u8(uint8_t(args.size()));
  refs(args);
}

uint8_t RecipeBuilder::addMethod(const std::vector<Ref>& params, uint8_t body,
                                 uint8_t returnType) {
  op(kAddMethod);
  u8(uint8_t(params.size()));
  refs(params);
  u8(body);
  u8(returnType);
  // Counts from 1, like the decoder's names m1, m2 and so on.
  return ++methods_;
}

void RecipeBuilder::globalSlot(uint8_t slot, uint8_t script) {
  op(kGlobalSlot);
  u8(slot);
  u8(script);
}

// The decoder reads card as 1 + card % cardCount, so with the base's two cards a byte of 1 lands
// on card 2.
void RecipeBuilder::cardSlot(uint8_t card, uint8_t slot, uint8_t script) {
  op(kCardSlot);
  u8(card);
  u8(slot);
  u8(script);
}

// ---- Seeds ----

namespace {

// Arguments for a shape from the command and function tables: numbers, texts, a variable, an
// array, a small raw value.
std::vector<RecipeBuilder::Elem> argumentsFor(RecipeBuilder& r, std::string_view shape,
                                              RecipeBuilder::Ref number,
                                              RecipeBuilder::Ref text, RecipeBuilder::Ref target,
                                              RecipeBuilder::Ref array) {
  // Letters outside the switch add nothing, and the list stops at 7, the most a command carries.
  std::vector<RecipeBuilder::Elem> out;
  for (char c : shape) {
    if (out.size() == 7) break;
    switch (c) {
      case 'n':
      case 'x': out.emplace_back(number); break;
      case 't': out.emplace_back(text); break;
      case '@': out.emplace_back(target); break;
      case 'a': out.emplace_back(array); break;
      case 'v':
      case '#':
      case '$':
      case 'r': out.push_back(RecipeBuilder::Elem::raw(1)); break;
      case 's': out.push_back(RecipeBuilder::Elem::raw(2)); break;
      default: break;
    }
  }
  (void)r;
  return out;
}

// Stops at 3, the most arguments a function form carries in its two bits.
std::vector<RecipeBuilder::Ref> refsFor(std::string_view shape, RecipeBuilder::Ref number,
                                        RecipeBuilder::Ref text, RecipeBuilder::Ref array) {
  std::vector<RecipeBuilder::Ref> out;
  for (char c : shape) {
    if (out.size() == 3) break;
    if (c == 'n' || c == 'x' || c == 'r' || c == 'v' || c == '#' || c == '$') out.push_back(number);
    else if (c == 't') out.push_back(text);
    else if (c == 'a') out.push_back(array);
  }
  return out;
}

}  // namespace

// Returns pairs of a seed name and recipe bytes.
std::vector<std::pair<std::string, std::string>> gameSeedRecipes() {
  std::vector<std::pair<std::string, std::string>> seeds;

  {  // Assignment, arithmetic, IF and SELECT, a FOR loop over an array.
    RecipeBuilder r;
    const auto n0 = r.numVar(0);
    const auto three = r.num(3);
    r.setNumber(n0, three);
    const auto two = r.num(2);
    // Nested builder calls write their bytes before the outer call's op byte, which is the order
    // the decoder needs. The order among sibling arguments does not matter, since a Ref is an
    // absolute index.
    const auto sum = r.expr({n0, two, r.num(1)}, {2, 0});
    const auto n1 = r.numVar(1);
    r.setNumber(n1, sum);
    const uint8_t then = r.newScript();
    const auto t0 = r.textVar(0);
    const auto big = r.text("big");
    r.setString(t0, big);
    const uint8_t body = r.newScript();
    const auto i = r.numVar(2);
    const auto elem = r.numElem(0, i);
    r.setNumber(elem, r.expr({i, i}, {2}));
    // The command, loop, IF and SELECTs below go into this script, which globalSlot then installs
    // in global slot 0.
    const uint8_t loop = r.newScript();
    const auto arr = r.numArray(0);
    r.cmd(uint8_t(Cmd::DimNumberArray), {RecipeBuilder::Elem::raw(0), r.num(10)});
    (void)arr;
    r.forLoop(2, r.num(1), r.num(10), body);
    const auto n1again = r.numVar(1);
    r.ifNum(n1again, 3, r.num(5), then, 0);
    r.select(false, n1again, {{r.num(7), then}, {r.num(8), body}}, then);
    r.select(true, r.textVar(0), {{r.text("BIG"), then}}, 0);
    r.globalSlot(0, loop);
    seeds.emplace_back("statements", r.bytes());
  }
  {  // Texts: concatenation, string variables, text arrays.
    RecipeBuilder r;
    const auto t0 = r.textVar(0);
    const auto hello = r.text("Hello, ");
    const auto world = r.text("w\xC3\xB6rld");
    // num(42, 1) decodes as 42 / 2.0 = 21.
    r.setString(t0, r.concat({hello, world, r.textFn(uint8_t(StrFn::Str), {r.num(42, 1)}, false)}));
    r.cmd(uint8_t(Cmd::DimStringArray), {RecipeBuilder::Elem::raw(0), r.num(3)});
    const auto e = r.textElem(0, r.num(2));
    r.setString(e, t0);
    r.ifText(e, 2, t0, 0, 0);
    seeds.emplace_back("texts", r.bytes());
  }
  {  // Methods: a recursive one with a parameter, called as number, text and command.
    RecipeBuilder r;
    const auto p = r.numVar(5);
    const uint8_t body = r.newScript();
    // One parameter p, the body script as its block, and return type 1.
    const uint8_t m = r.addMethod({p}, body, 1);
    const uint8_t recurse = r.newScript();
    r.callMethod(m, {r.expr({p, r.num(1)}, {1})});
    r.ifNum(p, 3, r.num(0), recurse, 0);
    (void)recurse;
    r.ret(p);
    const uint8_t caller = r.newScript();
    r.setNumber(r.numVar(6), r.numMethod(m, {r.num(5)}));
    r.setString(r.textVar(1), r.textMethod(m, {r.num(3)}));
    r.callMethod(m, {r.num(4)});
    // The card byte 1 lands on card 2 of the base game.
    r.cardSlot(1, 0, caller);
    seeds.emplace_back("methods", r.bytes());
  }
  // Every function in each form it serves, with numbers, texts and an array as arguments.
  const auto functionSeed = [&](const char* name, bool text, bool withParams,
                                std::span<const FunctionInfo> table) {
    RecipeBuilder r;
    const auto number = r.num(3);
    const auto words = r.text("a,b c");
    r.cmd(uint8_t(Cmd::DimNumberArray), {RecipeBuilder::Elem::raw(0), r.num(2)});
    const auto array = r.numArray(0);
    for (const FunctionInfo& f : table) {
      if (f.id == uint16_t(StrFn::FetchURL) && text && withParams) continue;
      const bool list = f.form == FunctionForm::List;
      const auto args =
          withParams ? refsFor(f.shape, number, words, array) : std::vector<RecipeBuilder::Ref>{};
      const auto call = text ? r.textFn(uint8_t(f.id), args, list)
                             : r.numFn(uint8_t(f.id), args, list);
      // Results go to variables named by function id; the decoder wraps names modulo 32, so ids 8
      // and 40 both write n8.
      if (text) r.setString(r.textVar(uint8_t(f.id)), call);
      else r.setNumber(r.numVar(uint8_t(f.id)), call);
    }
    seeds.emplace_back(name, r.bytes());
  };
  functionSeed("number-functions", false, false, numFunctionsNoParams());
  functionSeed("number-functions-args", false, true, numFunctionsWithParams());
  functionSeed("text-functions", true, false, strFunctionsNoParams());
  functionSeed("text-functions-args", true, true, strFunctionsWithParams());

  // Every command of a handler family, with arguments by its shape.
  const auto commandSeed = [&](const char* name, std::initializer_list<CommandFamily> families) {
    RecipeBuilder r;
    const auto number = r.num(2);
    const auto text = r.text("seed.txt");
    const auto target = r.numVar(3);
    r.cmd(uint8_t(Cmd::DimNumberArray), {RecipeBuilder::Elem::raw(0), r.num(2)});
    const auto array = r.numArray(0);
    // A new script first, so the commands land in their own script.
    r.newScript();
    for (const CommandInfo& c : allCommands()) {
      bool wanted = false;
      for (CommandFamily f : families) wanted = wanted || c.family == f;
      // Codes above 255 are skipped because a recipe's command code is one byte.
      if (!wanted || c.code > 255) continue;
      r.cmd(uint8_t(c.code), argumentsFor(r, c.shape, number, text, target, array));
    }
    seeds.emplace_back(name, r.bytes());
  };
  commandSeed("commands-flow", {CommandFamily::Flow, CommandFamily::Misc, CommandFamily::Array});
  commandSeed("commands-file", {CommandFamily::FieldButtonFile});
  commandSeed("commands-sprite", {CommandFamily::Sprite, CommandFamily::Draw});
  commandSeed("commands-net-movie", {CommandFamily::Socket, CommandFamily::Movie});
  return seeds;
}

}  // namespace qm::test
