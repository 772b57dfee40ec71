#pragma once
// The game-wide tables and settings, filled once by the data file reader. Only the variable
// tables change while the game runs.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "data/ScriptRecords.h"

namespace qm {

inline constexpr int kGlobalSlotCount = 23;
inline constexpr int kCardSlotCount = 18;

// The event slots of the game (CompiledGlobalScripts) and of each card (QMCard::CompiledScripts):
// X(slot, Name, "location text", "event"). Slots a list leaves out are loaded but never run. The
// card's location text is "Card " + number + its suffix. Global slots 14 and 15 have a second
// text for menu actions; see the menu code.
#define QM_GLOBAL_SLOT_LIST(X)                                                                  \
  X(0, OpenGame, "Global Open Game Event", "the game opens (after the first card)")             \
  X(1, CloseGame, "Global Close Game Event", "the game closes")                                 \
  X(2, KeyDown, "Global Key Down Event", "a key goes down")                                     \
  X(3, MouseMove, "Global Mouse Move Event", "the mouse moves")                                 \
  X(4, MouseEnter, "Global Mouse Enter Event", "the mouse enters the window")                   \
  X(5, MouseExit, "Global Mouse Exit Event", "the mouse leaves the window")                     \
  X(6, MouseDown, "Global Mouse Down Event", "the mouse button goes down")                      \
  X(7, MouseUp, "Global Mouse Up Event", "the mouse button goes up")                            \
  X(8, Moved, "Global Moved Event", "the window was moved")                                     \
  X(11, SocketConnected, "Global Socket Connected Event", "a socket connected")                 \
  X(12, SocketReceived, "Global Socket Received Event", "a socket received a command")          \
  X(13, SocketError, "Global Socket Error Event", "a socket failed")                            \
  X(14, NewGame, "Global New Game Script", "File > New, or menu action 0")                      \
  X(15, OpenGameMenu, "Global Open Game Script", "File > Open, or menu action 1")               \
  X(16, SaveGame, "Global Save Game Menu Event", "File > Save, or menu action 2")               \
  X(18, GameHelp, "Global Game Help Menu Event", "Help > the game's help item")                 \
  X(19, MouseDrag, "Global Mouse Drag Event", "the mouse moves with the button down")           \
  X(20, Paint, "Global Paint Event", "the card is drawn (draw commands work here)")              \
  X(21, Input, "Global Input Event", "Return or Enter typed in the text field")                 \
  X(22, KeyUp, "Global Key Up Event", "a key goes up")

#define QM_CARD_SLOT_LIST(X)                                                                    \
  X(0, Open, ", Open Card Event", "the card opens")                                             \
  X(1, Close, ", Close Card Event", "the card closes")                                          \
  X(2, KeyDown, ", Key Down Event", "a key goes down")                                          \
  X(3, MouseMove, ", Mouse Move Event", "the mouse moves")                                      \
  X(4, MouseEnter, ", Mouse Enter Event", "the mouse enters the window")                        \
  X(5, MouseExit, ", Mouse Exit Event", "the mouse leaves the window")                          \
  X(6, MouseDown, ", Mouse Down Event", "the mouse button goes down")                           \
  X(7, MouseUp, ", Mouse Up Event", "the mouse button goes up")                                 \
  X(8, Moved, ", Moved Event", "the window was moved")                                          \
  X(11, SocketConnected, ", Socket Connected Event", "a socket connected")                      \
  X(12, SocketReceived, ", Socket Received Event", "a socket received a command")               \
  X(13, SocketError, ", Socket Error Event", "a socket failed")                                 \
  X(14, Input, ", Input Event", "Return or Enter typed in the text field")                      \
  X(15, MouseDrag, ", Mouse Drag Event", "the mouse moves with the button down")                \
  X(16, Paint, ", Paint Event", "the card is drawn (draw commands work here)")                   \
  X(17, KeyUp, ", Key Up Event", "a key goes up")

// Slots of CompiledGlobalScripts.
enum GlobalSlot : int {
#define QM_GLOBAL_SLOT_ENUM(slot, name, location, event) Global##name = slot,
  QM_GLOBAL_SLOT_LIST(QM_GLOBAL_SLOT_ENUM)
#undef QM_GLOBAL_SLOT_ENUM
};

// Slots of QMCard::CompiledScripts.
enum CardSlot : int {
#define QM_CARD_SLOT_ENUM(slot, name, location, event) Card##name = slot,
  QM_CARD_SLOT_LIST(QM_CARD_SLOT_ENUM)
#undef QM_CARD_SLOT_ENUM
};

struct SlotInfo {
  int slot;
  const char* name;      // e.g. "MouseDown"
  const char* location;  // the location text, or the card's suffix of it
  const char* event;     // what runs the slot's script
};
// The slots the player runs, ascending.
std::span<const SlotInfo> globalSlots();
std::span<const SlotInfo> cardSlots();

// Location texts of the global slots ("" for slots the player never runs). Slots 14 and 15
// have a second text for menu actions; see the menu code.
const char* globalSlotLocation(int slot);
// Suffix of a card slot's location text, e.g. ", Mouse Down Event" ("" for unused slots).
const char* cardSlotSuffix(int slot);
// "Card " + number + suffix.
std::string cardLocation(int64_t card, int slot);

struct QMMethod {
  int64_t ReturnType = 0;
  std::string Name;
  uint32_t compiledScript = 0;
  std::vector<uint32_t> ParamsArr; // formal parameters as parameter indexes
  std::string NameMethod;          // Name + " Method": the location its body runs under
};

// A game menu item as the data file gives it; the window turns it into a real menu item.
struct QMGameMenuItem {
  std::string text;
  std::string shortcut;
  uint32_t compiledScript = 0;
};

struct GameGlobals {
  // Settings (the settings record).
  int64_t numcards = 0;
  std::string thegamename;
  bool HideDesk = false;
  bool Centered = false;
  bool Fullscreen = false;
  std::string AboutTXT;
  int64_t WindowSize = 0;
  int64_t begincard = 0;
  bool HasNewMenu = false;
  bool HasOpenSaveMenus = false;
  bool HasGameMenu = false;
  std::string GameMenuName;
  bool hidetitlebar = false;
  bool hidemenubar = false;

  GameGlobals() = default;
  // Parameter lists are views into `store`: copying would leave them pointing into the
  // original.
  GameGlobals(const GameGlobals&) = delete;
  GameGlobals& operator=(const GameGlobals&) = delete;

  // Script and operand tables.
  ScriptStore store;
  std::vector<uint32_t> CompiledGlobalScripts = std::vector<uint32_t>(kGlobalSlotCount, 0);
  ScriptTable GameScripts;
  std::vector<QMParameters> ParameterLists;
  std::vector<uint8_t> ParamType;
  std::vector<uint32_t> ParamValue;
  std::vector<uint32_t> ParamPtr;
  std::vector<double> NumberLiterals;
  std::vector<double> NumberVariables;
  std::vector<QMNumArray> NumberArrays;
  ExpressionTable MathExpressions;
  std::vector<std::string> StringLiterals;
  std::vector<std::string> StringVariables;
  std::vector<QMStrArray> StringArrays;
  std::vector<std::unique_ptr<QMMethod>> Methods = [] {
    std::vector<std::unique_ptr<QMMethod>> v;
    v.emplace_back(); // element 0 stays an empty reference
    return v;
  }();
  std::vector<QMGameMenuItem> GameMenuItems;

  // Reads the settings record.
  void ImportGlobals(const std::string& record);
};

} // namespace qm
