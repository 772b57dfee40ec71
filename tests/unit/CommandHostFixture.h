/*
 * Turns each window request a command handler makes into one text line appended to calls, so a
 * test can compare a script's requests in order. Every override except ButtonCount formats its own
 * name and arguments and hands the string to add. ButtonCount and the two file choosers answer
 * from values the test sets beforehand (buttons, chosenFile) instead of asking anything. The
 * choosers record their call first and only then return chosenFile, so a prompt is logged even
 * when the answer is empty.
 */
#pragma once
// The command library's view of the window, recorded: every call the command handlers make of the
// window's parts (field, buttons, timers, desktop, quitting) becomes one line of text in calls, in order, so a test can compare what a script
// asked of the window. Built over the interpreter fixture's RecordingHost.
#include <string>
#include <vector>

#include "InterpreterFixture.h"
#include "support/Conversions.h"

namespace qm::test {

class CommandHost : public RecordingHost {
 public:
  // Grows by one entry per recorded call and is never cleared here, so a test sees every call
  // since the host was built.
  std::vector<std::string> calls;
  // The value ButtonCount reports; it starts at 0, so a script sees no buttons unless the test
  // sets a count.
  int64_t buttons = 0;
  // Returned by both ChooseFileToOpen and ChooseFileToSave; empty unless the test sets it.
  std::string chosenFile;

  void ShowAbout() override { add("about"); }
  void ShowAlert(bool caution, const std::string& message,
                 const std::string& explanation) override {
    // Recorded as "note|message|explanation", or "caution|..." when caution is true; an empty
    // explanation still leaves its separator, as in "note|Hi|".
    add(std::string(caution ? "caution" : "note") + "|" + message + "|" + explanation);
  }
  void QuitGame() override { add("quit"); }
  void ClearText() override { add("clear"); }
  void PrintText(const std::string& text, bool lineEnd) override {
    // "|line" is appended only when lineEnd is true, so "print|x" and "print|x|line" tell the two
    // forms apart.
    add("print|" + text + (lineEnd ? "|line" : ""));
  }
  void FieldCaretToEnd() override { add("caret"); }
  void SetPrintStyle(PrintStyle style, int64_t value) override {
    // Indexed by int(style), so this table must follow PrintStyle's order; bold set to 1, for
    // example, records "bold|1".
    static const char* names[] = {"size", "bold", "italic", "underline"};
    add(std::string(names[int(style)]) + "|" + std::to_string(value));
  }
  void SetPrintColor(int64_t r, int64_t g, int64_t b) override {
    add("color|" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b));
  }
  void SetPrintFont(const std::string& name) override { add("font|" + name); }
  void OpenInput() override { add("input"); }
  void LaunchFile(const QString& path) override { add("launch|" + path.toStdString()); }
  void OpenURL(const std::string& url) override { add("url|" + url); }
  void ShowTextWindow(const std::string& title, const std::string& text) override {
    add("textwindow|" + title + "|" + text);
  }
  void SetTextWindowSize(int64_t w, int64_t h) override {
    add("textsize|" + std::to_string(w) + "x" + std::to_string(h));
  }
  void CenterTextWindow() override { add("textcenter"); }
  int64_t ButtonCount() const override { return buttons; }
  void SetButtonFlag(int64_t index, ButtonFlag flag, bool on) override {
    // Indexed by int(flag) in ButtonFlag's order; a call for index 2 hiding the button records
    // "button2|visible|0".
    static const char* names[] = {"visible", "enabled", "bold", "italic", "underline"};
    add("button" + std::to_string(index) + "|" + names[int(flag)] + "|" + (on ? "1" : "0"));
  }
  void SetButtonCaption(int64_t index, const std::string& caption) override {
    add("button" + std::to_string(index) + "|caption|" + caption);
  }
  void PushButton(int64_t index) override { add("push" + std::to_string(index)); }
  void SetMasterTimerMode(int mode) override { add("timer|mode|" + std::to_string(mode)); }
  void SetMasterTimerPeriod(double ticks) override { add("timer|period|" + FormatNumber(ticks)); }
  void SetTimerScript(uint32_t script) override { add("timer|script|" + std::to_string(script)); }
  void SetTimerLoc(const std::string& location) override { add("timer|loc|" + location); }
  void Beep() override { add("beep"); }
  // Records "open|" plus the filter before answering, so the call appears in calls even when
  // chosenFile is empty.
  std::string ChooseFileToOpen(const std::string& filter) override {
    add("open|" + filter);
    return chosenFile;
  }
  std::string ChooseFileToSave(const std::string& name) override {
    add("save|" + name);
    return chosenFile;
  }

 private:
  // The single place that appends, which keeps calls in the order the handlers made them.
  void add(std::string call) { calls.push_back(std::move(call)); }
};

// A writer-built game run against the recording command host.
using CommandGame = BasicTestGame<CommandHost>;

}  // namespace qm::test
