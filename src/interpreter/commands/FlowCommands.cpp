// Flow and navigation commands (codes 6 to 25, SELECT excepted): dialogs, waiting, quitting,
// cards, printing, sounds by name, launching files and addresses, resetting the variables.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "interpreter/CommandTable.h"
#include "interpreter/Interpreter.h"
#include "interpreter/Numbers.h"
#include "interpreter/functions/PlatformQueries.h"
#include "media/GameSounds.h"
#include "media/SpeechQueue.h"
#include "platform/QuitRequest.h"
#include "support/FilePaths.h"
#include "support/MemoryBudget.h"

namespace qm {

namespace {

// Longest single pass of Wait's event loop; a longer wait takes several passes.
constexpr int64_t kMaxPassTicks = 60 * 60;

// Serves events until the tick count reaches target, blocking in the event dispatcher between
// events (never spinning). Only the quit request ends it early, with EndException. Events are
// served without a nested QEventLoop, so a quit requested meanwhile leaves the application's
// own loop to end the run.
void waitUntilTick(int64_t target) {
  for (;;) {
    ThrowIfQuitting();
    // Compared before subtracting: a target of not-a-number or -1e300 is the lowest integer.
    const int64_t now = PlatformQueries::Ticks();
    if (target <= now) return;
    const int64_t ticks = std::min(target - now, kMaxPassTicks);
    // Rounded up, so a pass never ends before its tick.
    const int ms = int((ticks * 1000 + 59) / 60);
    if (!QCoreApplication::instance()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      continue;
    }
    bool due = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&due] { due = true; });
    timer.start(ms);
    memory::EventScope events;
    while (!due && !QuitRequested()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace

void Interpreter::Execute_6to25(uint16_t code, List list, const std::string& location) {
  const int64_t u = int64_t(list.size()) - 1;
  switch (static_cast<Cmd>(code)) {
    case Cmd::ShowAbout: host_.ShowAbout(); return;
    case Cmd::Speak: {
      const std::string text = NewProcessString(At(list, 0));
      if (!Running) return;
      if (SpeechQueue* speech = host_.Speech()) speech->Speak(text);
      return;
    }
    case Cmd::ClearText: host_.ClearText(); return;
    case Cmd::Wait: {
      const int64_t t0 = PlatformQueries::Ticks();
      const double n = NewMath(At(list, 0));
      if (!Running) return;
      waitUntilTick(truncToInt64(n + double(t0)));
      return;
    }
    case Cmd::Quit: host_.QuitGame(); return;
    case Cmd::Note:
    case Cmd::Caution: {
      const std::string message = NewProcessString(At(list, 0));
      if (!Running) return;
      std::string explanation;
      // Exactly two parameters: the two-part dialog. Three or more show the message alone.
      if (u == 1) {
        explanation = NewProcessString(At(list, 1));
        if (!Running) return;
      }
      host_.ShowAlert(code == uint16_t(Cmd::Caution), message, explanation);
      return;
    }
    case Cmd::MoveWindow: {
      const double left = NewMath(At(list, 0));
      if (!Running) return;
      const double top = NewMath(At(list, 1));
      if (!Running) return;
      host_.SetWindowLeft(truncToInt32(left));
      host_.SetWindowTop(truncToInt32(top));
      return;
    }
    case Cmd::PrintText: {
      host_.FieldCaretToEnd();
      if (u < 0) {
        host_.PrintText({}, true);
        return;
      }
      const std::string text = NewProcessString(At(list, 0));
      if (!Running) return;
      // A second position, whatever it holds, prints the text without a line end.
      host_.PrintText(text, u == 0);
      return;
    }
    case Cmd::PlaySoundCmd: {
      const std::string name = NewProcessString(At(list, 0));
      if (!Running) return;
      if (GameSounds* sounds = host_.SoundPlayer()) sounds->PlaySound(name, false);
      return;
    }
    case Cmd::LoopSoundCmd: {
      const std::string name = NewProcessString(At(list, 0));
      if (!Running) return;
      if (GameSounds* sounds = host_.SoundPlayer()) sounds->LoopSound(sounds->GetSound(name));
      return;
    }
    case Cmd::Launch: {
      const std::string path = NewProcessString(At(list, 0));
      if (!Running) return;
      const QString item = host_.SpecialGetFolderItem(path);
      if (item.isEmpty() || !pathExists(item) || !host_.MayUseFile(item)) {
        ShowError(location, 0, "Invalid parameter in LAUNCH.");
        return;
      }
      // What the game wrote so far is on disk for the application that opens it.
      files_.FlushOutputs();
      host_.LaunchFile(item);
      return;
    }
    case Cmd::StopSoundCmd: {
      GameSounds* sounds = host_.SoundPlayer();
      if (u < 0) {
        if (sounds) sounds->StopSound(nullptr);
        return;
      }
      const std::string name = NewProcessString(At(list, 0));
      if (!Running) return;
      // A name that matches no sound stops every sound, as a missing name does.
      if (sounds) sounds->StopSound(sounds->GetSound(name));
      return;
    }
    case Cmd::GoCard: {
      const int64_t c = truncToInt64(NewMath(At(list, 0)));
      if (!Running) return;
      if (c < 1 || c > g_.numcards) {
        ShowError(location, 0, "Invalid card: " + std::to_string(c));
        return;
      }
      host_.ChangeCard(c);
      return;
    }
    case Cmd::OpenInput: host_.OpenInput(); return;
    case Cmd::OpenURL: {
      const std::string url = NewProcessString(At(list, 0));
      if (!Running) return;
      host_.OpenURL(url);
      return;
    }
    case Cmd::ClearVariables: {
      // Indexes, not iterators: the yields may run scripts (the tables keep their sizes).
      for (size_t i = 0; i < g_.NumberVariables.size(); ++i) {
        g_.NumberVariables[i] = 0;
        CooperativeYield();
      }
      for (size_t i = 0; i < g_.StringVariables.size(); ++i) {
        g_.StringVariables[i] = std::string();
        CooperativeYield();
      }
      for (size_t i = 0; i < g_.NumberArrays.size(); ++i) {
        g_.NumberArrays[i].thearray = {};
        CooperativeYield();
      }
      for (size_t i = 0; i < g_.StringArrays.size(); ++i) {
        g_.StringArrays[i].thearray = {};
        CooperativeYield();
      }
      return;
    }
    case Cmd::ShowTextWindow: {
      const std::string title = NewProcessString(At(list, 0));
      if (!Running) return;
      const std::string text = NewProcessString(At(list, 1));
      if (!Running) return;
      host_.ShowTextWindow(title, text);
      // Exactly four parameters size the window; three keep its size.
      if (u == 3) {
        const double width = NewMath(At(list, 2));
        if (!Running) return;
        const double height = NewMath(At(list, 3));
        if (!Running) return;
        host_.SetTextWindowSize(truncToInt64(width), truncToInt64(height));
      }
      host_.CenterTextWindow();
      return;
    }
    case Cmd::SetTitle: {
      const std::string title = NewProcessString(At(list, 0));
      if (!Running) return;
      host_.SetWindowTitle(title);
      return;
    }
    default: return;
  }
}

}  // namespace qm
