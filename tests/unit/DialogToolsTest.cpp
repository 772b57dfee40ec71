// The dialogs: texts, buttons and log lines of every alert, error names, prompts and the
// number field, the About window's heights, the text window.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <functional>

#include "dialogs/GameAbout.h"
#include "dialogs/NumberField.h"
#include "dialogs/Prompter.h"
#include "dialogs/QtDialogs.h"
#include "dialogs/TextWindow.h"
#include "platform/DialogTools.h"
#include "platform/QuitRequest.h"
#include "platform/WindowSystemInput.h"
#include "support/Errors.h"
#include "support/StringWidth.h"
#include "tests/unit/KeyInputSupport.h"
#include "tests/unit/ShellTestSupport.h"
#include "window/GameWindow.h"
#include "window/RuntimeMenu.h"

namespace qm::test {
namespace {

// Builds the whole event a log capture should hold for one dialog, so tests compare every field at
// once: the kind, both texts and the caption that answered.
QJsonObject dialogEvent(const char* kind, const std::string& message,
                        const std::string& explanation, const char* answer) {
  return {{"ev", "dialog"},
          {"kind", kind},
          {"message", QString::fromStdString(message)},
          {"explanation", QString::fromStdString(explanation)},
          {"answer", answer}};
}

TEST(DialogTexts, AlertsShowTheirTextsButtonsAndKinds) {
  DialogsScope dialogs;
  LogCapture log;
  DialogTools::Note("Saved.", false);
  DialogTools::NoteVerbose("Saved.", "In slot 2.", true);
  DialogTools::Caution("Careful!", true);
  DialogTools::CautionVerbose("Careful!", "The bridge is out.", false);
  DialogTools::Fatal("Out of cheese.");
  DialogTools::FatalVerbose("Can't find quillmark.dat.", "Data may be missing.");
  DialogTools::MessageBox("Listen error!");
  const auto events = log.events();
  const std::vector<QJsonObject> expected = {
      dialogEvent("note", "Saved.", "", "OK"),
      dialogEvent("note", "Saved.", "In slot 2.", "OK"),
      dialogEvent("caution", "Careful!", "", "OK"),
      dialogEvent("caution", "Careful!", "The bridge is out.", "OK"),
      dialogEvent("fatal", "Out of cheese.", "", "OK"),
      dialogEvent("fatal", "Can't find quillmark.dat.", "Data may be missing.", "OK"),
      dialogEvent("message", "Listen error!", "", "OK"),
  };
  EXPECT_EQ(events, expected);
  const auto& a = dialogs->alerts;
  ASSERT_EQ(a.size(), 7u);
  // The fatal alerts show the caution icon just as cautions do; the seventh alert, from
  // MessageBox, is left out of the icon and caption checks.
  const AlertIcon icons[] = {AlertIcon::Note,    AlertIcon::Note,    AlertIcon::Caution,
                             AlertIcon::Caution, AlertIcon::Caution, AlertIcon::Caution};
  // Notes and cautions beep as their last argument says; both fatal alerts beep though they take
  // no such argument.
  const bool beeps[] = {false, true, true, false, true, true};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(a[i].icon, icons[i]) << i;
    EXPECT_EQ(a[i].beep, beeps[i]) << i;
    EXPECT_EQ(a[i].okCaption, "OK") << i;
    EXPECT_TRUE(a[i].cancelCaption.empty() && a[i].altCaption.empty()) << i;
  }
}

TEST(DialogTexts, QuickMessageDialogAnswersWithTheButtonPressed) {
  DialogsScope dialogs;
  LogCapture log;
  // Nothing queued: the default button.
  EXPECT_EQ(DialogTools::QuickMessageDialog(0, "Save?", "", "Save", "Cancel", "Don't", false),
            "Save");
  // The queued answer "don't" presses "Don't", because captions are matched without regard to
  // case.
  dialogs->queue({QueuedAnswer::Kind::Answer, "don't", 0});
  EXPECT_EQ(DialogTools::QuickMessageDialog(1, "Save?", "", "Save", "Cancel", "Don't", true),
            "Don't");
  dialogs->queue({QueuedAnswer::Kind::Cancel, {}, 0});
  EXPECT_EQ(DialogTools::QuickMessageDialog(2, "Save?", "x", "Save", "Cancel", "", false),
            "Cancel");
  // An answer that names no button presses the default one, with a warning.
  dialogs->queue({QueuedAnswer::Kind::Answer, "Maybe", 0});
  // With no cancel or alt caption given, "Maybe" matches nothing and the OK caption is returned.
  EXPECT_EQ(DialogTools::QuickMessageDialog(0, "Save?", "", "Save", "", "", false), "Save");
  EXPECT_EQ(dialogs.warnings.size(), 1u);

  // Alert 0 used icon 0 and was logged as a note; icons 1 and 2 both give a caution, in the alert
  // and in the log.
  EXPECT_EQ(dialogs->alerts[1].icon, AlertIcon::Caution);
  EXPECT_EQ(dialogs->alerts[2].icon, AlertIcon::Caution);  // icon 2 shows as caution
  const auto events = log.events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0]["kind"], "note");
  EXPECT_EQ(events[1], dialogEvent("caution", "Save?", "", "Don't"));
  EXPECT_EQ(events[2]["kind"], "caution");
}

TEST(DialogTexts, ErrorNamesFollowTheKind) {
  // std::bad_alloc is named as the game's own out-of-memory error; IOException, other standard
  // errors and values that are no exception at all, like 42, fall to UnknownException.
  const std::pair<std::exception_ptr, const char*> cases[] = {
      {std::make_exception_ptr(NilObjectException()), "NilObjectException"},
      {std::make_exception_ptr(IllegalCastException()), "IllegalCastException"},
      {std::make_exception_ptr(StackOverflowException()), "StackOverflowException"},
      {std::make_exception_ptr(OutOfBoundsException()), "OutOfBoundsException"},
      {std::make_exception_ptr(TypeMismatchException()), "TypeMismatchException"},
      {std::make_exception_ptr(OutOfMemoryException()), "OutOfMemoryException"},
      {std::make_exception_ptr(std::bad_alloc()), "OutOfMemoryException"},
      {std::make_exception_ptr(UnsupportedFormatException()), "UnsupportedFormatException"},
      {std::make_exception_ptr(KeyNotFoundException()), "KeyNotFoundException"},
      {std::make_exception_ptr(EndException()), "EndException"},
      {std::make_exception_ptr(IOException()), "UnknownException"},
      {std::make_exception_ptr(std::runtime_error("x")), "UnknownException"},
      {std::make_exception_ptr(42), "UnknownException"},
  };
  for (const auto& [error, name] : cases) EXPECT_EQ(DialogTools::ErrorToString(error), name);
}

TEST(DialogTexts, ExceptionDialogReportsAndPassesTheQuitRequestOn) {
  DialogsScope dialogs;
  LogCapture log;
  // The message names the error through ErrorToString and the place given as the second argument.
  DialogTools::ExceptionDialog(std::make_exception_ptr(NilObjectException()),
                               "GameWindow.DrawPicture");
  EXPECT_EQ(log.events(), std::vector<QJsonObject>{dialogEvent(
                              "exception",
                              "Sorry, an unexpected \"NilObjectException\" has occurred in "
                              "GameWindow.DrawPicture.",
                              "Please contact Quillmark support.", "OK")});
  // An EndException is thrown on instead of shown, so the log still holds only the first dialog.
  EXPECT_THROW(DialogTools::ExceptionDialog(std::make_exception_ptr(EndException()), "X"),
               EndException);
  EXPECT_EQ(log.events().size(), 1u);
}

TEST(DialogTexts, DialogsEndWithTheQuitRequestWhenOneArrivedMeanwhile) {
  DialogsScope dialogs;
  // The quit request outlives a single call, so it is cleared before and after to keep other tests
  // from seeing it.
  ResetQuitRequest();
  RequestQuit(0);
  EXPECT_THROW(DialogTools::Note("Bye", false), EndException);
  ResetQuitRequest();
}

TEST(DialogTexts, WithoutAnInstalledSeamNothingWaitsAndTheDefaultsAnswer) {
  // Programs that install no seam (tools, benchmarks) never wait for a person.
  ScopedDialogs none(nullptr);
  LogCapture log;
  // Dialogs() still gives an object here, one that reports no person to ask.
  EXPECT_FALSE(Dialogs().interactive());
  // The default is the OK caption even though a cancel caption is offered.
  EXPECT_EQ(DialogTools::QuickMessageDialog(1, "Save?", "", "Save", "Cancel", "", false), "Save");
  std::string result = "old";
  EXPECT_FALSE(DialogTools::Prompt("Name?", "Bob", 0, result, false, nullptr));
  // A text prompt that gets no answer empties result rather than keeping "old".
  EXPECT_EQ(result, "");
  const std::vector<std::string> colours = {"Red", "Green"};
  int64_t chosen = 2;
  EXPECT_FALSE(DialogTools::Prompt("Colour?", "Pick", colours, chosen, 1, nullptr));
  // A choice prompt left unanswered keeps chosen as it was, here 2, unlike the text prompt.
  EXPECT_EQ(chosen, 2);
  // All three are still logged.
  EXPECT_EQ(log.events().size(), 3u);
}

TEST(DialogPrompt, TextPromptAnswersCancelsAndLogs) {
  DialogsScope dialogs;
  LogCapture log;
  std::string result = "old";
  // Nothing queued: Cancel.
  EXPECT_FALSE(DialogTools::Prompt("Name?", "Bob", 0, result, false, nullptr));
  EXPECT_EQ(result, "");
  dialogs->queue({QueuedAnswer::Kind::Answer, "Alice Smith", 0});
  // Max length 5 cuts the 11 characters of "Alice Smith" to "Alice"; a max length of 0 cuts
  // nothing, as the next answer shows.
  EXPECT_TRUE(DialogTools::Prompt("Name?", "Bob", 5, result, false, nullptr));
  EXPECT_EQ(result, "Alice");  // cut at the maximum length
  dialogs->queue({QueuedAnswer::Kind::Answer, "12a.3.4", 0});
  // In number mode "12a.3.4" loses the letter and the second point, leaving "12.34".
  EXPECT_TRUE(DialogTools::Prompt("Age?", "", 0, result, true, nullptr));
  EXPECT_EQ(result, "12.34");
  dialogs->queue({QueuedAnswer::Kind::Cancel, {}, 0});
  // Cancelling empties result even though the default text was "3".
  EXPECT_FALSE(DialogTools::Prompt("Age?", "3", 0, result, true, nullptr));
  EXPECT_EQ(result, "");
  // Cancelled prompts log a null answer, and the kind is text or number by the number-mode flag.
  const std::vector<QJsonObject> expected = {
      {{"ev", "prompt"}, {"kind", "text"}, {"question", "Name?"}, {"answer", QJsonValue()}},
      {{"ev", "prompt"}, {"kind", "text"}, {"question", "Name?"}, {"answer", "Alice"}},
      {{"ev", "prompt"}, {"kind", "number"}, {"question", "Age?"}, {"answer", "12.34"}},
      {{"ev", "prompt"}, {"kind", "number"}, {"question", "Age?"}, {"answer", QJsonValue()}},
  };
  EXPECT_EQ(log.events(), expected);
}

TEST(DialogPrompt, ChoicePromptChoosesPreselectsAndKeepsTheIndexOnCancel) {
  DialogsScope dialogs;
  LogCapture log;
  const std::vector<std::string> colours = {"Red", "Green", "Blue"};
  int64_t chosen = 0;
  // Choose gives a row counted from 1: row 3 is Blue, and chosen becomes 3.
  dialogs->queue({QueuedAnswer::Kind::Choose, {}, 3});
  EXPECT_TRUE(DialogTools::Prompt("Colour?", "Pick", colours, chosen, 1, nullptr));
  EXPECT_EQ(chosen, 3);
  // A typed answer is matched against the choices without regard to case, so "green" is row 2.
  dialogs->queue({QueuedAnswer::Kind::Answer, "green", 0});
  EXPECT_TRUE(DialogTools::Prompt("Colour?", "Pick", colours, chosen, 1, nullptr));
  EXPECT_EQ(chosen, 2);
  dialogs->queue({QueuedAnswer::Kind::Cancel, {}, 0});
  // Cancel leaves chosen at 2, the last row chosen.
  EXPECT_FALSE(DialogTools::Prompt("Colour?", "Pick", colours, chosen, 1, nullptr));
  EXPECT_EQ(chosen, 2);
  dialogs->queue({QueuedAnswer::Kind::Choose, {}, 4});  // no such row: cancelled, with a warning
  EXPECT_FALSE(DialogTools::Prompt("Colour?", "Pick", colours, chosen, 1, nullptr));
  // Only the out-of-range row gave a warning; the three answers before it gave none.
  EXPECT_EQ(dialogs.warnings.size(), 1u);
  const auto events = log.events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(
      events[0],
      QJsonObject({{"ev", "prompt"}, {"kind", "choice"}, {"question", "Colour?"}, {"answer", 3}}));
  EXPECT_TRUE(events[2]["answer"].isNull());

  // The pre-selected row: default index - 1, not below the first row.
  for (const auto& [defaultIndex, row] :
       {std::pair{0, 0}, std::pair{1, 0}, std::pair{3, 2}, std::pair{-5, 0}}) {
    Prompter p;
    p.setUpChoice("Q", "T");
    for (const auto& c : colours) p.addChoice(QString::fromStdString(c));
    // Default 3 selects row index 2 (Blue); 1 and 0 both select index 0, since 0 - 1 is held at
    // the first row, and so does -5.
    p.selectDefault(defaultIndex);
    EXPECT_EQ(p.PopupMenu1->currentIndex(), row) << defaultIndex;
  }
}

TEST(DialogPrompt, PromptWindowLayout) {
  Prompter p;
  p.setUpText("How many?", "7", 0, true);
  EXPECT_EQ(p.windowTitle(), "Question");
  // The window is 424 by 142: the buttons end 20 from its right edge (324 + 80 = 404) and 20 from
  // its bottom (102 + 20 = 122).
  EXPECT_EQ(p.content()->size(), QSize(424, 142));
  EXPECT_EQ(p.Canvas1->geometry(), QRect(20, 20, 64, 64));
  EXPECT_EQ(p.Prompt->geometry(), QRect(104, 17, 300, 36));
  EXPECT_EQ(p.Prompt->text(), "How many?");
  EXPECT_EQ(p.PopupMenu1->geometry(), QRect(104, 62, 300, 22));
  // The text field and the popup menu share one place, and only the one the mode needs is shown.
  EXPECT_EQ(p.EditField1->geometry(), p.PopupMenu1->geometry());
  EXPECT_TRUE(p.PopupMenu1->isHidden());
  EXPECT_EQ(p.PushButton1->geometry(), QRect(324, 102, 80, 20));
  EXPECT_EQ(p.PushButton1->text(), "OK");
  EXPECT_TRUE(p.PushButton1->isDefault());
  // Cancel sits left of OK with a 12-pixel gap: 232 + 80 = 312, and OK starts at 324.
  EXPECT_EQ(p.PushButton2->geometry(), QRect(232, 102, 80, 20));
  EXPECT_EQ(p.PushButton2->text(), "Cancel");
  // The default text starts selected, so typing replaces it.
  EXPECT_EQ(p.EditField1->selectedText(), "7");
  EXPECT_TRUE(p.EditField1->NumberMode);

  // OK and Cancel set didit.
  p.PushButton1->click();
  EXPECT_TRUE(p.didit);
  p.PushButton2->click();
  EXPECT_FALSE(p.didit);

  Prompter choice;
  choice.setUpChoice("Which?", "Doors");
  // A choice prompt takes its title from the second argument instead of "Question".
  EXPECT_EQ(choice.windowTitle(), "Doors");
  EXPECT_TRUE(choice.EditField1->isHidden());
  EXPECT_FALSE(choice.PopupMenu1->isHidden());
}

// Types one key into the field as the keyboard would.
void typeKey(NumberField& f, int key, const QString& text) {
  // Only the press is sent, straight to the field, so no window-system shortcut handling takes
  // part.
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&f, &down);
}

TEST(DialogNumberField, KeysAreFilteredToANumber) {
  struct Case {
    const char* start;
    int cursor;
    int key;
    const char* text;
    const char* result;
  };
  // Each case starts from a text and a cursor, so the sign rule can be tried at the start and in
  // the middle.
  const Case cases[] = {
      {"12", 2, Qt::Key_3, "3", "123"},
      {"12", 2, Qt::Key_A, "a", "12"},  // letters refused
      {"12", 2, Qt::Key_Period, ".", "12."},
      {"1.2", 3, Qt::Key_Period, ".", "1.2"},  // one point only
      {"12", 0, Qt::Key_Minus, "-", "-12"},    // a sign at the start
      {"12", 1, Qt::Key_Minus, "-", "12"},     // and nowhere else
      {"12", 0, Qt::Key_Plus, "+", "+12"},
      {"12", 2, Qt::Key_Space, " ", "12 "},  // space is let through
      {"12", 2, Qt::Key_Backspace, "\b", "1"},
      {"12", 0, Qt::Key_Delete, "\x7f", "2"},
      {"12", 2, Qt::Key_Left, "", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " + " + c.text);
    NumberField f;
    f.setText(c.start);
    f.setCursorPosition(c.cursor);
    typeKey(f, c.key, c.text);
    EXPECT_EQ(f.text(), c.result);
  }
  // The flags narrow or lift the filter: no point when IntegersOnly is set, no sign when
  // PlusMinusAllowed is cleared, and no filtering at all without NumberMode.
  NumberField integers;
  integers.IntegersOnly = true;
  typeKey(integers, Qt::Key_Period, ".");
  EXPECT_EQ(integers.text(), "");
  NumberField noSign;
  noSign.PlusMinusAllowed = false;
  typeKey(noSign, Qt::Key_Minus, "-");
  EXPECT_EQ(noSign.text(), "");
  NumberField plain;
  plain.NumberMode = false;
  typeKey(plain, Qt::Key_A, "a");
  EXPECT_EQ(plain.text(), "a");
}

TEST(DialogNumberField, PastedTextIsFilteredCharacterByCharacter) {
  // Pasted text meets the same rules a character at a time, with the sign judged by where it would
  // land: in "a-b+1" the a is dropped, the minus then stands first and stays, b is dropped, the
  // plus is no longer first and is dropped, leaving "-1"; "1e3" loses the e, as no exponent is
  // taken.
  const std::pair<const char*, const char*> cases[] = {
      {"12a.3.4", "12.34"}, {"-5", "-5"}, {"5-5", "55"}, {"a-b+1", "-1"}, {"1e3", "13"},
  };
  for (const auto& [pasted, result] : cases) {
    NumberField f;
    f.insert(pasted);
    EXPECT_EQ(f.text(), result) << pasted;
  }
  // Through the clipboard, as Ctrl+V pastes.
  NumberField f;
  // The same filter applies to text coming from the clipboard through paste().
  QApplication::clipboard()->setText("12a.3.4");
  f.paste();
  EXPECT_EQ(f.text(), "12.34");
  NumberField plain;
  plain.NumberMode = false;
  // With NumberMode off an insert keeps every character.
  plain.insert("12a.3.4");
  EXPECT_EQ(plain.text(), "12a.3.4");
}

TEST(DialogAbout, HeightFollowsTheText) {
  GameAbout about;
  // The default layout has a text box 280 wide with 20 at each side of the 320-wide window.
  EXPECT_EQ(about.content()->size(), QSize(320, 228));
  EXPECT_EQ(about.StaticText1->geometry(), QRect(20, 14, 280, 120));
  EXPECT_EQ(about.PlainText1->geometry(), QRect(20, 160, 280, 16));
  EXPECT_EQ(about.PushButton1->geometry(), QRect(126, 188, 69, 20));
  EXPECT_EQ(about.PlainText1->text(), kProjectHomePage);
  EXPECT_TRUE(about.PlainText1->font().underline());
  EXPECT_EQ(about.PlainText1->palette().color(QPalette::WindowText), QColor(0x13, 0x1B, 0xA8));

  about.SetAboutText("");
  // The link row and OK button are placed from the bottom, 68 and 40 above it, so they move with
  // the height.
  EXPECT_EQ(about.content()->height(), 96);
  EXPECT_EQ(about.PlainText1->y(), 96 - 68);
  EXPECT_EQ(about.PushButton1->y(), 96 - 40);

  const std::string text =
      "A long tale of a castle, a dragon and a very patient knight who "
      "waited for the drawbridge to come down for many a year.";
  about.SetAboutText(text);
  const int height = GameAbout::TextHeight(QString::fromStdString(text));
  EXPECT_GT(height, GameAbout::TextHeight("One line"));
  EXPECT_EQ(about.StaticText1->height(), height);
  EXPECT_EQ(about.StaticText1->text().toStdString(), text);
  // The height is the text's measured height plus a fixed 108, with the button again 40 above the
  // bottom.
  EXPECT_EQ(about.content()->height(), height + 108);
  EXPECT_EQ(about.PushButton1->y(), height + 108 - 40);
}

TEST(DialogAbout, ShownWithoutAPersonItIsLoggedAndAnswered) {
  DialogsScope dialogs;
  LogCapture log;
  GameWriter w;
  // hidemenubar set in the game makes the About window hide its menu bar too.
  w.hidemenubar = true;
  w.addCard();
  StartedGame game;
  GameWindow* win = game.start(w);
  ASSERT_NE(win, nullptr);
  // With the test dialogs in place the window is not shown; the call is logged as an "about"
  // dialog answered OK.
  GameMethods::AboutWindow("Castle v1", win);
  GameAbout* about = GameMethods::AboutWindowInstance();
  ASSERT_NE(about, nullptr);
  EXPECT_FALSE(about->isVisible());
  EXPECT_TRUE(about->menu()->isHidden());  // the game hides the menu bar
  EXPECT_EQ(log.events("dialog").back(), dialogEvent("about", "Castle v1", "", "OK"));
  // The link opens the address (logged, not performed) and closes the window.
  about->LinkClicked();
  EXPECT_EQ(log.events("openurl").back(),
            QJsonObject({{"ev", "openurl"}, {"url", kProjectHomePage}}));
}

TEST(DialogWindows, TextWindowAndPromptMenuBar) {
  TextWindow t;
  t.show();
  QApplication::processEvents();
  EXPECT_EQ(t.content()->size(), QSize(400, 250));
  // The field keeps 20 at each side, 14 above and 20 below: 400 - 40 = 360 wide and 250 - 34 = 216
  // high; resizing to 500 by 300 gives 460 by 266 with the same margins.
  EXPECT_EQ(t.EditField1->geometry(), QRect(20, 14, 360, 216));
  EXPECT_TRUE(t.EditField1->isReadOnly());
  EXPECT_EQ(t.EditField1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  t.SetContentSize(500, 300);
  QApplication::processEvents();
  EXPECT_EQ(t.EditField1->geometry(), QRect(20, 14, 460, 266));
  t.SetText("line one\nline two");
  EXPECT_EQ(t.EditField1->toPlainText(), "line one\nline two");
  // The File menu's Close hides the window.
  t.menu()->FileClose->trigger();
  EXPECT_FALSE(t.isVisible());

  Prompter p;  // no game: the menu bar shows
  EXPECT_FALSE(p.menu()->isHidden());
}

// Acts on the modal dialog once it is up, as a person would.
void whenModal(std::function<void(QWidget*)> act) {
  // A zero timer fires at the next turn of the event loop, which the dialog's modal loop provides,
  // so act is queued before the blocking call; if no modal widget is up then, act is skipped.
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal) act(modal);
  });
}

// A started game named Castle, with one card.
struct CastleGame {
  // dialogs is declared first, so it is built before the game starts and torn down after it.
  DialogsScope dialogs;
  GameWriter w;
  StartedGame game;
  GameWindow* win = nullptr;
  CastleGame() {
    w.thegamename = "Castle";
    w.addCard();
    win = game.start(w);
  }
};

// A window of the player made active, as a person's click makes it (shortcuts act in the active
// window only).
bool activate(QWidget& window) {
  window.activateWindow();
  // Returns whether the window became active, so callers can stop before sending keys.
  return serveEventsUntil([&window] { return window.isActiveWindow(); });
}

// Ctrl and a letter, as the window system hands it to window (where shortcuts are looked up).
void ctrlKey(QWidget& window, int key) {
  // A press and a release are sent, as a real key stroke gives both.
  for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
    WindowSystemInput::Key(window.windowHandle(), type, key, Qt::ControlModifier, {});
}

TEST(DialogWindows, AboutAndTextWindowsShowNoMenuBarButKeepItsShortcuts) {
  CastleGame castle;
  // From here until real goes out of scope, dialogs come from QtDialogs.
  ScopedDialogs real(std::make_unique<QtDialogs>());
  GameWindow* win = castle.win;
  ASSERT_NE(win, nullptr);

  GameMethods::AboutWindow("Castle v1", win);
  GameAbout* about = GameMethods::AboutWindowInstance();
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->windowTitle(), "About Castle");
  EXPECT_TRUE(about->menu()->isHidden());
  EXPECT_EQ(about->content()->geometry().top(), 0);  // no room kept for a bar
  ASSERT_TRUE(activate(*about));
  // Ctrl+W closes the About window even though its menu bar is hidden.
  ctrlKey(*about, Qt::Key_W);
  EXPECT_FALSE(about->isVisible());

  win->ShowTextWindow("", "Notes");
  TextWindow& text = TextWindow::Shared(win);
  EXPECT_EQ(text.windowTitle(), "Castle");  // a window without a title names the game
  EXPECT_TRUE(text.menu()->isHidden());
  ASSERT_TRUE(activate(text));
  ctrlKey(text, Qt::Key_W);
  EXPECT_FALSE(text.isVisible());
  // Quit acts from there too: the game ends.
  win->ShowTextWindow("Notes", "Notes");
  ASSERT_TRUE(activate(text));
  // Ctrl+Q in the text window raises the quit request instead of only closing the window.
  ctrlKey(text, Qt::Key_Q);
  EXPECT_TRUE(QuitRequested());
}

TEST(DialogWindows, TextWindowFitsItsTextWithinTheScreenOverTheGameWindow) {
  CastleGame castle;
  GameWindow* win = castle.win;
  ASSERT_NE(win, nullptr);
  win->move(40, 60);
  TextWindow& text = TextWindow::Shared(win);
  const QRect screen = win->screen()->availableGeometry();

  // A short text keeps the window's first size.
  win->ShowTextWindow("Notes", "Line 1");
  EXPECT_EQ(text.content()->size(), QSize(TextWindow::kWidth, TextWindow::kHeight));
  // A long line and many lines widen and heighten it, as far as the screen allows.
  const std::string longLine(120, 'w');
  win->ShowTextWindow("Notes", longLine + "\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14");
  EXPECT_GT(text.width(), TextWindow::kWidth);
  EXPECT_GT(text.height(), TextWindow::kHeight);
  EXPECT_LE(text.width(), screen.width());
  QApplication::processEvents();
  // A vertical scroll maximum of 0 means nothing is left to scroll.
  EXPECT_EQ(text.EditField1->verticalScrollBar()->maximum(), 0) << "the whole text shows";
  std::string huge;
  // 500 lines of 240 characters are far more than any screen holds, so the size is capped by the
  // available geometry.
  for (int i = 0; i < 500; ++i) huge += longLine + longLine + "\n";
  win->ShowTextWindow("Notes", huge);
  EXPECT_TRUE(screen.contains(text.frameGeometry())) << "within the screen";

  // Centred over the game window, not the screen.
  win->ShowTextWindow("Notes", "Line 1");
  win->CenterTextWindow();
  // Up to 2 pixels of difference are allowed between the two centres.
  EXPECT_LE((text.frameGeometry().center() - win->frameGeometry().center()).manhattanLength(), 2);

  // A script's size stays.
  win->SetTextWindowSize(300, 200);
  win->ShowTextWindow("Notes", longLine);
  EXPECT_EQ(text.width(), 300);
  // Closed here so the shared window is not left open.
  text.close();
}

TEST(DialogReal, AlertsAreTitledWithTheGamesName) {
  CastleGame castle;
  ScopedDialogs real(std::make_unique<QtDialogs>());
  ASSERT_NE(castle.win, nullptr);
  QString title;
  whenModal([&](QWidget* modal) {
    title = modal->windowTitle();
    // Clicking the first button ends the modal alert so that Caution returns.
    qobject_cast<QMessageBox*>(modal)->buttons().first()->click();
  });
  DialogTools::Caution("The tide is coming in.", false);
  EXPECT_EQ(title, "Castle");
}

TEST(DialogReal, AlertReturnsTheCaptionOfTheButtonPressed) {
  QtDialogs real;
  AlertRequest request;
  request.message = "Save the game?";
  // The explanation holds markup so the test can see whether it is rendered or escaped.
  request.explanation = "<b>not markup</b>";
  request.okCaption = "Save";
  request.cancelCaption = "Cancel";
  request.altCaption = "Don't Save";
  // One alert per caption, each answered by its own queued click.
  for (const char* press : {"Save", "Cancel", "Don't Save"}) {
    std::string shown;
    whenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      shown = box->informativeText().toStdString();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == press) b->click();
    });
    // alert returns the pressed button's caption itself, not an index.
    EXPECT_EQ(real.alert(request), press);
    EXPECT_EQ(shown, "&lt;b&gt;not markup&lt;/b&gt;");  // shown as text
  }
}

TEST(DialogReal, PromptRunsModallyUntilOKOrCancel) {
  QtDialogs real;
  ScopedDialogs scope(std::make_unique<QtDialogs>());
  std::string result;
  whenModal([](QWidget* w) {
    auto* p = qobject_cast<Prompter*>(w);
    ASSERT_NE(p, nullptr);
    // "4x2" is filtered as it is typed into the number field, leaving "42".
    p->EditField1->insert("4x2");
    p->PushButton1->click();
  });
  EXPECT_TRUE(DialogTools::Prompt("How many?", "", 0, result, true, nullptr));
  EXPECT_EQ(result, "42");
  whenModal([](QWidget* w) { qobject_cast<Prompter*>(w)->PushButton2->click(); });
  // Cancel returns false and empties result even though the default was "7".
  EXPECT_FALSE(DialogTools::Prompt("How many?", "7", 0, result, true, nullptr));
  EXPECT_EQ(result, "");
}

TEST(DialogTexts, StringWidthGrowsWithTextAndSize) {
  const double one = GameMethods::StringWidth("W", "Helvetica", 12);
  EXPECT_GT(one, 0);
  // Three Ws measure more than twice one W, without requiring an exact multiple.
  EXPECT_GT(GameMethods::StringWidth("WWW", "Helvetica", 12), 2 * one);
  EXPECT_GT(GameMethods::StringWidth("W", "Helvetica", 24), one);
  // An empty string measures exactly 0.
  EXPECT_EQ(GameMethods::StringWidth("", "Helvetica", 12), 0);
}

}  // namespace
}  // namespace qm::test
