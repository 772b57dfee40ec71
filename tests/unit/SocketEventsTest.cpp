// The socket events of one connection reaching a game that has both a card script and a game
// script for each: the card's runs first, then the game's, each under its own location and each
// seeing the event's socket properties; the game's does not run once the card's ended the game.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTimer>

#include "interpreter/Interpreter.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "tests/unit/NetTestPeer.h"
#include "tests/unit/ShellTestSupport.h"

namespace qm::test {
namespace {

using Kind = SocketEventKind;

// Card 1 and the game have a script in each socket slot. Each appends
// "<mark>:<LastSocketID>:<LastSocketCommand>:<LastSocketData>:<LastSocketError> " to "trace";
// the card's script then quits when the number variable "endAt" holds its slot.
struct SocketScriptsGame {
  GameWriter w;
  uint32_t connect = 0;

  explicit SocketScriptsGame(int64_t port) {
    w.WindowSize = 1;
    Card& card = w.addCard();
    for (int slot : {int(CardSocketConnected), int(CardSocketReceived), int(CardSocketError)}) {
      card.CompiledScripts[size_t(slot)] = w.script([&](Script& s) {
        note(s, "c" + std::to_string(slot));
        s.If(w.numVar("endAt"), "=", w.num(slot), [](Script& t) { t.cmd(Cmd::Quit); });
      });
      w.CompiledGlobalScripts[size_t(slot)] =
          w.script([&](Script& s) { note(s, "g" + std::to_string(slot)); });
    }
    connect = w.script([&](Script& s) {
      s.cmd(Cmd::SocketCreate, {w.num(3)});
      s.cmd(Cmd::SocketConnectCmd, {w.num(3), w.text("127.0.0.1"), w.num(double(port))});
    });
  }

  void note(Script& s, const std::string& mark) {
    s.SetString(w.textVar("trace"),
                w.concat({w.textVar("trace"), w.text(mark + ":"),
                          w.textFn(StrFn::Str, w.numFn(NumFn0::LastSocketID)), w.text(":"),
                          w.textFn(StrFn0::LastSocketCommand), w.text(":"),
                          w.textFn(StrFn0::LastSocketData), w.text(":"),
                          w.textFn(StrFn::Str, w.numFn(NumFn0::LastSocketError)), w.text(" ")}));
  }
};

TEST(SocketEvents, CardScriptThenGameScriptWithTheEventsProperties) {
  struct Case {
    const char* name;
    Kind event;
    bool cardEndsGame;
    const char* trace;
    std::vector<std::string> locations;
  };
  const std::vector<Case> cases = {
      {"connected", Kind::Connected, false, "c11:3:::0 g11:3:::0 ",
       {"Card 1, Socket Connected Event", "Global Socket Connected Event"}},
      {"received", Kind::Received, false, "c12:3:move:12,34:0 g12:3:move:12,34:0 ",
       {"Card 1, Socket Received Event", "Global Socket Received Event"}},
      {"error, after the receipt", Kind::Error, false, "c13:3:move:12,34:1 g13:3:move:12,34:1 ",
       {"Card 1, Socket Error Event", "Global Socket Error Event"}},
      {"connected, the card quits", Kind::Connected, true, "c11:3:::0 ",
       {"Card 1, Socket Connected Event"}},
      {"received, the card quits", Kind::Received, true, "c12:3:move:12,34:0 ",
       {"Card 1, Socket Received Event"}},
      {"error, the card quits", Kind::Error, true, "c13:3:move:12,34:1 ",
       {"Card 1, Socket Error Event"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeerServer server;
    SocketScriptsGame g(server.port());
    DialogsScope dialogs;
    LogCapture log;
    StartedGame game;
    GameWindow* win = game.start(g.w);
    ASSERT_TRUE(win);
    ASSERT_TRUE(waitUntil([&] { return !win->ScriptTimer()->isActive(); }));
    const int slot = c.event == Kind::Connected  ? CardSocketConnected
                     : c.event == Kind::Received ? CardSocketReceived
                                                 : CardSocketError;
    win->globals().NumberVariables.at(g.w.numVarIndex("endAt")) = c.cardEndsGame ? slot : 0;
    std::string& trace = win->globals().StringVariables.at(g.w.textVarIndex("trace"));
    win->interpreter().SetTrace(true);
    size_t seen = 0;
    // Everything before the event under test happens first; its scripts are not looked at.
    const auto startWatching = [&] {
      trace.clear();
      seen = log.events("cmd").size();
    };

    win->interpreter().ExecuteScript(g.connect, "Card 1, Mouse Down Event", nullptr);
    std::unique_ptr<Peer> peer = server.accept();
    ASSERT_TRUE(peer);
    if (c.event != Kind::Connected) {
      ASSERT_TRUE(waitUntil([&] { return !trace.empty(); }));
      startWatching();
      peer->sendFrame("move", "12,34");
    }
    if (c.event == Kind::Error) {
      ASSERT_TRUE(waitUntil([&] { return !trace.empty(); }));
      startWatching();
      peer->close();
    }
    // The card's and the game's scripts run within one event.
    ASSERT_TRUE(waitUntil([&] { return !trace.empty(); }));
    EXPECT_EQ(trace, c.trace);

    std::vector<std::string> locations;
    const auto cmds = log.events("cmd");
    for (size_t i = seen; i < cmds.size(); ++i) {
      const std::string loc = cmds[i]["loc"].toString().toStdString();
      if (loc.find("Socket") != std::string::npos && (locations.empty() || locations.back() != loc))
        locations.push_back(loc);
    }
    EXPECT_EQ(locations, c.locations);
    EXPECT_EQ(win->Running(), !c.cardEndsGame);
  }
}

}  // namespace
}  // namespace qm::test
