// The print style, button and timer commands through real dispatch against the recording
// command host: what each asks of the window, in which order, and the button number check.
#include "CommandHostFixture.h"
#include "script/CommandTable.h"

namespace qm::test {
namespace {

using Calls = std::vector<std::string>;

// Each print-style command asks for "caret" before its own call. TextStyle30 asks for nothing more
// than that.
TEST(MiscCommands, PrintStyleMovesTheCaretFirst) {
  CommandGame t;
  GameWriter& w = t.w;
  t.runScript([&](Script& s) {
    // 14.8 is passed on cut to 14.
    s.cmd(Cmd::TextSize, {w.num(14.8)});
    s.cmd(Cmd::TextBold, {w.num(1)});
    s.cmd(Cmd::TextBold, {w.num(2)});  // only 1 means on
    s.cmd(Cmd::TextStyle30, {w.num(1)});
    s.cmd(Cmd::TextItalic, {w.num(1)});
    s.cmd(Cmd::TextUnderline, {w.num(0)});
    // The colour parts are cut to whole numbers and not clamped: 255.9 becomes 255, and -4 and 300
    // pass unchanged.
    s.cmd(Cmd::TextColor, {w.num(255.9), w.num(-4), w.num(300)});
    s.cmd(Cmd::TextFont, {w.text("Courier")});
  });
  EXPECT_TRUE(t.messages().empty());
  EXPECT_EQ(t.host.calls, (Calls{"caret", "size|14", "caret", "bold|1", "caret", "bold|0", "caret",
                                 "caret", "italic|1", "caret", "underline|0", "caret",
                                 "color|255,-4,300", "caret", "font|Courier"}));
}

TEST(MiscCommands, ButtonsByNumber) {
  CommandGame t;
  t.host.buttons = 3;
  GameWriter& w = t.w;
  t.runScript([&](Script& s) {
    // Script button numbers start at 1, and the host's start at 0, so button 1 becomes button0.
    s.cmd(Cmd::ButtonVisible, {w.num(1), w.num(1)});
    // 2.9 is cut to 2, giving button1. A value of 2 reaches the host as 0.
    s.cmd(Cmd::ButtonEnabled, {w.num(2.9), w.num(2)});  // button 2; only 1 means on
    s.cmd(Cmd::ButtonBold, {w.num(3), w.num(1)});
    s.cmd(Cmd::ButtonItalic, {w.num(3), w.num(0)});
    s.cmd(Cmd::ButtonUnderline, {w.num(3), w.num(1)});
    s.cmd(Cmd::ButtonCaption, {w.num(3), w.text("Three")});
    s.cmd(Cmd::ButtonPush, {w.num(3)});
  });
  EXPECT_TRUE(t.messages().empty());
  EXPECT_EQ(t.host.calls,
            (Calls{"button0|visible|1", "button1|enabled|0", "button2|bold|1", "button2|italic|0",
                   "button2|underline|1", "button2|caption|Three", "push2"}));

  // The card's count is the last valid number.
  for (const double b : {4.0, 0.0, -1.0}) {
    // 4 is one past the count of three, and 0 and -1 fall below the first.
    SCOPED_TRACE(b);
    CommandGame bad;
    bad.host.buttons = 3;
    bad.runScript([&](Script& s) {
      s.cmd(Cmd::ButtonCaption, {bad.w.num(b), bad.w.text("x")});
      s.SetNumberVariable("after", bad.w.num(1));
    });
    // The message shows the number cut to a whole value.
    EXPECT_EQ(bad.messages(), Calls{"Invalid button number: " + std::to_string(int64_t(b))});
    EXPECT_TRUE(bad.host.calls.empty());
    // "after" staying 0 shows the error ended the script before its next command.
    EXPECT_EQ(bad.num("after"), 0);
  }
}

TEST(MiscCommands, TimerCommands) {
  CommandGame t;
  GameWriter& w = t.w;
  const Script tick = w.script([&](Script& s) { s.cmd(Cmd::Nop); });
  t.runScript(
      [&](Script& s) {
        // Sets the script first and then the location, with the timer off, before the period of 60
        // and on (mode 2).
        s.cmd(Cmd::TimerScriptCmd, {w.num(60), tick});
        s.cmd(Cmd::TimerPeriod, {w.num(1)});
        s.cmd(Cmd::TimerOff);
        s.cmd(Cmd::TimerOn);
        s.cmd(Cmd::TimerStop);
        s.cmd(Cmd::Beep);
      },
      "Card 1, Button 2");
  const std::string script = std::to_string(tick.index());
  // TimerOn gives mode 2, while TimerOff and TimerStop give mode 0. Stop also clears the script to
  // 0.
  EXPECT_EQ(t.host.calls,
            (Calls{"timer|script|" + script, "timer|loc|Card 1, Button 2", "timer|mode|0",
                   "timer|period|60", "timer|mode|2", "timer|period|1", "timer|mode|0",
                   "timer|mode|2", "timer|mode|0", "timer|script|0", "beep"}));
}

}  // namespace
}  // namespace qm::test
