// Lantern Island, the sample game of the Quillmark Player.
//
// This program writes the game: `make_sample FOLDER` puts quillmark.dat, its pictures and its
// sounds into FOLDER. The build runs it into build/Resources, the folder the player opens when it
// is started without a game folder.
//
// A Quillmark game is a stack of cards plus scripts. The authoring tool compiles scripts into
// command lists; here the game writer of the player's test support (testsupport/GameWriter.h)
// builds the same compiled form in C++. Reading a script:
//
//   s.cmd(Cmd::PrintText, {text("Hello")})   one command with its parameters
//   s.If(a, "=", b, then, otherwise)          IF on numbers (IfText for texts); blocks are lambdas
//   s.For("i", n(1), n(7), body)              FOR i = 1 TO 7
//   s.SetNumber(num("x"), value)              x = value (SetString for text variables)
//   w.expr(a, '+', b, '*', c)                 arithmetic, evaluated strictly left to right
//   w.numFn(NumFn::Sin, x), w.textFn(...)     the built-in functions
//
// Each card is one function below, with a comment on what it shows. The pictures and sounds are
// drawn and synthesised in SampleArt.cpp.
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "SampleArt.h"
#include "interpreter/CommandTable.h"
#include "interpreter/FunctionTable.h"
#include "testsupport/GameWriter.h"

namespace {

using namespace qm;
using namespace qm::test;

// The cards, in the order of the tour.
enum CardNumber : uint16_t {
  kWelcome = 1,
  kMap,
  kCottage,
  kHarbour,
  kShed,
  kLogbook,
  kFarewell,
};

// Live sprite slots of the harbour scene. Higher slots are drawn on top, so the boat comes last.
enum SpriteSlot : int {
  kWavesSlot = 1,
  kFogSlot,
  kMoonSlot,
  kSailsSlot,
  kLampSlot,
  kGullSlot,
  kBoatSlot,
};
constexpr int kSpriteSlots = kBoatSlot;

constexpr const char* kTitleFont = "DejaVu Serif";
// Colours of printed text.
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kBlueInk = 0x182C60;
constexpr uint32_t kGreenInk = 0x1E6E50;
constexpr const char* kTextFont = "DejaVu Sans";

// ---- Card texts --------------------------------------------------------------------------------
// Card texts are RTF documents, as the authoring tool writes them. These helpers build the few
// styles the game uses; plain text is escaped, and pieces made by bold() or italic() pass as RTF.

struct Rtf {
  std::string code;
};

std::string escaped(const std::string& text) {
  std::string out;
  for (QChar c : QString::fromStdString(text)) {
    const char16_t u = c.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += char(u);
    } else if (u == '\n') {
      out += "\\line ";
    } else if (u < 0x80) {
      out += char(u);
    } else {
      out += "\\u" + std::to_string(int16_t(u)) + "?";
    }
  }
  return out;
}

struct Piece {
  Piece(const char* text) : code(escaped(text)) {}
  Piece(const std::string& text) : code(escaped(text)) {}
  Piece(Rtf rtf) : code(std::move(rtf.code)) {}
  std::string code;
};

Rtf bold(const std::string& text) {
  return {"{\\b " + escaped(text) + "}"};
}
Rtf italic(const std::string& text) {
  return {"{\\i " + escaped(text) + "}"};
}

std::string joined(std::initializer_list<Piece> pieces) {
  std::string out;
  for (const Piece& p : pieces) out += p.code;
  return out;
}

// Colours of the table below: 1 ink blue, 2 rust, 3 grey, 4 sea green.
const char* const kRtfHeader =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}{\\f1\\froman DejaVu Serif;}}"
    "{\\colortbl;\\red24\\green44\\blue96;\\red160\\green70\\blue30;\\red100\\green100\\blue100;"
    "\\red30\\green110\\blue80;}";

std::string heading(const std::string& text) {
  return "\\pard\\qc\\plain\\f1\\fs30\\b\\cf1 " + escaped(text) + "\\par";
}
std::string subheading(const std::string& text) {
  return "\\pard\\qc\\plain\\f1\\fs22\\i\\cf2 " + escaped(text) + "\\par";
}
std::string body(std::initializer_list<Piece> pieces) {
  return "\\pard\\ql\\plain\\f0\\fs20 " + joined(pieces) + "\\par";
}
std::string bullet(std::initializer_list<Piece> pieces) {
  return "\\pard\\ql\\plain\\f0\\fs20\\cf4 \\bullet \\cf0 " + joined(pieces) + "\\par";
}
std::string hint(std::initializer_list<Piece> pieces) {
  return "\\pard\\ql\\plain\\f0\\fs18\\i\\cf3 " + joined(pieces) + "\\par";
}
std::string cardText(std::initializer_list<std::string> paragraphs) {
  std::string out = kRtfHeader;
  for (const std::string& p : paragraphs) out += p;
  return out + "}";
}

// ---- The game ----------------------------------------------------------------------------------

class LanternIsland {
 public:
  explicit LanternIsland(GameWriter& writer) : w(writer) {}

  void build() {
    settings();
    artwork();
    methods();
    globalScripts();
    welcomeCard();
    mapCard();
    cottageCard();
    harbourCard();
    shedCard();
    logbookCard();
    farewellCard();
    islandMenu();
  }

 private:
  GameWriter& w;

  // Short names for operands.
  Operand n(double value) { return w.num(value); }
  Operand text(const std::string& value) { return w.text(value); }
  Operand num(const std::string& variable) { return w.numVar(variable); }
  Operand str(const std::string& variable) { return w.textVar(variable); }
  Operand cat(const std::vector<Operand>& parts) { return w.concat(parts); }
  Operand asText(Operand number) { return w.textFn(StrFn::Str, number); }
  Operand sine(Operand x) { return w.numFn(NumFn::Sin, x); }

  // Commands that many cards use.
  void print(Script& s, Operand line) { s.cmd(Cmd::PrintText, {line}); }
  void print(Script& s, const std::string& line) { print(s, text(line)); }
  // The style of what scripts print next: PrintText writes in the style at the end of the text.
  void textStyle(Script& s, double size, uint32_t colour, bool slanted = false) {
    s.cmd(Cmd::TextFont, {text(kTextFont)});
    s.cmd(Cmd::TextSize, {n(size)});
    s.cmd(Cmd::TextBold, {n(0)});
    s.cmd(Cmd::TextItalic, {n(slanted ? 1 : 0)});
    s.cmd(Cmd::TextColor, {n(colour >> 16), n((colour >> 8) & 0xFF), n(colour & 0xFF)});
  }
  void increment(Script& s, const std::string& variable, double by = 1) {
    s.SetNumber(num(variable), w.expr(num(variable), '+', n(by)));
  }
  // Every card has the same frame look; the background colour also fills the button rows.
  Card& addCard(const std::string& picture, uint32_t background) {
    Card& c = w.addCard();
    c.PictureFile = picture;
    c.BGColor = background;
    c.FramePict = true;
    c.FrameTxt = true;
    return c;
  }

  MethodRef visitPlace{};  // Visit(place, message): marks a map place as found and tells of it
  MethodRef playNote{};    // PlayNote(name): one note of a tune
  MethodRef plural{};      // Plural(count, word): "1 ship", "3 ships"
  MethodRef keepLog{};     // KeepLog: the counting, the arrays and the file of the log card
  MethodRef startOver{};   // StartOver: every variable back to the start of the game

  // The settings record: name, about text, window size, menus.
  void settings() {
    w.thegamename = "Lantern Island";
    w.AboutTXT =
        "Lantern Island\n"
        "A little tour of the Quillmark Player: cards, buttons, click areas, a typed answer, "
        "sprites, sounds, menus and some counting.\n\n"
        "Its source is games/sample/make_sample.cpp.";
    w.WindowSize = 1;  // 550 x 361: picture left, text right, two rows of buttons
    w.Centered = true;
    w.begincard = kWelcome;
    w.HasNewMenu = true;  // File > New starts over (global script 14)
    w.HasGameMenu = true;
    w.GameMenuName = "Island";
  }

  // Pictures, sprites and sounds: the files the game names, written next to quillmark.dat.
  void artwork() {
    using namespace sample;
    w.addPicture("welcome.png", welcomePicture());
    w.addPicture("map.png", mapPicture());
    w.addPicture("cottage.png", cottagePicture());
    w.addPicture("harbour.png", harbourPicture());
    w.addPicture("shed.png", shedPicture());
    w.addPicture("logbook.png", logbookPicture());
    w.addPicture("farewell.png", farewellPicture());

    // A library sprite is a picture and a grey mask (black opaque, white transparent).
    auto sprite = [this](const char* name, const char* file, const QImage& picture) {
      const QString base = QString::fromLatin1(file);
      w.addPicture(base + ".png", opaqueColours(picture));
      w.addPicture(base + "-mask.png", maskFor(picture));
      w.addSprite(name, file + std::string(".png"), file + std::string("-mask.png"));
    };
    sprite("Waves", "waves", wavesSprite());
    sprite("Ghost ship", "ghost-ship", fogSprite());
    sprite("Moon", "moon", moonSprite());
    sprite("Sails", "sails", sailsSprite());
    sprite("Lamp", "lamp", lampSprite());
    sprite("Gull", "gull", gullSprite());
    sprite("Boat", "boat", boatSprite());

    auto sound = [this](const char* name, const char* file, const QByteArray& bytes) {
      w.addFile(QString::fromLatin1(file), bytes);
      w.addSound(name, file);
    };
    sound("Chime", "chime.wav", chimeSound());
    sound("Bell", "bell.wav", bellSound());
    sound("Splash", "splash.wav", splashSound());
    sound("Plop", "plop.wav", plopSound());
    sound("Horn", "horn.wav", hornSound());
    sound("Squawk", "squawk.wav", squawkSound());
    sound("Sea", "sea.wav", wavesSound());
    sound("Fanfare", "fanfare.wav", fanfareSound());
    static const char* const kNotes[kBarCount] = {"C", "D", "E", "F", "G", "A", "B", "C2"};
    for (int i = 0; i < kBarCount; ++i)
      sound(kNotes[i], ("note-" + std::to_string(i + 1) + ".wav").c_str(), noteSound(i));
  }

  // Methods are the game's own commands and functions, with parameters and results.
  void methods() {
    // StartOver: forget everything and set the few values that do not start at 0.
    startOver = w.addMethod("StartOver", {}, [&](Script& s) {
      s.cmd(Cmd::ClearVariables);
      s.SetString(str("name"), text("traveller"));
      s.cmd(Cmd::DimNumberArray, {raw(w.numArrayIndex("seen")), n(4)});
    });

    // Visit(place, message): the map's click areas call this. `seen` remembers which of the four
    // places were found, so a second click does not count twice.
    const Operand place = num("place");
    const Operand message = str("message");
    visitPlace = w.addMethod("Visit", {place, message}, [&](Script& s) {
      s.If(w.numElem("seen", place), "=", n(0), [&](Script& t) {
        t.SetNumber(w.numElem("seen", place), n(1));
        increment(t, "found");
      });
      s.cmd(Cmd::ClearText);
      textStyle(s, 12, kBlueInk);
      print(s, message);
      textStyle(s, 10, kGreenInk, true);
      print(s, cat({text("Places found: "), asText(num("found")), text(" of 4.")}));
    });

    // PlayNote(name): play the named note, then wait a quarter of a second (15 ticks).
    const Operand note = str("note");
    playNote = w.addMethod("PlayNote", {note}, [&](Script& s) {
      s.cmd(Cmd::PlaySoundCmd, {note});
      s.cmd(Cmd::Wait, {n(15)});
    });

    // Plural(count, word): a method that returns a text.
    const Operand count = num("count");
    const Operand word = str("word");
    plural = w.addMethod(
        "Plural", {count, word},
        [&](Script& s) {
          s.If(
              count, "=", n(1),
              [&](Script& t) {
                t.Return(cat({asText(count), text(" "), word}));
              },
              [&](Script& e) {
                e.Return(cat({asText(count), text(" "), word, text("s")}));
              });
        },
        1);

    keepLog = w.addMethod("KeepLog", {}, [&](Script& s) { keepLogBody(s); });
  }

  // Game-wide scripts: the game opens, and File > New.
  void globalScripts() {
    w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) { s.CallMethod(startOver); });
    w.CompiledGlobalScripts[GlobalNewGame] = w.script([&](Script& s) {
      s.CallMethod(startOver);
      s.cmd(Cmd::GoCard, {n(kWelcome)});
    });
    // Help > Lantern Island Help: a text window with the instructions.
    w.CompiledGlobalScripts[GlobalGameHelp] = w.script([&](Script& s) {
      s.cmd(Cmd::ShowTextWindow,
            {text("How to play Lantern Island"),
             text("Use the buttons below each card to move around the island.\n\n"
                  "The map: click the places on the picture.\n"
                  "The cottage: type your name, press Return, then answer the riddle.\n"
                  "The harbour: the arrow keys steer the boat, Space sounds its horn, and the "
                  "gull squawks when you click it.\n"
                  "The music shed: click the bars of the xylophone.\n\n"
                  "The Island menu has a hint for every card, rings the bell, and shows your "
                  "page of the visitor's book."),
             n(420), n(300)});
    });
  }

  // Card 1. A picture, styled text, three buttons (one jumps, two perform menu actions), a sound
  // when the card opens, and a paint script that writes the title over the picture.
  void welcomeCard() {
    Card& c = addCard("welcome.png", 0x1B2A55);
    c.RTFText = cardText({
        heading("Lantern Island"),
        subheading("A tour of the Quillmark Player"),
        body({"Each card of this game shows something the player does:"}),
        bullet({bold("pictures"), " and ", bold("styled text")}),
        bullet({bold("buttons"), " and ", bold("click areas")}),
        bullet({"a ", bold("typed answer"), " in the text field"}),
        bullet({bold("sprites"), " moved by the ", bold("timer")}),
        bullet({bold("sounds"), " and a little music"}),
        bullet({"a ", bold("FOR loop"), ", ", bold("arrays"), " and a ", bold("file")}),
        hint({"The Island menu has a hint for every card. Help tells how to play."}),
    });
    c.PlaySound = "Chime";
    Button& begin = c.addButton("Begin the tour", kMap);
    begin.Bold = true;
    Button& about = c.addButton("About");
    about.DoTheMenu = true;
    about.Domenu = 4;  // menu action 4: the About window
    Button& quit = c.addButton("Quit");
    quit.DoTheMenu = true;
    quit.Domenu = 3;  // menu action 3: end the game
    c.CompiledScripts[CardPaint] = w.script([&](Script& s) {
      // A shadow, then the title, drawn on the card picture at every repaint.
      s.cmd(Cmd::SetColorCmd, {n(10), n(16), n(40)});
      s.cmd(Cmd::DrawTextCmd, {text("Lantern Island"), n(32), n(52), text(kTitleFont), n(22)});
      s.cmd(Cmd::SetColorCmd, {n(255), n(236), n(190)});
      s.cmd(Cmd::DrawTextCmd, {text("Lantern Island"), n(30), n(50), text(kTitleFont), n(22)});
    });
  }

  // Card 2. Click areas: invisible rectangles on the picture, each with a script, a sound and
  // a card to go to. Two darken while held and act on release, the well acts on the press, and
  // the cottage jumps to card 3. A click elsewhere on the picture runs the card's mouse-down
  // script.
  void mapCard() {
    Card& c = addCard("map.png", 0xD6BC8C);
    c.RTFText = cardText({
        heading("The map"),
        body({"Click a place on the map. Each place is a ", bold("click area"),
              ": an invisible rectangle on the picture with its own script, sound and card to go "
              "to."}),
        hint({"The lighthouse and the harbour darken while you hold the mouse down and answer "
              "when you let go; the well answers at once. The cottage takes you inside."}),
    });
    const auto& spots = sample::kMapSpots;
    auto area = [&c](const QRect& r) -> ClickArea& {
      return c.addClickArea(uint16_t(r.left()), uint16_t(r.top()), uint16_t(r.width()),
                            uint16_t(r.height()));
    };
    auto visit = [&](int place, const std::string& message) {
      return w.script([&, place, message](Script& s) {
        s.CallMethod(visitPlace, {n(place), text(message)});
      });
    };
    ClickArea& lighthouse = area(spots[0]);
    lighthouse.Invert = true;
    lighthouse.playSound = "Bell";
    lighthouse.CompiledScript =
        visit(1,
              "The lighthouse: 97 steps up to the lamp, which has shone every night for a hundred "
              "years.");
    ClickArea& harbour = area(spots[1]);
    harbour.Invert = true;
    harbour.playSound = "Splash";
    harbour.CompiledScript =
        visit(2, "The harbour: three fishing boats, and a rowing boat called Dot.");
    ClickArea& well = area(spots[2]);
    well.DoOnDown = true;
    well.playSound = "Plop";
    well.CompiledScript =
        visit(3, "The old well: you drop a pebble and count... plop! Four metres deep.");
    ClickArea& cottage = area(spots[3]);
    cottage.Invert = true;
    cottage.gotocard = kCottage;
    cottage.CompiledScript = visit(4, "The cottage.");
    c.CompiledScripts[CardMouseDown] = w.script([&](Script& s) {
      s.cmd(Cmd::ClearText);
      textStyle(s, 12, kInk);
      print(s,
            "Only sea and grass there. Try the lighthouse, the harbour, the well or the "
            "cottage.");
    });
    c.addButton("Back", kWelcome);
    c.addButton("Visit the cottage", kCottage).Bold = true;
  }

  // Card 3. A typed answer: OpenInput lets the player type after the card's text; Return runs
  // the card's input script, which reads the typed text with LastInput. A `stage` variable makes
  // the same script ask for a name first and then for the riddle's answer.
  void cottageCard() {
    Card& c = addCard("cottage.png", 0x5A3A22);
    c.RTFText = cardText({
        heading("The keeper's cottage"),
        body({"The keeper looks up from the guest book. ",
              italic("\xe2\x80\x9cWelcome! What is your name?\xe2\x80\x9d")}),
        hint({"Type your name and press Return."}),
    });
    c.CompiledScripts[CardOpen] = w.script([&](Script& s) {
      s.SetNumber(num("stage"), n(0));
      s.cmd(Cmd::OpenInput);
      textStyle(s, 10, kBlueInk);  // what the player types shows in blue
    });
    const Operand typed = w.textFn(StrFn::Trim, w.textFn(StrFn0::LastInput));
    c.CompiledScripts[CardInput] = w.script([&](Script& s) {
      s.Select(num("stage"), {{n(0), [&](Script& ask) { askRiddle(ask, typed); }},
                              {n(1), [&](Script& check) { checkRiddle(check, typed); }}});
    });
    c.addButton("Back to the map", kMap);
    c.addButton("Continue", kHarbour).Bold = true;
  }

  void askRiddle(Script& s, Operand typed) {
    s.SetString(str("name"), typed);
    s.IfText(str("name"), "=", text(""),
             [&](Script& t) { t.SetString(str("name"), text("traveller")); });
    textStyle(s, 10, kInk);
    print(s, cat({text("Pleased to meet you, "), str("name"), text("! Before you go, a riddle:")}));
    s.cmd(Cmd::TextItalic, {n(1)});
    print(s, "I have a head and a tail, but no body. What am I?");
    s.cmd(Cmd::TextItalic, {n(0)});
    s.SetNumber(num("stage"), n(1));
    s.cmd(Cmd::OpenInput);
    textStyle(s, 10, kBlueInk);
  }

  void checkRiddle(Script& s, Operand typed) {
    textStyle(s, 10, kInk);
    // InStr finds the word anywhere in the answer, ignoring letter case: "A coin!" counts.
    s.If(
        w.numFn(NumFn::InStr, {typed, text("coin")}), ">", n(0),
        [&](Script& right) {
          right.cmd(Cmd::PlaySoundCmd, {text("Fanfare")});
          right.SetNumber(num("riddle"), n(1));
          print(right, "Right, a coin! Keep this one for luck.");
        },
        [&](Script& wrong) { print(wrong, "Not quite: it was a coin. Keep one anyway!"); });
    s.SetNumber(num("stage"), n(2));
    print(s, "Press Continue when you are ready.");
  }

  // Card 4. Sprites driven by the master timer: the boat moves and is mirrored when it turns,
  // the moon is scaled, the lamp is tinted, the windmill's sails rotate, the ghost ship fades in
  // and out, the waves are one small tile repeated. The arrow keys steer the boat (key-down
  // script), a click on the gull or the boat plays a sound (mouse-down script with
  // SpriteContains), and the card's paint script writes the caption. A wide picture hides the
  // text field. A tint colours the whole rectangle of a sprite, transparent pixels included, so
  // the tinted lamp is an opaque picture of the lamp room's glass.
  void harbourCard() {
    Card& c = addCard("harbour.png", 0x10263C);
    c.WidePicture = true;
    c.FrameTxt = false;
    c.PaintBehavior = 1;  // the paint script draws first, the sprites over it
    c.CompiledScripts[CardOpen] = w.script([&](Script& s) { startHarbour(s); });
    c.CompiledScripts[CardClose] = w.script([&](Script& s) {
      s.cmd(Cmd::TimerStop);
      s.For("i", n(1), n(kSpriteSlots), [&](Script& body) {
        body.cmd(Cmd::SpriteDelete, {num("i"), n(1)});
      });
    });
    c.CompiledScripts[CardPaint] = w.script([&](Script& s) {
      s.cmd(Cmd::SetColorCmd, {n(236), n(226), n(200)});
      s.cmd(Cmd::DrawTextCmd,
            {text("The timer moves the boat and the gull, scales the moon, tints the lamp,"), n(8),
             n(274), text(kTextFont), n(8)});
      s.cmd(Cmd::DrawTextCmd,
            {text("turns the sails and fades the ghost ship. Arrows steer, Space: horn, click "
                  "the gull."),
             n(8), n(286), text(kTextFont), n(8)});
    });
    c.CompiledScripts[CardKeyDown] = w.script([&](Script& s) {
      const Operand key = w.textFn(StrFn0::LastKeyDown);
      s.IfText(key, "=", w.textFn(StrFn0::LeftArrowChar), [&](Script& t) { steer(t, -1); });
      s.IfText(key, "=", w.textFn(StrFn0::RightArrowChar), [&](Script& t) { steer(t, 1); });
      s.IfText(key, "=", text(" "), [&](Script& t) { t.cmd(Cmd::PlaySoundCmd, {text("Horn")}); });
    });
    c.CompiledScripts[CardMouseDown] = w.script([&](Script& s) {
      const Operand x = w.numFn(NumFn0::MouseX);
      const Operand y = w.numFn(NumFn0::MouseY);
      s.If(w.numFn(NumFn::SpriteContains, {n(kGullSlot), x, y}), "=", n(1),
           [&](Script& t) { t.cmd(Cmd::PlaySoundCmd, {text("Squawk")}); });
      s.If(w.numFn(NumFn::SpriteContains, {n(kBoatSlot), x, y}), "=", n(1),
           [&](Script& t) { t.cmd(Cmd::PlaySoundCmd, {text("Horn")}); });
    });
    Button& pause = c.addButton("Pause");
    pause.CompiledScript = w.script([&](Script& s) { s.cmd(Cmd::TimerOff); });
    Button& resume = c.addButton("Resume");
    resume.CompiledScript = w.script([&](Script& s) { s.cmd(Cmd::TimerOn); });
    c.addButton("To the shed", kShed).Bold = true;
  }

  // Points the boat left (-1) or right (1); the picture faces right, so left means mirrored.
  void steer(Script& s, int direction) {
    s.SetNumber(num("dir"), n(direction));
    s.cmd(Cmd::SpriteSetFlipX, {n(kBoatSlot), n(direction < 0 ? 1 : 0)});
  }

  void startHarbour(Script& s) {
    // Create each sprite from the library and put it in place. The last parameter 1 asks for no
    // repaint: the timer repaints once per tick.
    auto place = [&](int slot, const char* name, double x, double y) {
      s.cmd(Cmd::SpriteCreate, {n(slot), text(name)});
      s.cmd(Cmd::SpriteMoveTo, {n(slot), n(x), n(y), n(1)});
    };
    place(kWavesSlot, "Waves", 0, 248);
    place(kFogSlot, "Ghost ship", 210, 150);
    place(kMoonSlot, "Moon", 308, 28);
    place(kSailsSlot, "Sails", sample::kWindmillHub.x() - 42, sample::kWindmillHub.y() - 42);
    place(kLampSlot, "Lamp", sample::kLampCorner.x(), sample::kLampCorner.y());
    place(kGullSlot, "Gull", -30, 70);
    place(kBoatSlot, "Boat", 200, 170);
    s.cmd(Cmd::SpriteSetTilesX, {n(kWavesSlot), n(10), n(1)});
    s.SetNumber(num("tick"), n(0));
    s.SetNumber(num("boatx"), n(200));
    s.SetNumber(num("dir"), n(1));
    s.SetNumber(num("wavex"), n(0));
    s.SetNumber(num("gullx"), n(-30));
    // Every 3 ticks (50 ms), run the animation script below.
    s.cmd(Cmd::TimerScriptCmd, {n(3), w.script([&](Script& t) { harbourTick(t); })});
  }

  // One frame of the harbour scene.
  void harbourTick(Script& s) {
    const Operand tick = num("tick");
    increment(s, "tick");
    // The boat sails, and turns round (mirrored) near either shore.
    s.SetNumber(num("boatx"), w.expr(num("boatx"), '+', w.expr(num("dir"), '*', n(2))));
    s.If(num("boatx"), ">", n(380), [&](Script& t) { steer(t, -1); });
    s.If(num("boatx"), "<", n(190), [&](Script& t) { steer(t, 1); });
    const Operand bob = w.expr(sine(w.expr(tick, '/', n(4))), '*', n(2), '+', n(170));
    s.cmd(Cmd::SpriteMoveTo, {n(kBoatSlot), num("boatx"), bob, n(1)});
    // The waves: a 60-pixel tile repeated ten times, shifted one pixel per frame.
    s.SetNumber(num("wavex"), w.expr(num("wavex"), '-', n(1)));
    s.If(num("wavex"), "<", n(-59), [&](Script& t) { t.SetNumber(num("wavex"), n(0)); });
    s.cmd(Cmd::SpriteMoveTo, {n(kWavesSlot), num("wavex"), n(248), n(1)});
    // The moon grows and shrinks between 80 and 120 percent, kept centred on (330, 50).
    s.cmd(Cmd::SpriteSetScale,
          {n(kMoonSlot), w.expr(sine(w.expr(tick, '/', n(8))), '*', n(20), '+', n(100)), n(1)});
    const Operand halfWidth = w.expr(w.numFn(NumFn::SpriteWidth, n(kMoonSlot)), '/', n(2));
    const Operand halfHeight = w.expr(w.numFn(NumFn::SpriteHeight, n(kMoonSlot)), '/', n(2));
    s.cmd(Cmd::SpriteMoveTo,
          {n(kMoonSlot), w.expr(n(330), '-', halfWidth), w.expr(n(50), '-', halfHeight), n(1)});
    // The sails turn 3 degrees a frame.
    s.cmd(Cmd::SpriteSetRotation,
          {n(kSailsSlot), w.numFn(NumFn::IntMod, {w.expr(tick, '*', n(3)), n(360)}), n(1)});
    // The lamp's white glass is tinted through the colours of the rainbow.
    auto wave = [&](double phase) {
      return w.expr(sine(w.expr(tick, '/', n(6), '+', n(phase))), '*', n(127), '+', n(128));
    };
    s.cmd(Cmd::SpriteSetTint, {n(kLampSlot), wave(0), wave(2.1), wave(4.2), n(220), n(1)});
    // The ghost ship fades between nearly invisible (fade 248) and nearly solid (fade 8).
    s.cmd(Cmd::SpriteSetFade,
          {n(kFogSlot), w.expr(sine(w.expr(tick, '/', n(15))), '*', n(120), '+', n(128)), n(1)});
    // The gull glides across and comes round again; this last move repaints the window.
    s.SetNumber(num("gullx"), w.expr(num("gullx"), '+', n(1.5)));
    s.If(num("gullx"), ">", n(560), [&](Script& t) { t.SetNumber(num("gullx"), n(-40)); });
    s.cmd(Cmd::SpriteMoveTo, {n(kGullSlot), num("gullx"),
                              w.expr(sine(w.expr(tick, '/', n(7))), '*', n(14), '+', n(70))});
  }

  // Card 5. Sounds: the xylophone's bars are click areas with a sound each; the buttons play a
  // tune (FOR over the fields of a text, calling the PlayNote method), loop a sound, stop every
  // sound and speak. The notes played so far go into the window title.
  void shedCard() {
    Card& c = addCard("shed.png", 0x3A2418);
    c.RTFText = cardText({
        heading("The music shed"),
        body({"Click the bars to play them; the window's title keeps your tune."}),
        body({bold("Play a tune"), " calls a method once for every note, ", bold("Loop the sea"),
              " plays a sound over and over, and ", bold("Say hello"),
              " speaks with the computer's voice."}),
    });
    static const char* const kNotes[sample::kBarCount] = {"C", "D", "E", "F", "G", "A", "B", "C2"};
    for (int i = 0; i < sample::kBarCount; ++i) {
      const QRect r = sample::barRect(i);
      ClickArea& bar = c.addClickArea(uint16_t(r.left()), uint16_t(r.top()), uint16_t(r.width()),
                                      uint16_t(r.height()));
      bar.Invert = true;
      bar.playSound = kNotes[i];
      bar.CompiledScript = w.script([&, i](Script& s) {
        // Keep the last twelve notes: Mid from the second character drops the oldest.
        s.SetString(str("tune"), cat({str("tune"), text(std::string(kNotes[i]).substr(0, 1))}));
        s.If(w.numFn(NumFn::Len, str("tune")), ">", n(12), [&](Script& t) {
          t.SetString(str("tune"), w.textFn(StrFn::Mid, {str("tune"), n(2)}));
        });
        s.cmd(Cmd::SetTitle, {cat({text("Lantern Island \xe2\x80\x94 your tune: "), str("tune")})});
      });
    }
    c.CompiledScripts[CardClose] = w.script([&](Script& s) {
      s.cmd(Cmd::SetTitle, {text("Lantern Island")});
      s.cmd(Cmd::StopSoundCmd, {text("Sea")});
    });
    Button& tune = c.addButton("Play a tune");
    tune.CompiledScript = w.script([&](Script& s) {
      const Operand melody = text("E D C D E E E - D D D - E G G");
      const Operand field = w.textFn(StrFn::NthField, {melody, text(" "), num("i")});
      s.For("i", n(1), w.numFn(NumFn::CountFields, {melody, text(" ")}), [&](Script& body) {
        body.IfText(
            field, "=", text("-"), [&](Script& rest) { rest.cmd(Cmd::Wait, {n(15)}); },
            [&](Script& play) { play.CallMethod(playNote, {field}); });
      });
    });
    Button& sea = c.addButton("Loop the sea");
    sea.CompiledScript = w.script([&](Script& s) { s.cmd(Cmd::LoopSoundCmd, {text("Sea")}); });
    Button& stop = c.addButton("Stop all sounds");
    stop.CompiledScript = w.script([&](Script& s) { s.cmd(Cmd::StopSoundCmd); });
    Button& hello = c.addButton("Say hello");
    hello.CompiledScript = w.script([&](Script& s) {
      s.cmd(Cmd::Speak,
            {cat({text("Hello, "), str("name"), text(". Welcome to the music shed.")})});
    });
    c.addButton("Back to the harbour", kHarbour);
    c.addButton("On to the log", kLogbook).Bold = true;
  }

  // Card 6. Counting: the KeepLog method below runs whenever the card opens.
  void logbookCard() {
    Card& c = addCard("logbook.png", 0x2C1A0E);
    c.RTFText = cardText({
        heading("The keeper's log"),
        hint({"Every night the keeper counts the ships that pass. This card's script counts "
              "with a FOR loop, keeps the counts in arrays, and writes the log to a file in the "
              "temporary folder and reads it back."}),
    });
    c.CompiledScripts[CardOpen] = w.script([&](Script& s) { s.CallMethod(keepLog); });
    // Going to the card that is already current closes and opens it again: a new count.
    c.addButton("Count again", kLogbook);
    c.addButton("Back to the shed", kShed);
    c.addButton("Finish the tour", kFarewell).Bold = true;
  }

  void keepLogBody(Script& s) {
    const uint32_t ships = w.numArrayIndex("ships");
    const uint32_t days = w.textArrayIndex("days");
    const Operand d = num("d");
    const Operand shipsOfDay = w.numElem("ships", d);
    const Operand dayName = w.textElem("days", d);

    // A week of counts: seven random numbers from 1 to 9, with the day names beside them.
    s.cmd(Cmd::DimNumberArray, {raw(ships), n(7)});
    s.cmd(Cmd::DimStringArray, {raw(days), n(0)});
    s.SetNumber(num("total"), n(0));
    s.SetNumber(num("most"), n(0));
    s.SetString(str("week"), text(""));
    s.For("d", n(1), n(7), [&](Script& day) {
      day.cmd(Cmd::AppendString,
              {raw(days),
               w.textFn(StrFn::NthField, {text("Mon Tue Wed Thu Fri Sat Sun"), text(" "), d})});
      day.SetNumber(shipsOfDay, w.numFn(NumFn::Random, n(9)));
      day.SetNumber(num("total"), w.expr(num("total"), '+', shipsOfDay));
      day.If(shipsOfDay, ">", num("most"), [&](Script& t) {
        t.SetNumber(num("most"), shipsOfDay);
        t.SetString(str("busiest"), dayName);
      });
      day.SetString(str("week"),
                    cat({str("week"), dayName, text(" "), asText(shipsOfDay), text("  ")}));
    });
    textStyle(s, 10, kInk);
    s.cmd(Cmd::TextBold, {n(1)});
    print(s, "This week:");
    s.cmd(Cmd::TextBold, {n(0)});
    print(s, str("week"));
    print(s, cat({text("In all "), w.textMethod(plural, {num("total"), text("ship")}),
                  text("; the busiest night was "), str("busiest"), text(".")}));

    // The log file: one line per day and a signature, written and then read back.
    const Operand path = cat({w.textFn(StrFn0::TemporaryFolder), text("lantern-island-log.txt")});
    s.SetString(str("path"), path);
    s.cmd(Cmd::OpenOutputFile, {n(1), str("path")});
    s.For("d", n(1), n(7), [&](Script& day) {
      day.cmd(Cmd::WriteLine, {n(1), cat({dayName, text(" "), asText(shipsOfDay)})});
    });
    s.cmd(Cmd::WriteLine, {n(1), cat({text("Signed, "), str("name")})});
    s.cmd(Cmd::CloseOutputFile, {n(1)});
    print(s, cat({text("Wrote "), asText(w.numFn(NumFn::FileLength, str("path"))),
                  text(" bytes to "), str("path")}));
    s.cmd(Cmd::OpenInputFile, {n(1), str("path")});
    s.cmd(Cmd::DimStringArray, {raw(w.textArrayIndex("readback")), n(8)});
    s.For("line", n(1), n(8), [&](Script& read) {
      read.SetString(w.textElem("readback", num("line")), w.textFn(StrFn::ReadLine, n(1)));
    });
    s.cmd(Cmd::CloseInputFile, {n(1)});
    s.cmd(Cmd::DeleteFile, {str("path")});
    print(s, cat({text("Read back: \xe2\x80\x9c"), w.textElem("readback", n(1)),
                  text("\xe2\x80\x9d ... \xe2\x80\x9c"), w.textElem("readback", n(8)),
                  text("\xe2\x80\x9d")}));

    // Sorting the counts, and joining the array into one text.
    s.cmd(Cmd::SortArray, {w.numArrayRef("ships")});
    print(s, cat({text("Sorted: "),
                  w.textFn(StrFn::JoinArray, {w.numArrayRef("ships"), text(", ")})}));
  }

  // Card 7, the last card. The opening script sums up the visit with the player's name; Start
  // over performs menu action 0 (the game's New script), Quit menu action 3.
  void farewellCard() {
    Card& c = addCard("farewell.png", 0x0B1330);
    c.RTFText = cardText({
        heading("Farewell"),
        body({"Thank you for visiting Lantern Island."}),
        hint({"To see how this game is made, read games/sample/make_sample.cpp in the player's "
              "source: every card is one small function there."}),
    });
    c.PlaySound = "Bell";
    c.CompiledScripts[CardOpen] = w.script([&](Script& s) {
      textStyle(s, 11, kGreenInk);
      s.cmd(Cmd::PrintText);  // no text: an empty line
      // A second parameter makes PrintText leave out the line ending, so the IF below finishes
      // the sentence.
      s.cmd(Cmd::PrintText, {cat({text("Goodbye, "), str("name"), text("! You found "),
                                  asText(num("found")), text(" of the 4 places on the map ")}),
                             n(1)});
      s.If(
          num("riddle"), "=", n(1), [&](Script& t) { print(t, "and solved the keeper's riddle."); },
          [&](Script& e) { print(e, "\xe2\x80\x94 and the riddle is still waiting for you."); });
    });
    Button& again = c.addButton("Start over");
    again.DoTheMenu = true;
    again.Domenu = 0;  // menu action 0: the game's New script
    Button& quit = c.addButton("Quit");
    quit.DoTheMenu = true;
    quit.Domenu = 3;
  }

  // The game's own menu, "Island". Each item runs a script; the Hint item picks its text by the
  // current card with SELECT.
  void islandMenu() {
    w.addMenuItem("Hint", "H", [&](Script& s) {
      auto note = [&](const char* message, const char* explanation) {
        return [this, message, explanation](Script& c) {
          c.cmd(Cmd::Note, {text(message), text(explanation)});
        };
      };
      s.Select(
          w.numFn(NumFn0::CurrentCard),
          {{n(kWelcome), note("Press Begin the tour.",
                              "The buttons under the picture "
                              "lead from card to card.")},
           {n(kMap), note("Click the places on the map.",
                          "There are four of them. The cottage is the way on.")},
           {n(kCottage), note("Type into the text on the right.",
                              "Type your name and press Return. The riddle's answer is "
                              "something in your pocket.")},
           {n(kHarbour), note("Watch the harbour.",
                              "Press the arrow keys to steer the boat and Space for its "
                              "horn; click the gull.")},
           {n(kShed), note("Click the bars of the xylophone.", "Or press Play a tune and listen.")},
           {n(kLogbook),
            note("Press Count again.", "Every count is new, and so is the log file.")}},
          note("That is the end of the tour.", "Start over, or quit."));
    });
    w.addMenuItem("Ring the bell", "B",
                  [&](Script& s) { s.cmd(Cmd::PlaySoundCmd, {text("Bell")}); });
    w.addMenuItem("Go to the map", "M", [&](Script& s) { s.cmd(Cmd::GoCard, {n(kMap)}); });
    w.addMenuItem("Visitor's book", "L", [&](Script& s) {
      s.cmd(Cmd::ShowTextWindow,
            {text("Visitor's book"),
             cat({text("Name: "), str("name"), text("\nPlaces found on the map: "),
                  asText(num("found")), text(" of 4\nRiddle solved: "),
                  w.textFn(StrFn::NthField,
                           {text("no yes"), text(" "), w.expr(num("riddle"), '+', n(1))})})});
    });
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Drawing text needs a GUI application; no window is ever shown.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample FOLDER\n");
    return 2;
  }
  try {
    GameWriter writer;
    LanternIsland(writer).build();
    writer.writeTo(QString::fromLocal8Bit(argv[1]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sample: %s\n", e.what());
    return 1;
  }
  return 0;
}
