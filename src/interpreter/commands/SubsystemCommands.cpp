// The command families and functions of the sprite, draw, movie, sound and socket subsystems.
// Each subsystem decides its own evaluation order and messages; here a command's parameters are
// handed over as its CommandArgs, a function's as a CommandParams over its arguments.
#include <QString>

#include "interpreter/CommandHandlers.h"
#include "interpreter/Interpreter.h"
#include "media/GameSounds.h"
#include "media/MediaLog.h"
#include "media/MovieCommands.h"
#include "net/SocketCommands.h"
#include "script/FunctionTable.h"
#include "sprites/DrawCommands.h"
#include "sprites/SpriteCommands.h"
#include "sprites/SpriteFunctions.h"

namespace qm {

namespace {

// A function call's arguments, evaluated on demand in the interpreter.
class ListParams final : public CommandParams {
 public:
  // Keeps references to the interpreter and the argument list and evaluates nothing here. Each
  // Number or Text call evaluates argument k anew through the interpreter, with no cache, so a
  // function that reads one argument twice evaluates it twice.
  ListParams(Interpreter& in, Interpreter::List list) : in_(in), list_(list) {}
  size_t Count() const override { return list_.size(); }
  double Number(size_t k) override { return in_.NewMath(Interpreter::At(list_, k)); }
  std::string Text(size_t k) override { return in_.NewProcessString(Interpreter::At(list_, k)); }
  // Mirrors the interpreter's Running flag, which an argument evaluation can clear; subsystem
  // functions read it after evaluating so they can stop early.
  bool Running() const override { return in_.Running; }
  // With markExit the exit marker DeathLoc is set to the current script location before the error
  // is shown, so both name the same place.
  void ReportError(const std::string& message, bool markExit) override {
    if (markExit) in_.DeathLoc.set(in_.ScriptLocation());
    in_.ShowError(in_.ScriptLocation(), 0, message);
  }

 private:
  Interpreter& in_;
  Interpreter::List list_;
};

// What the movie commands need beyond the parameters, from the interpreter and its host.
class MovieArgs final : public MovieCommandContext {
 public:
  // Holds a reference to the command's arguments, so it must not outlive the command call; onMovie
  // builds one on the stack for each call.
  explicit MovieArgs(CommandArgs& a) : a_(a) {}
  size_t Count() const override { return a_.Count(); }
  double Number(size_t k) override { return a_.Number(k); }
  std::string Text(size_t k) override { return a_.Text(k); }
  bool Running() const override { return a_.Running(); }
  void ReportError(const std::string& message, bool markExit) override {
    a_.ReportError(message, markExit);
  }
  // Clears the interpreter's Running flag directly, which stops the script, not just reports a
  // problem.
  void ClearRunning() override { a_.in.Running = false; }
  // The folder and file answers come from the host's game files, reached through the interpreter's
  // host.
  QString ResourcesFolder() const override { return a_.in.host().gameFiles().ResourcesFolder(); }
  QString SpecialGetFolderItem(const std::string& path) const override {
    return a_.in.host().gameFiles().SpecialGetFolderItem(path);
  }
  bool MayUseFile(const QString& path) override { return a_.in.host().gameFiles().MayUseFile(path); }

 private:
  CommandArgs& a_;
};

// When the host has no sprite target the command does nothing at all: its parameters are not
// evaluated and no error is shown.
void onSprites(CommandArgs& a, SpriteCommandFunction& command) {
  if (SpriteCommandTarget* target = a.in.host().subsystems().SpriteTarget()) command(a, *target);
}

void onDrawing(CommandArgs& a, DrawCommandFunction& command) {
  // Same pattern for drawing; the painter is passed only when the command carries graphics,
  // otherwise nullptr.
  if (DrawCommandTarget* target = a.in.host().subsystems().DrawTarget()) command(a, a.graphics ? a.graphics->painter : nullptr, *target);
}

void onMovie(CommandArgs& a, MovieCommandFunction& command) {
  // The movie functions take a MovieCommandContext rather than CommandArgs, so the arguments are
  // wrapped in a MovieArgs for this one call, and their log output goes to AutomationLogSink.
  if (MovieCommandTarget* movie = a.in.host().subsystems().MovieTarget()) {
    MovieArgs params(a);
    command(params, *movie, AutomationLogSink());
  }
}

// Without a network the socket command is skipped, parameters unevaluated, like the other
// subsystems.
void onNetwork(CommandArgs& a, NetScript::SocketCommandFunction& command) {
  if (GameNetwork* network = a.in.host().subsystems().Network()) command(a, *network);
}

}  // namespace

namespace commands {

// Each command below only picks its subsystem function and forwards through the matching helper
// above; checking, evaluation order and messages belong to the subsystem.
void socketCreate(CommandArgs& a) {
  onNetwork(a, NetScript::SocketCreate);
}
void socketConnect(CommandArgs& a) {
  onNetwork(a, NetScript::SocketConnectCmd);
}
void socketSendCommand(CommandArgs& a) {
  onNetwork(a, NetScript::SocketSendCommand);
}
void socketClose(CommandArgs& a) {
  onNetwork(a, NetScript::SocketClose);
}
void socketFree(CommandArgs& a) {
  onNetwork(a, NetScript::SocketFree);
}
void socketWrite(CommandArgs& a) {
  onNetwork(a, NetScript::SocketWriteCmd);
}
void socketGroupClose(CommandArgs& a) {
  onNetwork(a, NetScript::SocketGroupClose);
}

// Movie commands go through onMovie, so they see their parameters as a MovieCommandContext.
void movieOpen(CommandArgs& a) {
  onMovie(a, MovieOpen);
}
void moviePlay(CommandArgs& a) {
  onMovie(a, MoviePlay);
}
void movieStop(CommandArgs& a) {
  onMovie(a, MovieStop);
}
void movieUnload(CommandArgs& a) {
  onMovie(a, MovieUnload);
}
void movieToggleLoop(CommandArgs& a) {
  onMovie(a, MovieToggleLoop);
}

// Drawing commands go through onDrawing, which adds the painter when there is one.
void drawOval(CommandArgs& a) {
  onDrawing(a, DrawOvalCmd);
}
void setColor(CommandArgs& a) {
  onDrawing(a, SetColorCmd);
}
void setPenSize(CommandArgs& a) {
  onDrawing(a, SetPenSizeCmd);
}
void fillOval(CommandArgs& a) {
  onDrawing(a, FillOvalCmd);
}
void drawRect(CommandArgs& a) {
  onDrawing(a, DrawRectCmd);
}
void fillRect(CommandArgs& a) {
  onDrawing(a, FillRectCmd);
}
void drawLine(CommandArgs& a) {
  onDrawing(a, DrawLineCmd);
}
void drawText(CommandArgs& a) {
  onDrawing(a, DrawTextCmd);
}
void drawRoundRect(CommandArgs& a) {
  onDrawing(a, DrawRoundRectCmd);
}
void fillRoundRect(CommandArgs& a) {
  onDrawing(a, FillRoundRectCmd);
}
void repaint(CommandArgs& a) {
  onDrawing(a, RepaintCmd);
}
void setPixel(CommandArgs& a) {
  onDrawing(a, SetPixelCmd);
}
void drawPictureFile(CommandArgs& a) {
  onDrawing(a, DrawPictureFileCmd);
}
void drawSprites(CommandArgs& a) {
  onDrawing(a, DrawSpritesCmd);
}

// Sprite commands go through onSprites and act on the host's sprite target.
void spriteCreate(CommandArgs& a) {
  onSprites(a, SpriteCreate);
}
void spriteReplace(CommandArgs& a) {
  onSprites(a, SpriteReplace);
}
void spriteMoveTo(CommandArgs& a) {
  onSprites(a, SpriteMoveTo);
}
void spriteMoveBy(CommandArgs& a) {
  onSprites(a, SpriteMoveBy);
}
void spriteSetFade(CommandArgs& a) {
  onSprites(a, SpriteSetFade);
}
void spriteSetTilesX(CommandArgs& a) {
  onSprites(a, SpriteSetTilesX);
}
void spriteSetTilesY(CommandArgs& a) {
  onSprites(a, SpriteSetTilesY);
}
void spriteSetScaleX(CommandArgs& a) {
  onSprites(a, SpriteSetScaleX);
}
void spriteSetScaleY(CommandArgs& a) {
  onSprites(a, SpriteSetScaleY);
}
void spriteSetScale(CommandArgs& a) {
  onSprites(a, SpriteSetScale);
}
void spriteSetFlipX(CommandArgs& a) {
  onSprites(a, SpriteSetFlipX);
}
void spriteSetFlipY(CommandArgs& a) {
  onSprites(a, SpriteSetFlipY);
}
void spriteSetRotation(CommandArgs& a) {
  onSprites(a, SpriteSetRotation);
}
void spriteDelete(CommandArgs& a) {
  onSprites(a, SpriteDelete);
}
void spriteHide(CommandArgs& a) {
  onSprites(a, SpriteHide);
}
void spriteShow(CommandArgs& a) {
  onSprites(a, SpriteShow);
}
void spriteSetTint(CommandArgs& a) {
  onSprites(a, SpriteSetTint);
}

}  // namespace commands

// Answers the no-argument number functions that belong to subsystems: true with out set when id is
// one of them, false so that the caller tries its other families. AnySoundPlaying and URLError
// give 0 when there is no sound player or no URL error slot.
bool Interpreter::SubsystemNumFn0(uint32_t id, double& out) {
  switch (static_cast<NumFn0>(id)) {
    case NumFn0::AnySoundPlaying: {
      GameSounds* sounds = host_.subsystems().SoundPlayer();
      out = sounds ? double(sounds->IsAnySoundPlaying()) : 0;
      return true;
    }
    case NumFn0::LastSocketID: out = double(host_.socketEvents().LastSocketID()); return true;
    case NumFn0::LastSocketError: out = double(host_.socketEvents().LastSocketError()); return true;
    case NumFn0::URLError: {
      const int64_t* slot = host_.socketEvents().UrlErrorSlot();
      out = slot ? double(*slot) : 0;
      return true;
    }
    default: return false;
  }
}

bool Interpreter::SubsystemNumFn(uint32_t id, uint32_t argument, double& out) {
  // Sprite number functions are recognised before the switch; without a sprite target they yield 0
  // with their arguments left unevaluated.
  if (IsSpriteNumberFunction(id)) {
    const SpriteCommandTarget* target = host_.subsystems().SpriteTarget();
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
      // The name is evaluated before Running is checked, since the evaluation itself may stop the
      // game; a stopped game then answers 0.
      const std::string name = NewProcessString(argument);
      out = 0;
      if (!Running) return true;
      GameSounds* sounds = host_.subsystems().SoundPlayer();
      // A name that matches no sound asks about none, that is about every sound.
      out = sounds && sounds->IsSoundPlaying(sounds->GetSound(name)) ? 1 : 0;
      return true;
    }
    case NumFn::SocketConnected:
    case NumFn::SocketExists: {
      // Both socket queries share the network check: with no network they answer 0 without
      // evaluating their arguments; otherwise id chooses the NetScript function.
      GameNetwork* network = host_.subsystems().Network();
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

// The text counterparts with no arguments: true when id is a subsystem function, false to pass it
// on.
bool Interpreter::SubsystemStrFn0(uint32_t id, std::string& out) {
  switch (static_cast<StrFn0>(id)) {
    case StrFn0::LastSocketCommand: out = host_.socketEvents().LastSocketCommand(); return true;
    case StrFn0::LastSocketData: out = host_.socketEvents().LastSocketData(); return true;
    default: return false;
  }
}

bool Interpreter::SubsystemStrFn(uint32_t id, uint32_t argument, std::string& out) {
  switch (static_cast<StrFn>(id)) {
    case StrFn::ListenSocket:
    case StrFn::OpenSocketGroup: {
      GameNetwork* network = host_.subsystems().Network();
      // out is emptied first so that a missing network answers the empty text.
      out.clear();
      if (!network) return true;
      ListParams params(*this, Arguments(argument));
      out = id == uint32_t(StrFn::ListenSocket) ? NetScript::ListenSocket(params, *network)
                                                : NetScript::OpenSocketGroup(params, *network);
      return true;
    }
    case StrFn::FetchURL: {
      // FetchURL runs even with no network, passing the possibly null Network() along. Its error
      // number goes into the slot that URLError reads, or into a local that is thrown away when
      // the host has no slot.
      ListParams params(*this, Arguments(argument));
      int64_t ignored = 0;
      int64_t* slot = host_.socketEvents().UrlErrorSlot();
      out = NetScript::FetchURL(params, slot ? *slot : ignored, host_.subsystems().Network());
      return true;
    }
    default: return false;
  }
}

}  // namespace qm
