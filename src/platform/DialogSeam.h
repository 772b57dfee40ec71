#pragma once
// The one seam of everything that waits for a person or acts outside the player: modal alerts,
// message boxes, prompts, the About window, the alert sound, opening web addresses and files.
// The shell implements it: QtDialogs shows the real thing; ScriptedDialogs (automation and
// tests) shows nothing and answers at once from a queue. Callers log through DialogTools, never
// here, so every implementation produces the same log. Requests are plain data, so the layers
// below the shell ask without knowing its windows.
#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

class QWidget;

namespace qm {

enum class AlertIcon { Note = 0, Caution = 1 };

struct AlertRequest {
  AlertIcon icon = AlertIcon::Note;
  std::string message;
  std::string explanation;
  std::string detail;  // a further line below the explanation (the folder a game was read from)
  std::string okCaption = "OK";
  std::string cancelCaption;  // no button when empty
  std::string altCaption;     // no button when empty
  bool beep = false;
  // Asked of a person only (automation runs decide by the grants): a recording notes the answer
  // instead of queuing it for the replay.
  bool personOnly = false;
};

enum class PromptKind { Text, Number, Choice };

// A question with a text or number field, or a pop-up menu of choices; the answer comes back in
// it after OK.
struct PromptRequest {
  PromptKind kind = PromptKind::Text;
  std::string question;
  QWidget* parent = nullptr;  // the window asking, if any
  // Text and number prompts (titled "Question"): the field's first text and its length limit
  // (0: none).
  std::string defaultText;
  int64_t maxLength = 0;
  // Choice prompts: the window's title, the choices and the 1-based row chosen at first.
  std::string title;
  std::span<const std::string> choices;
  int64_t defaultIndex = 1;
  // The answer after OK: the field's text, or the 1-based choice.
  std::string text;
  int64_t chosen = 0;
};

class DialogSeam {
 public:
  virtual ~DialogSeam() = default;
  // False for the non-interactive implementation: nothing is shown, launched or opened.
  virtual bool interactive() const = 0;
  // Shows the alert modally; returns the caption of the button pressed.
  virtual std::string alert(const AlertRequest& request) = 0;
  // A plain message box with an OK button.
  virtual void message(const std::string& text) = 0;
  // Asks the question modally; true when OK was pressed (the answer is then in the request).
  virtual bool prompt(PromptRequest& request) = 0;
  // Brings the (non-blocking) About window on screen.
  virtual void showAbout(QWidget& about) = 0;
  virtual void beep() = 0;
  virtual void openUrl(const std::string& url) = 0;
  virtual void launch(const QString& path) = 0;
};

// Shows nothing and answers at once with the default: an alert's OK caption, Cancel for a
// prompt. The seam of programs that install none (tools, benchmarks).
class QuietDialogs : public DialogSeam {
 public:
  bool interactive() const override { return false; }
  std::string alert(const AlertRequest& request) override { return request.okCaption; }
  void message(const std::string&) override {}
  bool prompt(PromptRequest&) override { return false; }
  void showAbout(QWidget&) override {}
  void beep() override {}
  void openUrl(const std::string&) override {}
  void launch(const QString&) override {}
};

// The title of alerts and message boxes: the game's name once it is known, else the player's.
void SetDialogTitle(const QString& title);
QString DialogTitle();

// The seam in use: the one installed (the player installs the real or the scripted dialogs at
// start), else the quiet one.
DialogSeam& Dialogs();
// Installs a seam and returns the previous one (nullptr restores the quiet one).
std::unique_ptr<DialogSeam> InstallDialogs(std::unique_ptr<DialogSeam> seam);

// Installs a seam for one scope (tests).
class ScopedDialogs {
 public:
  explicit ScopedDialogs(std::unique_ptr<DialogSeam> seam)
      : previous_(InstallDialogs(std::move(seam))) {}
  ~ScopedDialogs() { InstallDialogs(std::move(previous_)); }
  ScopedDialogs(const ScopedDialogs&) = delete;
  ScopedDialogs& operator=(const ScopedDialogs&) = delete;

 private:
  std::unique_ptr<DialogSeam> previous_;
};

}  // namespace qm
