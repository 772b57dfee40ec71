/*
 * Gives a host with no window a working answer for every part interface: the constructor points
 * all eleven slots at one shared default object, and ScriptHost::bind later replaces only the
 * slots a real host supplies. It also holds the default bodies of a few part methods: serving
 * pending events, the text and choice prompts, placing game file paths, and naming the game
 * folders.
 */
#include "interpreter/ScriptHost.h"

#include <QCoreApplication>

#include "interpreter/functions/PlatformQueries.h"
#include "platform/DialogTools.h"
#include "support/ThrottledYield.h"

namespace qm {

namespace {

// The harmless parts of a host without a window. They hold no state, so one of each serves every
// host.
struct DefaultParts : WindowFrame,
                      CardDeck,
                      CardTextField,
                      ButtonBar,
                      ScriptTimers,
                      InputState,
                      Desktop,
                      GameFiles,
                      SocketEvents,
                      Subsystems,
                      RunControl {};

// Built on the first call and shared by every host made afterwards.
DefaultParts& defaultParts() {
  static DefaultParts parts;
  return parts;
}

}  // namespace

// Starting from the defaults means a host built through Of still answers for any part its object
// lacks.
ScriptHost::ScriptHost() {
  DefaultParts& d = defaultParts();
  frame_ = &d;
  cards_ = &d;
  textField_ = &d;
  buttonBar_ = &d;
  timers_ = &d;
  inputState_ = &d;
  desktop_ = &d;
  gameFiles_ = &d;
  socketEvents_ = &d;
  subsystems_ = &d;
  run_ = &d;
}

void RunControl::ServeEvents() {
  ServePendingEvents();
}

bool Desktop::PromptText(const std::string& question, int64_t maxLength, std::string& answer) {
  return DialogTools::Prompt(question, std::string(), maxLength, answer, false, nullptr);
}

bool Desktop::PromptChoice(const std::string& question, const std::vector<std::string>& choices,
                           int64_t& chosen, int64_t defaultIndex) {
  return DialogTools::Prompt(question, "Question", choices, chosen, defaultIndex, nullptr);
}

// A relative path is placed under the application folder, e.g. "save.txt" becomes
// "<appdir>/save.txt", or "./save.txt" when no QCoreApplication exists; forWriting changes
// nothing.
QString GameFiles::SpecialGetFolderItem(const std::string& path, bool /*forWriting*/) const {
  // A NUL cannot be part of a native path: no location.
  if (path.find('\0') != std::string::npos) return {};
  const QString p = QString::fromStdString(path);
  if (p.startsWith('/')) return p;
  const QString folder =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString(".");
  return folder + "/" + p;
}

// Every kind other than Preferences gives the temporary folder.
std::string GameFiles::GameFolderText(GameFolderKind kind) const {
  return kind == GameFolderKind::Preferences ? PlatformQueries::PreferencesFolder()
                                             : PlatformQueries::TemporaryFolder();
}

}  // namespace qm
