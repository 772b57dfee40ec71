#pragma once
// The game window's button bar: the eight push buttons, children of the card area, and what the
// scripts do with them. The window tells it how many buttons the current card has and what a
// press does (the button's action).
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "interpreter/HostParts.h"

class QWidget;

namespace qm {

class GameButton;

class WindowButtons : public ButtonBar {
 public:
  // The buttons as built, at size code 1's places.
  explicit WindowButtons(QWidget& area);

  GameButton* Button(int index) const { return buttons_.at(size_t(index)); }
  const std::array<GameButton*, 8>& All() const { return buttons_; }
  void SetCardButtonCount(std::function<int64_t()> count) { count_ = std::move(count); }
  void SetPressAction(std::function<void(int)> press) { press_ = std::move(press); }

  int64_t ButtonCount() const override { return count_ ? count_() : 0; }
  void SetButtonFlag(int64_t index, ButtonFlag flag, bool on) override;
  void SetButtonCaption(int64_t index, const std::string& caption) override;
  void PushButton(int64_t index) override {
    if (press_) press_(int(index));
  }

 private:
  std::array<GameButton*, 8> buttons_{};
  std::function<int64_t()> count_;
  std::function<void(int)> press_;
};

}  // namespace qm
