#pragma once
// A game whose log shows what a person did: a click area asks for a name (a prompt), the game's
// key-down script notes each key's code, the game menu's Stamp (Ctrl+K) notes itself, the Show
// button shows all notes in a caution (an alert), and a second area goes to card 2. For the
// recording tests: a session recorded and replayed gives the same log only if every input and
// every answer was recorded in its place.
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <string>

#include "authoring/GameWriter.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"

namespace qm::test {

class LogbookGame {
 public:
  // Content points (size code 1: the card area starts at 5, 5) and the Show button, the only one.
  static constexpr QPoint kAskArea{95, 95};
  static constexpr QPoint kNextArea{185, 95};
  static constexpr QPoint kShowButton{69, 313};

  LogbookGame() {
    w_.thegamename = "Logbook";
    w_.WindowSize = 1;
    w_.HasGameMenu = true;
    w_.GameMenuName = "Log";
    w_.addMenuItem("Stamp", "K", note(w_.text("stamp")));
    w_.CompiledGlobalScripts[GlobalKeyDown] =
        note(w_.textFn(StrFn::Str, w_.numFn(NumFn::Asc, w_.textFn(StrFn0::LastKeyDown))));
    Card& one = w_.addCard();
    one.addClickArea(60, 60, 60, 60).CompiledScript =
        note(w_.textFn(StrFn::AskText, {w_.text("Your name?")}));
    one.addClickArea(150, 60, 60, 60, 2);
    one.addButton("Show").CompiledScript = w_.script([&](Script& s) {
      s.cmd(Cmd::Caution, {w_.textFn(StrFn::JoinArray, {w_.textArrayRef("seen"), w_.text(" ")})});
    });
    w_.addCard();
    w_.writeTo(dir_.path());
  }

  QString folder() const { return dir_.path(); }

 private:
  uint32_t note(Operand piece) {
    return w_.script([&, piece](Script& s) {
      s.cmd(Cmd::AppendString, {raw(w_.textArrayIndex("seen")), piece});
    });
  }

  QTemporaryDir dir_;
  GameWriter w_;
};

}  // namespace qm::test
