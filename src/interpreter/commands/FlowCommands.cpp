// Flow and navigation commands: dialogs, waiting, quitting,
// cards, printing, sounds by name, launching files and addresses, resetting the variables.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "interpreter/CommandHandlers.h"
#include "interpreter/functions/PlatformQueries.h"
#include "media/GameSounds.h"
#include "media/SpeechQueue.h"
#include "platform/QuitRequest.h"
#include "script/Numbers.h"
#include "support/FilePaths.h"
#include "support/MemoryBudget.h"

namespace qm::commands {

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

// NOTE and CAUTION: exactly two parameters show the two-part dialog; three or more show the
// message alone.
void alert(CommandArgs& a, bool caution) {
  const std::string message = a.text(0);
  const std::string explanation = a.Count() == 2 ? a.text(1) : std::string();
  if (a.stopped()) return;
  a.in.host().desktop().ShowAlert(caution, message, explanation);
}

}  // namespace

void showAbout(CommandArgs& a) {
  a.in.host().desktop().ShowAbout();
}

void speak(CommandArgs& a) {
  const std::string text = a.text(0);
  if (a.stopped()) return;
  if (SpeechQueue* speech = a.in.host().subsystems().Speech()) speech->Speak(text);
}

void clearText(CommandArgs& a) {
  a.in.host().textField().ClearText();
}

void wait(CommandArgs& a) {
  const int64_t t0 = PlatformQueries::Ticks();
  const double n = a.number(0);
  if (a.stopped()) return;
  waitUntilTick(truncToInt64(n + double(t0)));
}

void quit(CommandArgs& a) {
  a.in.host().run().QuitGame();
}

void note(CommandArgs& a) {
  alert(a, false);
}

void caution(CommandArgs& a) {
  alert(a, true);
}

void moveWindow(CommandArgs& a) {
  const double left = a.number(0);
  const double top = a.number(1);
  if (a.stopped()) return;
  a.in.host().frame().SetWindowLeft(truncToInt32(left));
  a.in.host().frame().SetWindowTop(truncToInt32(top));
}

void printText(CommandArgs& a) {
  CardTextField& field = a.in.host().textField();
  field.FieldCaretToEnd();
  if (a.Count() == 0) {
    field.PrintText({}, true);
    return;
  }
  const std::string text = a.text(0);
  if (a.stopped()) return;
  // A second position, whatever it holds, prints the text without a line end.
  field.PrintText(text, a.Count() == 1);
}

void playSound(CommandArgs& a) {
  const std::string name = a.text(0);
  if (a.stopped()) return;
  if (GameSounds* sounds = a.in.host().subsystems().SoundPlayer()) sounds->PlaySound(name, false);
}

void loopSound(CommandArgs& a) {
  const std::string name = a.text(0);
  if (a.stopped()) return;
  if (GameSounds* sounds = a.in.host().subsystems().SoundPlayer()) sounds->LoopSound(sounds->GetSound(name));
}

void launch(CommandArgs& a) {
  const std::string path = a.text(0);
  if (a.stopped()) return;
  ScriptHost& host = a.in.host();
  const QString item = host.gameFiles().SpecialGetFolderItem(path);
  if (item.isEmpty() || !pathExists(item) || !host.gameFiles().MayUseFile(item)) {
    a.Report("Invalid parameter in LAUNCH.");
    return;
  }
  // What the game wrote so far is on disk for the application that opens it.
  a.in.files().FlushOutputs();
  host.desktop().LaunchFile(item);
}

void stopSound(CommandArgs& a) {
  GameSounds* sounds = a.in.host().subsystems().SoundPlayer();
  if (a.Count() == 0) {
    if (sounds) sounds->StopSound(nullptr);
    return;
  }
  const std::string name = a.text(0);
  if (a.stopped()) return;
  // A name that matches no sound stops every sound, as a missing name does.
  if (sounds) sounds->StopSound(sounds->GetSound(name));
}

void goCard(CommandArgs& a) {
  const int64_t c = a.integer(0);
  if (a.stopped()) return;
  if (c < 1 || c > a.in.globals().numcards) {
    a.Report("Invalid card: " + std::to_string(c));
    return;
  }
  a.in.host().cards().ChangeCard(c);
}

void openInput(CommandArgs& a) {
  a.in.host().textField().OpenInput();
}

void openURL(CommandArgs& a) {
  const std::string url = a.text(0);
  if (a.stopped()) return;
  a.in.host().desktop().OpenURL(url);
}

void clearVariables(CommandArgs& a) {
  GameGlobals& g = a.in.globals();
  // Indexes, not iterators: the yields may run scripts (the tables keep their sizes).
  for (size_t i = 0; i < g.NumberVariables.size(); ++i) {
    g.NumberVariables[i] = 0;
    a.in.CooperativeYield();
  }
  for (size_t i = 0; i < g.StringVariables.size(); ++i) {
    g.StringVariables[i] = std::string();
    a.in.CooperativeYield();
  }
  for (size_t i = 0; i < g.NumberArrays.size(); ++i) {
    g.NumberArrays[i].thearray = {};
    a.in.CooperativeYield();
  }
  for (size_t i = 0; i < g.StringArrays.size(); ++i) {
    g.StringArrays[i].thearray = {};
    a.in.CooperativeYield();
  }
}

void showTextWindow(CommandArgs& a) {
  const std::string title = a.text(0);
  const std::string text = a.text(1);
  if (a.stopped()) return;
  Desktop& desktop = a.in.host().desktop();
  desktop.ShowTextWindow(title, text);
  // Exactly four parameters size the window; three keep its size.
  if (a.Count() == 4) {
    const double width = a.number(2);
    const double height = a.number(3);
    if (a.stopped()) return;
    desktop.SetTextWindowSize(truncToInt64(width), truncToInt64(height));
  }
  desktop.CenterTextWindow();
}

void setTitle(CommandArgs& a) {
  const std::string title = a.text(0);
  if (a.stopped()) return;
  a.in.host().frame().SetWindowTitle(title);
}

}  // namespace qm::commands
