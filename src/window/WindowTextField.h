#pragma once
// The game window's text field (GameField) as the scripts use it: printing with a print style,
// clearing, and input mode. In input mode (the field editable) the text before EditFix is a
// protected prompt: the caret and the selection are kept out of it, Backspace cannot reach it,
// Select All leaves it out, and Return or Enter hands what was typed (InputInput) to the input
// scripts, which the window runs.
#include <cstdint>
#include <functional>
#include <string>

#include "interpreter/HostParts.h"

class QWidget;

namespace qm {

class SelectAllArea;

class WindowTextField : public CardTextField {
 public:
  // The field is made a child of area.
  explicit WindowTextField(QWidget& area);

  SelectAllArea* Field() const { return field_; }
  // What Return or Enter does after taking the input (the window's input scripts).
  void SetInputAction(std::function<void()> input) { input_ = std::move(input); }

  void ClearText() override;
  void PrintText(const std::string& text, bool lineEnd) override;
  void FieldCaretToEnd() override;
  void SetPrintStyle(PrintStyle style, int64_t value) override;
  void SetPrintColor(int64_t red, int64_t green, int64_t blue) override;
  void SetPrintFont(const std::string& name) override;
  void OpenInput() override { EnterInputMode(); }
  std::string LastInput() const override { return InputInput; }

  // Input mode: the field's text becomes the protected prompt and the player types after it.
  void EnterInputMode();
  bool InInputMode() const;
  // A card change ends input mode.
  void LeaveInputMode();

  // The field's reports, in input mode. A key down answers whether the key is handled (not
  // typed): Backspace at the prompt, and Return or Enter, which end input mode.
  bool InputKeyDown(const std::string& key);
  // Ctrl+Backspace (word) and the delete-line shortcut: the deletion stops at the prompt.
  void DeleteBackward(bool wholeLine);
  void SelectionChanged();
  // Select All leaves the prompt out; outside input mode it answers false (the field selects
  // everything itself).
  bool SelectAll();
  // The area is still empty when it opens: the caret goes to the start.
  void Open();

  int64_t EditFix = 0;
  int64_t LastGoodEditableSelStart = 0;
  std::string FieldGoodText;
  std::string InputInput;

 private:
  SelectAllArea* field_;
  std::function<void()> input_;
};

}  // namespace qm
