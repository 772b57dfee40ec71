// The command families and functions of the sprite, draw, movie, sound and socket subsystems.
// Each subsystem decides its own evaluation order and messages; here its parameters are handed
// over as a CommandParams that evaluates the command's list on demand.
#include <QString>

#include "interpreter/FunctionTable.h"
#include "interpreter/Interpreter.h"
#include "media/GameSounds.h"
#include "media/MediaLog.h"
#include "media/MovieCommands.h"
#include "net/SocketCommands.h"
#include "sprites/DrawCommands.h"
#include "sprites/SpriteCommands.h"
#include "sprites/SpriteFunctions.h"

namespace qm {

namespace {

// A command's (or a function call's) list, evaluated on demand in the interpreter.
class ListParams final : public MovieCommandContext {
 public:
  ListParams(Interpreter& in, Interpreter::List list) : in_(in), list_(list) {}
  size_t Count() const override { return list_.size(); }
  double Number(size_t k) override { return in_.NewMath(Interpreter::At(list_, k)); }
  std::string Text(size_t k) override { return in_.NewProcessString(Interpreter::At(list_, k)); }
  bool Running() const override { return in_.Running; }
  void ReportError(const std::string& message, bool markExit) override {
    if (markExit) in_.DeathLoc = in_.ScriptLocation();
    in_.ShowError(in_.ScriptLocation(), 0, message);
  }
  void ClearRunning() override { in_.Running = false; }
  QString ResourcesFolder() const override { return in_.host().ResourcesFolder(); }
  QString SpecialGetFolderItem(const std::string& path) const override {
    return in_.host().SpecialGetFolderItem(path);
  }
  bool MayUseFile(const QString& path) override { return in_.host().MayUseFile(path); }

 private:
  Interpreter& in_;
  Interpreter::List list_;
};

}  // namespace

void Interpreter::Execute_SocketCommands(uint16_t code, List list, const std::string& location) {
  (void)location;
  if (GameNetwork* network = host_.Network()) {
    ListParams params(*this, list);
    NetScript::Execute_SocketCommands(code, params, *network);
  }
}

void Interpreter::Execute_SpriteCommands(uint16_t code, List list, const std::string& location) {
  (void)location;
  if (SpriteCommandTarget* target = host_.SpriteTarget()) {
    ListParams params(*this, list);
    RunSpriteCommand(code, params, *target);
  }
}

void Interpreter::Execute_MovieCommands(uint16_t code, List list, const std::string& location) {
  (void)location;
  if (MoviePlayer* movie = host_.Movie()) {
    ListParams params(*this, list);
    ExecuteMovieCommand(code, params, *movie, AutomationLogSink());
  }
}

void Interpreter::Execute_DrawCommands(uint16_t code, List list, const std::string& location,
                                       QPainter* graphics) {
  (void)location;
  if (DrawCommandTarget* target = host_.DrawTarget()) {
    ListParams params(*this, list);
    RunDrawCommand(code, params, graphics, *target);
  }
}

bool Interpreter::SubsystemNumFn0(uint32_t id, double& out) {
  switch (static_cast<NumFn0>(id)) {
    case NumFn0::AnySoundPlaying: {
      GameSounds* sounds = host_.SoundPlayer();
      out = sounds ? double(sounds->IsAnySoundPlaying()) : 0;
      return true;
    }
    case NumFn0::LastSocketID: out = double(host_.LastSocketID()); return true;
    case NumFn0::LastSocketError: out = double(host_.LastSocketError()); return true;
    case NumFn0::URLError: {
      const int64_t* slot = host_.UrlErrorSlot();
      out = slot ? double(*slot) : 0;
      return true;
    }
    default: return false;
  }
}

bool Interpreter::SubsystemNumFn(uint32_t id, uint32_t argument, double& out) {
  if (IsSpriteNumberFunction(id)) {
    const SpriteCommandTarget* target = host_.SpriteTarget();
    if (!target) {
      out = 0;
      return true;
    }
    ListParams params(*this, Arguments(argument));
    out = SpriteNumberFunction(id, params, target->sprites);
    return true;
  }
  switch (static_cast<NumFn>(id)) {
    case NumFn::SoundPlaying: {
      const std::string name = NewProcessString(argument);
      out = 0;
      if (!Running) return true;
      GameSounds* sounds = host_.SoundPlayer();
      // A name that matches no sound asks about none, that is about every sound.
      out = sounds && sounds->IsSoundPlaying(sounds->GetSound(name)) ? 1 : 0;
      return true;
    }
    case NumFn::SocketConnected:
    case NumFn::SocketExists: {
      GameNetwork* network = host_.Network();
      out = 0;
      if (!network) return true;
      ListParams params(*this, Arguments(argument));
      out = id == uint32_t(NumFn::SocketConnected) ? NetScript::SocketConnected(params, *network)
                                                   : NetScript::SocketExists(params, *network);
      return true;
    }
    default: return false;
  }
}

bool Interpreter::SubsystemStrFn0(uint32_t id, std::string& out) {
  switch (static_cast<StrFn0>(id)) {
    case StrFn0::LastSocketCommand: out = host_.LastSocketCommand(); return true;
    case StrFn0::LastSocketData: out = host_.LastSocketData(); return true;
    default: return false;
  }
}

bool Interpreter::SubsystemStrFn(uint32_t id, uint32_t argument, std::string& out) {
  switch (static_cast<StrFn>(id)) {
    case StrFn::ListenSocket:
    case StrFn::OpenSocketGroup: {
      GameNetwork* network = host_.Network();
      out.clear();
      if (!network) return true;
      ListParams params(*this, Arguments(argument));
      out = id == uint32_t(StrFn::ListenSocket) ? NetScript::ListenSocket(params, *network)
                                                : NetScript::OpenSocketGroup(params, *network);
      return true;
    }
    case StrFn::FetchURL: {
      ListParams params(*this, Arguments(argument));
      int64_t ignored = 0;
      int64_t* slot = host_.UrlErrorSlot();
      out = NetScript::FetchURL(params, slot ? *slot : ignored, host_.Network());
      return true;
    }
    default: return false;
  }
}

}  // namespace qm
