#pragma once
// The player's one main window: the card area, the text area, eight push buttons, the movie, the
// two timers and the menu bar. It composes the window's parts (the timers, the input state, the
// sockets' event side, the button bar, the card view, the click areas, the text field and the
// menus own their state; the rest it implements itself), connects its child widgets' signals to
// the handlers, and hands the parts to the interpreter as one ScriptHost. One instance per
// process; the windows it makes (About, text window, its menu bar, prompts) are handed it.
//
// The window is split by concern: GameWindow.cpp builds it (layout and controls), WindowSizes
// holds the size-code tables, WindowLifecycle.cpp the open and close handlers, RunGame and
// CloseUpGame, WindowScriptHost.cpp, WindowCommandHost.cpp and WindowFunctionHost.cpp the parts'
// window side, CardChange.cpp the card change, CardPaint.cpp the painting of the card area,
// ScriptTimers.cpp the two timers, InputEvents.cpp the input handlers and their connections.
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "interpreter/ScriptHost.h"
#include "net/SocketListener.h"
#include "sprites/DrawCommands.h"
#include "sprites/LiveSprites.h"
#include "sprites/SpriteCommands.h"
#include "window/EventPairs.h"
#include "window/CardClickAreas.h"
#include "window/CardView.h"
#include "window/InputTracker.h"
#include "window/SocketEventState.h"
#include "window/WindowButtons.h"
#include "window/WindowMenus.h"
#include "window/WindowTextField.h"
#include "window/WindowTimers.h"

class QCloseEvent;
class QColor;
class QKeyEvent;
class QMoveEvent;
class QPainter;
class QTimer;

namespace qm {

class Confinement;

class GameButton;
class GameCanvas;
class GameNetwork;
class GameSounds;
class Interpreter;
class MoviePlayer;
class SpeechQueue;
class RuntimeMenu;
class SelectAllArea;

// The window implements some of the part interfaces the interpreter sees
// (interpreter/HostParts.h); the timers, the input state, the sockets' event side, the button bar,
// the card view and the text field are parts of their own. It hands them all over as one
// ScriptHost.
class GameWindow : public QMainWindow,
                   public WindowFrame,
                   public Desktop,
                   public GameFiles,
                   public Subsystems,
                   public RunControl,
                   public SocketListener {
  Q_OBJECT
 public:
  // Content size before the size code is applied.
  static constexpr int kBaseWidth = 550;
  static constexpr int kBaseHeight = 361;

  // Builds the window hidden over the game being loaded; the window takes the game over (the
  // data lives as long as the window) once the load has finished (AdoptGame).
  explicit GameWindow(GameData& game);
  ~GameWindow() override;
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // ---- Controls ----
  qm::GameButton* GameButton(int index) const { return buttons_->Button(index); }
  SelectAllArea* GameField() const { return text_->Field(); }
  QTimer* MasterTimer() const { return timers_.MasterTimer(); }
  QTimer* ScriptTimer() const { return timers_.ScriptTimer(); }
  MoviePlayer* TheMovie() const { return movie_; }
  GameCanvas* Content() const { return canvas_; }
  RuntimeMenu* Menu() const { return menus_->Bar(); }

  // ---- Parts ----
  WindowTimers& Timers() { return timers_; }
  InputTracker& Input() { return input_; }
  WindowButtons& Buttons() { return *buttons_; }
  CardView& View() { return view_; }
  CardClickAreas& Areas() { return areas_; }
  WindowTextField& TextField() { return *text_; }
  WindowMenus& Menus() { return *menus_; }

  // ---- The game ----
  GameData& game() const { return *game_; }
  GameGlobals& globals() const { return game_->globals; }
  std::vector<std::unique_ptr<QMCard>>& Cards() const { return game_->Cards; }
  std::vector<std::unique_ptr<QMSound>>& Sounds() const { return game_->Sounds; }
  std::vector<std::unique_ptr<QMSprite>>& Sprites() const { return game_->Sprites; }
  // Takes the loaded game over and builds the interpreter over its finished tables. Without a
  // confinement given before, the game is not confined (tests).
  void AdoptGame(std::unique_ptr<GameData> game);
  // What the game may reach: its files and the network (platform/Confinement.h).
  void SetConfinement(std::shared_ptr<Confinement> confinement);
  Confinement& confinement() const { return *confinement_; }
  bool hasInterpreter() const { return interpreter_ != nullptr; }
  Interpreter& interpreter() const { return *interpreter_; }
  // The game's running flag (Tools.Running), kept by the interpreter.
  bool Running() const;
  void SetRunning(bool running);

  // ---- Size codes and layout ----
  int64_t GetWidthOffset() const;
  int64_t GetHeightOffset() const;
  // The content area's size (the window without its menu bar).
  QSize ContentSize() const;
  void SetContentSize(int width, int height);
  // The window's position: its content area (menu bar included) on the screen.
  QPoint Position() const;
  void MoveTo(int64_t left, int64_t top);

  // ---- Start-up and shutdown ----
  void Event_Open();
  void RunGame();
  void CloseUpGame(bool flag = true);
  // The Quit item: the close scripts when the game runs, then the application quits.
  void FileQuit_Action();
  // The close handler (also reached through close()).
  void Event_Close();

  // ---- Cards ----
  // Cards(card): the current card's record (ScriptHost's CurrentCard gives its number).
  QMCard& CurrentCardRecord() const;
  // The current card's record, or nullptr when no card is shown.
  QMCard* ShownCard() const;
  // The current card's push buttons (0 when no card is shown; at most the window's eight).
  int64_t CurrentCardButtonCount() const;
  // The card shown (0 before the first) and the card change: closing the old card, laying out
  // the new one, opening it.
  int64_t CurrentCard() const { return view_.card; }
  void ChangeCard(int64_t n);
  // Places the button controls for a card with n buttons; never shows one.
  void FixButtons(int64_t n);
  // The window's background colour: what the card area shows where nothing is drawn.
  QColor BackgroundColor() const;
  void SetBackgroundColor(const QColor& color);

  // ---- Buttons ----
  // The press of button control index (0..7): the record's sound, script, menu action and
  // jump, in that order.
  void GameButton_Action(int index);

  // ---- Input and menus ----
  // The card area's mouse events in content coordinates; mouse down answers whether it handled
  // the press (only a handled press is followed by drags and the release).
  bool Event_MouseDown(int64_t x, int64_t y);
  void Event_MouseUp(int64_t x, int64_t y);
  void Event_MouseDrag(int64_t x, int64_t y);
  void Event_MouseMove(int64_t x, int64_t y);
  void Event_MouseEnter();
  void Event_MouseExit();
  // Keys as one-character texts (KeyText); key down answers whether it handled the key.
  bool Event_KeyDown(const std::string& key);
  void Event_KeyUp(const std::string& key);
  void Event_Moved();
  // The pair rule (window/EventPairs.h): the card's script for the event, then, while the game
  // runs, the game's, each under its location text. Answers whether the game's script was
  // reached (false when no card is shown for an input event, or the card's script stopped the
  // game).
  bool RunEventPair(PairedEvent event);
  // Click areas: a press at window point (x, y) matched against the current card's areas
  // (window/CardClickAreas.h).
  CardClickAreas::PressOutcome MatchClickArea(int64_t x, int64_t y);
  // What to subtract from window coordinates for card coordinates: 5 for size codes 0 to 3.
  int64_t CardCoordinateOffset() const;
  // The action sequence of a click area: ClickNum, sound, script, menu action, jump.
  void HandleCA(QMClickArea& a);
  // The text field's key down: in input mode the field's (window/WindowTextField.h), else a
  // game key.
  bool GameField_KeyDown(const std::string& key);
  // The key of a key event as scripts see it: the typed character, or the control character of
  // a special key (Return 13, Enter 3, Backspace 8, arrows 28 to 31, ...); empty for keys that
  // type nothing (modifiers alone).
  static std::string KeyText(const QKeyEvent& event);
  // Qt entry points of the window's own key and move events.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  // Tab and Shift+Tab are game keys: the focus never moves between the window's controls.
  bool focusNextPrevChild(bool next) override;

  // ---- Sounds ----
  // The sound of a card, button or click area: played (waiting when wait is set), then looped
  // when looping is set and wait is not; nothing for an empty name.
  void PlayRecordSound(const std::string& name, bool wait, bool looping);

  // ---- Painting the card area ----
  // The canvas's paint event: Event_Paint on the canvas, through the paint frame when paint
  // scripts will run.
  void PaintCanvas(QWidget& canvas);
  void Event_Paint(QPainter& g);
  void DrawBoxes(QPainter& g);
  void DrawPicture(QPainter& g);

  // ---- Timers ----
  void ScriptTimer_Action();
  void MasterTimer_Action();
  static int64_t TicksToMilliseconds(double ticks) {
    return WindowTimers::TicksToMilliseconds(ticks);
  }

  // ---- The parts as the interpreter sees them ----
  void ShowError(const std::string& location, int64_t line, const std::string& message) override;
  int64_t WindowLeft() const override;
  int64_t WindowTop() const override;
  void SetWindowLeft(int64_t left) override;
  void SetWindowTop(int64_t top) override;
  std::string WindowTitle() const override;
  void SetWindowTitle(const std::string& title) override;
  bool SpriteExists(int64_t n) const override;
  int64_t SpritePosition(int64_t n, bool vertical) const override;
  void SetSpritePosition(int64_t n, bool vertical, int64_t value) override;
  void ServeEvents() override;
  void LogLine(std::string_view line) override;
  void ShowAbout() override;
  void ShowAlert(bool caution, const std::string& message,
                 const std::string& explanation) override;
  void QuitGame() override;
  void LaunchFile(const QString& path) override;
  void OpenURL(const std::string& url) override;
  void ShowTextWindow(const std::string& title, const std::string& text) override;
  void SetTextWindowSize(int64_t width, int64_t height) override;
  void CenterTextWindow() override;
  void Beep() override;
  std::string ChooseFileToOpen(const std::string& filter) override;
  std::string ChooseFileToSave(const std::string& defaultName) override;
  int64_t WindowWidth() const override;
  int64_t WindowHeight() const override;
  bool LastPromptCancelled() const override { return PromptCancelled != 0; }
  void SetPromptCancelled(bool cancelled) override { PromptCancelled = cancelled ? 1 : 0; }
  bool PromptText(const std::string& question, int64_t maxLength, std::string& answer) override;
  bool PromptChoice(const std::string& question, const std::vector<std::string>& choices,
                    int64_t& chosen, int64_t defaultIndex) override;
  QString ResourcesFolder() const override;
  QString SpecialGetFolderItem(const std::string& path, bool forWriting = false) const override;
  bool MayUseFile(const QString& location) override;
  std::string GameFolderText(GameFolderKind kind) const override;
  SpriteCommandTarget* SpriteTarget() override { return spriteTarget_.get(); }
  DrawCommandTarget* DrawTarget() override { return &drawTarget_; }
  GameSounds* SoundPlayer() override { return sounds_.get(); }
  qm::SpeechQueue* Speech() override { return speech_.get(); }
  MovieCommandTarget* MovieTarget() override;
  GameNetwork* Network() override { return network_.get(); }

  // ---- SocketListener ----
  void SocketEventOccurred(const SocketEvent& event) override;
  void SocketMessageBox(const std::string& message, bool beep) override;

  // ---- Run-time state (declaration order of the window's properties) ----
  // The live sprite slots (GameSprites) and HighestSprite.
  LiveSprites liveSprites;
  QString RootFolder;
  bool mayDoMoved = false;
  int64_t PromptCancelled = 0;
  // The script files (FILEOUT, FILEIN) belong to the interpreter: interpreter().files().

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Layout();
  void buildControls();
  // Parts that other concerns fill in: the movie player, the sounds, the sockets.
  void StopMovie();
  void StopAllSounds();
  void CloseNetwork();
  // Sounds, speech, movie, sockets and the sprite and draw targets, made with the window.
  void buildSubsystems();
  void connectTimers();
  // The child widgets' reports (mouse, the text area, the buttons) to the handlers.
  void connectInput();
  void connectButton(qm::GameButton& button);
  // Runs a script slot under a location; nothing for slot 0 or a slot beyond the table.
  void runScript(uint32_t script, const std::string& location);

  GameData* game_;
  std::unique_ptr<GameData> ownedGame_;
  WindowTimers timers_{*this};
  InputTracker input_;
  CardView view_;
  CardClickAreas areas_;
  SocketEventState sockets_;
  ScriptHost host_;  // the parts, for the interpreter
  std::unique_ptr<Interpreter> interpreter_;
  std::unique_ptr<WindowMenus> menus_;
  GameCanvas* canvas_ = nullptr;
  std::unique_ptr<WindowButtons> buttons_;  // made over the canvas
  std::unique_ptr<WindowTextField> text_;  // made over the canvas
  MoviePlayer* movie_ = nullptr;
  std::unique_ptr<GameSounds> sounds_;
  std::unique_ptr<qm::SpeechQueue> speech_;
  std::unique_ptr<GameNetwork> network_;
  std::shared_ptr<Confinement> confinement_;
  std::unique_ptr<SpriteCommandTarget> spriteTarget_;  // made over the adopted game
  DrawCommandTarget drawTarget_;
  bool closingUp_ = false;
};

}  // namespace qm
