#pragma once
// The parts of the game window as the interpreter's handlers see them, one small interface per
// part. Each answers harmlessly by default (a host without a window: nothing shown, nothing
// moves, the file choosers and prompts answer as if cancelled), so a stand-in overrides only what
// it watches. ScriptHost (interpreter/ScriptHost.h) gathers one of each for the interpreter.
// No Qt Widgets type appears here.
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct DrawCommandTarget;
class MovieCommandTarget;
struct SpriteCommandTarget;
class GameNetwork;
class GameSounds;
class SpeechQueue;

// The window frame: its position (screen coordinates of the content area), title and content
// size.
class WindowFrame {
 public:
  virtual ~WindowFrame() = default;
  virtual int64_t WindowLeft() const { return 0; }
  virtual int64_t WindowTop() const { return 0; }
  virtual void SetWindowLeft(int64_t /*left*/) {}
  virtual void SetWindowTop(int64_t /*top*/) {}
  virtual std::string WindowTitle() const { return {}; }
  virtual void SetWindowTitle(const std::string& /*title*/) {}
  virtual int64_t WindowWidth() const { return 0; }
  virtual int64_t WindowHeight() const { return 0; }
};

// The cards: the current card number, the card change (closing and opening scripts, repaint) and
// the card shown before (RecentCard). The interpreter checks the range 1..numcards before calling
// ChangeCard; ChangeCard itself rejects card 0.
class CardDeck {
 public:
  virtual ~CardDeck() = default;
  virtual int64_t CurrentCard() const { return 0; }
  virtual void ChangeCard(int64_t /*card*/) {}
  virtual int64_t PreviousCard() const { return 0; }
};

// The card's text field. Printing appends at the end of the text, with the insertion point's
// style, then a line end when asked; the style setters move the insertion point to the end
// first, so they only affect text printed afterwards. Input mode: the field's text becomes the
// protected prompt, the player types after it; LastInput is what was typed (InputInput).
class CardTextField {
 public:
  virtual ~CardTextField() = default;
  virtual void ClearText() {}
  virtual void PrintText(const std::string& /*text*/, bool /*lineEnd*/) {}
  virtual void FieldCaretToEnd() {}
  enum class PrintStyle : uint8_t { Size, Bold, Italic, Underline };
  virtual void SetPrintStyle(PrintStyle /*style*/, int64_t /*value*/) {}
  virtual void SetPrintColor(int64_t /*red*/, int64_t /*green*/, int64_t /*blue*/) {}
  virtual void SetPrintFont(const std::string& /*name*/) {}
  virtual void OpenInput() {}
  virtual std::string LastInput() const { return {}; }
};

// The current card's push buttons: how many it has (button numbers 1..ButtonCount are valid);
// the other calls take the control index, 0..ButtonCount - 1. PushButton runs the button's action
// before it returns.
class ButtonBar {
 public:
  virtual ~ButtonBar() = default;
  virtual int64_t ButtonCount() const { return 0; }
  enum class ButtonFlag : uint8_t { Visible, Enabled, Bold, Italic, Underline };
  virtual void SetButtonFlag(int64_t /*index*/, ButtonFlag /*flag*/, bool /*on*/) {}
  virtual void SetButtonCaption(int64_t /*index*/, const std::string& /*caption*/) {}
  virtual void PushButton(int64_t /*index*/) {}
};

// The master timer: mode 0 off, 2 repeating (switching to 2 starts a stopped timer); the period
// in ticks of 1/60 second; the script it runs (TimerScript) and its location (TimerLoc).
class ScriptTimers {
 public:
  virtual ~ScriptTimers() = default;
  virtual void SetMasterTimerMode(int /*mode*/) {}
  virtual void SetMasterTimerPeriod(double /*ticks*/) {}
  virtual void SetTimerScript(uint32_t /*script*/) {}
  virtual void SetTimerLoc(const std::string& /*location*/) {}
};

// What the input devices and the input events leave for scripts: the mouse in content
// coordinates (the caller applies the size code's offset), the keys held down now, the last key
// down and up (KeyDownKey, KeyUpKey) and the number of the last click area (ClickNum).
class InputState {
 public:
  virtual ~InputState() = default;
  virtual int64_t MouseX() const { return 0; }
  virtual int64_t MouseY() const { return 0; }
  virtual bool MouseButtonDown() const { return false; }
  // Command is the key of menu shortcuts (Control where there is no Command key); Option is Alt.
  enum class HeldKey : uint8_t {
    Shift, Option, Command, Control, Space, Up, Down, Left, Right, Tab
  };
  virtual bool KeyIsDown(HeldKey /*key*/) const { return false; }
  virtual int64_t ClickNumber() const { return 0; }
  virtual std::string LastKeyDown() const { return {}; }
  virtual std::string LastKeyUp() const { return {}; }
};

// Dialogs and desktop services: the About window, alerts, the text window, the file choosers,
// the prompts (and the PromptCancelled property they leave), the beep, and handing a file or a
// web address to the desktop.
class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual void ShowAbout() {}
  // The note (or caution) dialog; an empty explanation shows the message alone.
  virtual void ShowAlert(bool /*caution*/, const std::string& /*message*/,
                         const std::string& /*explanation*/) {}
  // The text window: shown (opened if needed) with title and text, sized, centred.
  virtual void ShowTextWindow(const std::string& /*title*/, const std::string& /*text*/) {}
  virtual void SetTextWindowSize(int64_t /*width*/, int64_t /*height*/) {}
  virtual void CenterTextWindow() {}
  // The file choosers: the chosen path, or "" when cancelled.
  virtual std::string ChooseFileToOpen(const std::string& /*filter*/) { return {}; }
  virtual std::string ChooseFileToSave(const std::string& /*defaultName*/) { return {}; }
  // The prompts, titled "Question", through the dialog seam: a text of at most maxLength
  // characters (0: any), or one of choices (chosen is 1-based, left alone on Cancel). They answer
  // whether OK was pressed. The default shows them over no window.
  virtual bool PromptText(const std::string& question, int64_t maxLength, std::string& answer);
  virtual bool PromptChoice(const std::string& question, const std::vector<std::string>& choices,
                            int64_t& chosen, int64_t defaultIndex);
  virtual bool LastPromptCancelled() const { return false; }
  virtual void SetPromptCancelled(bool /*cancelled*/) {}
  virtual void Beep() {}
  // An existing file opened with its default application; a web address in the browser.
  virtual void LaunchFile(const QString& /*path*/) {}
  virtual void OpenURL(const std::string& /*url*/) {}
};

// The game's files.
class GameFiles {
 public:
  virtual ~GameFiles() = default;
  // The folder that holds quillmark.dat and its companion files.
  virtual QString ResourcesFolder() const { return {}; }
  // The one rule that turns a script's file name into a location: a path beginning with "/"
  // unchanged, anything else appended to the default folder after a "/" (the game window: the
  // game's own folder, or its data folder for what it writes when its own folder is not
  // writable; this default: the folder of the application). forWriting: the file is to be
  // created. Empty (none) when no location can be formed. Nothing is tested or reported.
  virtual QString SpecialGetFolderItem(const std::string& path, bool forWriting = false) const;
  // The folders PreferencesFolder and TemporaryFolder name, as text ending in "/". This
  // default: the user's configuration and temporary folders; the game window of a confined
  // game: folders of the game's own (docs/robustness.md).
  enum class GameFolderKind { Preferences, Temporary };
  virtual std::string GameFolderText(GameFolderKind kind) const;
  // Whether the game's scripts may use the file or folder at a location (docs/robustness.md).
  // A refused file behaves as a missing one.
  virtual bool MayUseFile(const QString& /*location*/) { return true; }
};

// The sockets' event side: the window's properties socket events write (LastSocketID,
// LastSocketError, LastSocketCommand, LastSocketData), and the outcome code of the last URL
// fetch (UrlContentsErr; nullptr: not kept).
class SocketEvents {
 public:
  virtual ~SocketEvents() = default;
  virtual int64_t LastSocketID() const { return 0; }
  virtual int64_t LastSocketError() const { return 0; }
  virtual std::string LastSocketCommand() const { return {}; }
  virtual std::string LastSocketData() const { return {}; }
  virtual int64_t* UrlErrorSlot() { return nullptr; }
};

// The game's sprites, drawing, sounds, speech, movie and sockets; nullptr where the host has
// none, and then their commands do nothing and their functions answer 0 or "". The sprite
// position calls serve the assignable SpriteX and SpriteY: SpriteExists, a sprite is in slot n;
// SpritePosition, its x (or y when vertical); SetSpritePosition sets x (or y), marks the sprite
// TimeToDraw and asks for a repaint of the whole window without erasing. The interpreter
// range-checks n and reports "Uninitialized sprite." itself when SpriteExists is false.
class Subsystems {
 public:
  virtual ~Subsystems() = default;
  virtual SpriteCommandTarget* SpriteTarget() { return nullptr; }
  virtual DrawCommandTarget* DrawTarget() { return nullptr; }
  virtual GameSounds* SoundPlayer() { return nullptr; }
  virtual SpeechQueue* Speech() { return nullptr; }
  virtual MovieCommandTarget* MovieTarget() { return nullptr; }
  virtual GameNetwork* Network() { return nullptr; }
  virtual bool SpriteExists(int64_t /*n*/) const { return false; }
  virtual int64_t SpritePosition(int64_t /*n*/, bool /*vertical*/) const { return 0; }
  virtual void SetSpritePosition(int64_t /*n*/, bool /*vertical*/, int64_t /*value*/) {}
};

// The run of the game: the script error report, quitting, serving events, the log line.
class RunControl {
 public:
  virtual ~RunControl() = default;
  // The script error report. The interpreter has already set its Running flag false when this
  // is called (Interpreter::ShowError); the game window stops the master timer, shows the report
  // ("Event: " location, "Error: " message) and ends the game (CloseUpGame), which may throw
  // EndException. The line number is always 0 from the interpreter and is not shown. The
  // default reports nothing.
  virtual void ShowError(const std::string& /*location*/, int64_t /*line*/,
                         const std::string& /*message*/) {}
  // Ends the game (CloseUpGame: close scripts, then the quit request, EndException).
  virtual void QuitGame() {}
  // Serves pending events (cooperative yield). The interpreter calls it through its throttle
  // (support/ThrottledYield.h), never per element. Default: the application's pending events
  // when an application object exists.
  virtual void ServeEvents();
  // One line for the automation log (--log); the --trace lines come through here, already
  // formatted as JSON without the line end.
  virtual void LogLine(std::string_view /*line*/) {}
};

}  // namespace qm
