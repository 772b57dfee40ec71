#pragma once
// How the interpreter reaches the game window: one of each of the window's part interfaces
// (interpreter/HostParts.h). The game window hands over its parts; a host without a window (tools,
// benchmarks, fuzzing) or a test stand-in hands over what it has, and every part it leaves out
// answers harmlessly.
#include <type_traits>

#include "interpreter/HostParts.h"

namespace qm {

class ScriptHost {
 public:
  ScriptHost();

  // A host over every part interface that parts implements (one object may implement several).
  template <typename T>
  static ScriptHost Of(T& parts) {
    ScriptHost h;
    h.bind(parts);
    return h;
  }

  WindowFrame& frame() const { return *frame_; }
  CardDeck& cards() const { return *cards_; }
  CardTextField& textField() const { return *textField_; }
  ButtonBar& buttonBar() const { return *buttonBar_; }
  ScriptTimers& timers() const { return *timers_; }
  InputState& inputState() const { return *inputState_; }
  Desktop& desktop() const { return *desktop_; }
  GameFiles& gameFiles() const { return *gameFiles_; }
  SocketEvents& socketEvents() const { return *socketEvents_; }
  Subsystems& subsystems() const { return *subsystems_; }
  RunControl& run() const { return *run_; }

  // Takes over every part interface that parts implements; the others stay as they are.
  template <typename T>
  void bind(T& parts) {
    setIf<WindowFrame>(frame_, parts);
    setIf<CardDeck>(cards_, parts);
    setIf<CardTextField>(textField_, parts);
    setIf<ButtonBar>(buttonBar_, parts);
    setIf<ScriptTimers>(timers_, parts);
    setIf<InputState>(inputState_, parts);
    setIf<Desktop>(desktop_, parts);
    setIf<GameFiles>(gameFiles_, parts);
    setIf<SocketEvents>(socketEvents_, parts);
    setIf<Subsystems>(subsystems_, parts);
    setIf<RunControl>(run_, parts);
  }

 private:
  template <typename Part, typename T>
  static void setIf(Part*& slot, T& parts) {
    if constexpr (std::is_base_of_v<Part, T>) slot = &static_cast<Part&>(parts);
  }

  WindowFrame* frame_;
  CardDeck* cards_;
  CardTextField* textField_;
  ButtonBar* buttonBar_;
  ScriptTimers* timers_;
  InputState* inputState_;
  Desktop* desktop_;
  GameFiles* gameFiles_;
  SocketEvents* socketEvents_;
  Subsystems* subsystems_;
  RunControl* run_;
};

}  // namespace qm
