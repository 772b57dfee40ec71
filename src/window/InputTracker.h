#pragma once
// The game window's input state as the scripts read it: the mouse over the content area, the
// keys held down now, and what the input events leave behind (the window's properties
// KeyDownKey, KeyUpKey, KeyDownWasCalled and ClickNum).
#include <cstdint>
#include <string>

#include "interpreter/HostParts.h"

class QWidget;

namespace qm {

class InputTracker : public InputState {
 public:
  // The mouse is read in the coordinates of the content area.
  void SetContentArea(QWidget* area) { area_ = area; }

  int64_t MouseX() const override;
  int64_t MouseY() const override;
  bool MouseButtonDown() const override;
  bool KeyIsDown(HeldKey key) const override;
  int64_t ClickNumber() const override { return ClickNum; }
  std::string LastKeyDown() const override { return KeyDownKey; }
  std::string LastKeyUp() const override { return KeyUpKey; }

  std::string KeyDownKey;
  std::string KeyUpKey;
  // Key-up scripts wait for the game's first key-down.
  bool KeyDownWasCalled = false;
  int64_t ClickNum = 0;

 private:
  QWidget* area_ = nullptr;
};

}  // namespace qm
