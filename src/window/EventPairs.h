#pragma once
// The pair rule, for every event it governs: the current card's script for the event, then, while
// the game still runs, the game's script for it, each under its slot's location text. One row per
// event: the card slot, the game slot, and what happens when no card is shown.
#include <array>
#include <cstddef>
#include <cstdint>

#include "data/GameGlobals.h"

namespace qm {

enum class PairedEvent : uint8_t {
  MouseDown,
  MouseUp,
  MouseDrag,
  MouseMove,
  MouseEnter,
  MouseExit,
  KeyDown,
  KeyUp,
  Moved,
  Input,
  SocketConnected,
  SocketReceived,
  SocketError,
  kCount
};

struct EventPair {
  PairedEvent event;
  int cardSlot;
  int globalSlot;
  // Input reaches the game only through a card; a network event also reaches the game's script
  // while no card is shown.
  bool needsCard;
};

inline constexpr std::array<EventPair, size_t(PairedEvent::kCount)> kEventPairs{{
    {PairedEvent::MouseDown, CardMouseDown, GlobalMouseDown, true},
    {PairedEvent::MouseUp, CardMouseUp, GlobalMouseUp, true},
    {PairedEvent::MouseDrag, CardMouseDrag, GlobalMouseDrag, true},
    {PairedEvent::MouseMove, CardMouseMove, GlobalMouseMove, true},
    {PairedEvent::MouseEnter, CardMouseEnter, GlobalMouseEnter, true},
    {PairedEvent::MouseExit, CardMouseExit, GlobalMouseExit, true},
    {PairedEvent::KeyDown, CardKeyDown, GlobalKeyDown, true},
    {PairedEvent::KeyUp, CardKeyUp, GlobalKeyUp, true},
    {PairedEvent::Moved, CardMoved, GlobalMoved, true},
    {PairedEvent::Input, CardInput, GlobalInput, true},
    {PairedEvent::SocketConnected, CardSocketConnected, GlobalSocketConnected, false},
    {PairedEvent::SocketReceived, CardSocketReceived, GlobalSocketReceived, false},
    {PairedEvent::SocketError, CardSocketError, GlobalSocketError, false},
}};

constexpr const EventPair& eventPair(PairedEvent e) {
  return kEventPairs[size_t(e)];
}

// Rows are in the order of the enum, so a lookup is an index.
constexpr bool rowsInEnumOrder() {
  for (size_t i = 0; i < kEventPairs.size(); ++i)
    if (size_t(kEventPairs[i].event) != i) return false;
  return true;
}
static_assert(rowsInEnumOrder(), "kEventPairs rows must follow PairedEvent's order");

}  // namespace qm
