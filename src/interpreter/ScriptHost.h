#pragma once
// The narrow seam through which the interpreter reaches the game window and the dialogs. The
// game window implements it for the real player; tests use a small recording stand-in. Only what
// scripts read or change on screen is here; everything has a harmless default except ShowError.
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

struct DrawCommandTarget;
struct SpriteCommandTarget;
class GameNetwork;
class GameSounds;
class MoviePlayer;
class SpeechQueue;

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;

  // The script error report. The interpreter has already set its Running flag false when this is
  // called (Interpreter::ShowError); the real implementation stops the master timer, shows the
  // report ("Event: " location, "Error: " message) and ends the game (CloseUpGame), which may
  // throw EndException. The line number is always 0 from the interpreter and is not shown.
  virtual void ShowError(const std::string& location, int64_t line, const std::string& message) = 0;

  // Game window position (screen coordinates of its content area) and title.
  virtual int64_t WindowLeft() const { return 0; }
  virtual int64_t WindowTop() const { return 0; }
  virtual void SetWindowLeft(int64_t /*left*/) {}
  virtual void SetWindowTop(int64_t /*top*/) {}
  virtual std::string WindowTitle() const { return {}; }
  virtual void SetWindowTitle(const std::string& /*title*/) {}

  // The current card number and the card change (closing and opening scripts, repaint). The
  // interpreter checks the range 1..numcards before calling ChangeCard; ChangeCard itself
  // rejects card 0.
  virtual int64_t CurrentCard() const { return 0; }
  virtual void ChangeCard(int64_t /*card*/) {}

  // Live sprites 1..1000. SpriteExists: a sprite is in slot n. SpritePosition: its x (or y when
  // vertical). SetSpritePosition: sets x (or y), marks the sprite TimeToDraw and asks for a
  // repaint of the whole window without erasing. The interpreter range-checks n and reports
  // "Uninitialized sprite." itself when SpriteExists is false.
  virtual bool SpriteExists(int64_t /*n*/) const { return false; }
  virtual int64_t SpritePosition(int64_t /*n*/, bool /*vertical*/) const { return 0; }
  virtual void SetSpritePosition(int64_t /*n*/, bool /*vertical*/, int64_t /*value*/) {}

  // Serves pending events (cooperative yield). The interpreter calls it through its throttle
  // (support/ThrottledYield.h), never per element. Default: QCoreApplication::processEvents
  // when an application object exists.
  virtual void ServeEvents();

  // ---- Files ----
  // The folder that holds quillmark.dat and its companion files.
  virtual QString ResourcesFolder() const { return {}; }
  // The one rule that turns a script's file name into a location: a path beginning with "/"
  // unchanged, anything else appended to the default folder (the folder of the application)
  // after a "/". Empty (none) when no location can be formed. Nothing is tested or reported.
  virtual QString SpecialGetFolderItem(const std::string& path) const;

  // ---- Subsystems ----
  // The game's sprites, drawing, sounds, speech, movie and sockets; nullptr where the host has
  // none, and then their commands do nothing and their functions answer 0 or "".
  virtual SpriteCommandTarget* SpriteTarget() { return nullptr; }
  virtual DrawCommandTarget* DrawTarget() { return nullptr; }
  virtual GameSounds* SoundPlayer() { return nullptr; }
  virtual SpeechQueue* Speech() { return nullptr; }
  virtual MoviePlayer* Movie() { return nullptr; }
  virtual GameNetwork* Network() { return nullptr; }

  // The window's socket properties, written by socket events (LastSocketID, LastSocketError,
  // LastSocketCommand, LastSocketData), and the outcome code of the last URL fetch.
  virtual int64_t LastSocketID() const { return 0; }
  virtual int64_t LastSocketError() const { return 0; }
  virtual std::string LastSocketCommand() const { return {}; }
  virtual std::string LastSocketData() const { return {}; }
  virtual int64_t* UrlErrorSlot() { return nullptr; }

  // One line for the automation log (--log); the --trace lines come through here, already
  // formatted as JSON without the line end.
  virtual void LogLine(std::string_view /*line*/) {}
};

}  // namespace qm
