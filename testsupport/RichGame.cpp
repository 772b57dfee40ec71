/*
 * Builds a fixed game that sets many game, card, button and click-area settings. It has two
 * sprites (one scrambled), a sound, a method, two menu items, and scripts that use assignments,
 * if/else, a text select, a for loop, method calls and expressions. writeSeedCompanionFiles writes
 * the same companion image and sound files from an otherwise empty writer.
 */
#include "testsupport/RichGame.h"

#include <QColor>

#include "script/CommandTable.h"
#include "script/FunctionTable.h"

namespace qm::test {

namespace {

// The image and sound files that the sprites, the card picture and the sound records name by file.
void addCompanionFiles(GameWriter& w) {
  w.addPng("hero.png", 4, 3, QColor(200, 10, 20));
  // Same size as hero.png, which it masks for the Hero sprite.
  w.addMask("hero-mask.png", 4, 3, 0x80);
  w.addPng("coin.png", 2, 2, QColor(250, 220, 0));
  w.addPng("room.png", 16, 8, QColor(0, 90, 160));
  w.addWav("chime.wav", 20);
}

} // namespace

void buildRichGame(GameWriter& w) {
  w.thegamename = "Rich Game";
  w.HideDesk = false;
  w.Centered = true;
  w.Fullscreen = true;
  w.AboutTXT = "About the rich game";
  w.WindowSize = 2;
  w.begincard = 2;
  w.HasNewMenu = true;
  w.HasOpenSaveMenus = true;
  w.HasGameMenu = true;
  w.GameMenuName = "Actions";
  w.hidetitlebar = true;
  w.hidemenubar = false;
  addCompanionFiles(w);

  w.addSprite("Hero", "hero.png", "hero-mask.png");
  Sprite& coin = w.addSprite("Coin", "coin.png");
  coin.scrambled = true;
  // The coin sprite is stored scrambled with this key.
  coin.key = 0x1234;
  w.addSound("Chime", "chime.wav");

  // A method with one number and one text parameter that returns their sum as text.
  const Operand a = w.numVar("a");
  const Operand label = w.textVar("label");
  const MethodRef addOne = w.addMethod("AddOne", {a, label}, [&](Script& s) {
    s.Return(w.expr(a, '+', w.num(1)));
  }, 1);

  // Operands are made one statement at a time: the order in which a call's arguments are
  // evaluated is the compiler's choice, and the pools' order is part of the golden listing.
  Script open = w.script([&](Script& s) {
    s.SetNumberVariable("score", w.num(10));
    const Operand player = w.text("Player ");
    const Operand scoreText = w.textFn(StrFn::Str, w.numVar("score"));
    const Operand joined = w.concat({player, scoreText});
    s.SetString(w.textVar("name"), joined);
    const Operand five = w.num(5);
    s.If(w.numVar("score"), ">", five, [&](Script& t) { t.cmd(Cmd::PrintText, {w.text("big")}); },
         [&](Script& e) { e.cmd(Cmd::PrintText, {w.text("small")}); });
    const Operand player10 = w.text("player 10");
    s.SelectText(w.textVar("name"), {{player10, [&](Script& c) { c.cmd(Cmd::Beep); }}},
                 [&](Script& d) { d.cmd(Cmd::ClearText); });
    const Operand three = w.num(3);
    const Operand one = w.num(1);
    s.For("i", one, three, [&](Script& b) {
      // The method is called with the loop variable and a text, and its result is stored in
      // scores(i) for i from 1 to 3.
      const Operand sum = w.numMethod(addOne, {w.numVar("i"), w.text("x")});
      b.SetNumber(w.numElem("scores", w.numVar("i")), sum);
    });
    // raw() passes the array's index as a raw list value rather than an operand.
    s.cmd(Cmd::DimStringArray, {raw(w.textArrayIndex("names")), w.num(2)});
    s.CallMethod(addOne, {w.num(2), w.text("y")});
    const Operand two = w.num(2);
    // An expression using the backslash operator on Pi and 2, rounded and used as the card to go
    // to.
    const Operand half = w.expr(w.numFn(NumFn0::Pi), '\\', two);
    s.cmd(Cmd::GoCard, {w.numFn(NumFn::Round, half)});
  });
  // The same open script is also the second card's open script, so one script is reached from two
  // slots.
  w.CompiledGlobalScripts[GlobalOpenGame] = open;
  w.CompiledGlobalScripts[GlobalKeyUp] = w.script([&](Script& s) { s.Return(); });

  Card& first = w.addCard();
  first.RTFText = "{\\rtf1\\ansi Hello {\\b world}\\par}";
  first.FramePict = true;
  first.WidePicture = true;
  first.PictureFile = "room.png";
  first.BGColor = 0x102030;
  first.CompiledScripts[CardOpen] = w.script([&](Script& s) { s.cmd(Cmd::Wait, {w.num(1)}); });
  Button& go = first.addButton("Go", 2);
  go.Bold = true;
  go.Underline = true;
  // One script shared by the Go button and the door click area.
  const uint32_t going = w.script([&](Script& s) { s.cmd(Cmd::Note, {w.text("Going")}); });
  go.CompiledScript = going;
  go.PlaySound = "Chime";
  go.soundlooping = true;
  Button& menu = first.addButton("Menu");
  menu.DoTheMenu = true;
  menu.Domenu = 2;
  menu.Italic = true;
  menu.Enabled = false;
  ClickArea& door = first.addClickArea(10, 20, 30, 40, 2);
  door.Invert = true;
  door.DoOnDown = true;
  door.playSound = "Chime";
  door.SoundWaitFinished = true;
  door.CompiledScript = going;
  first.SoundLooping = true;
  first.PaintBehavior = 2;
  first.PlaySound = "Chime";

  Card& second = w.addCard();
  second.FrameTxt = true;
  second.DoPlaySound = true;
  second.K = 0;
  second.CompiledScripts[CardOpen] = open;
  second.PictureFile = "missing-picture.png"; // not an error
  ClickArea& off = second.addClickArea(1, 2, 3, 4);
  off.enabled = false;
  off.dothemenu = true;
  off.domenu = 1;
  off.soundlooping = true;
  second.SoundWaitFinished = true;
  second.PaintBehavior = 3;

  // A menu item with a shortcut, a script and a non-zero reserved value; the next one has none of
  // these.
  w.addMenuItem("Hint", "H", [&](Script& s) { s.cmd(Cmd::Speak, {w.text("A hint")}); })
      .reserved = 0xDEADBEEF;
  w.addMenuItem("Reset");
}

// Only the companion files go to folder, from a writer that holds nothing else.
void writeSeedCompanionFiles(const QString& folder) {
  GameWriter w;
  addCompanionFiles(w);
  w.writeTo(folder);
}

} // namespace qm::test
