#include "window/GameWindow.h"

#include <QDir>
#include <QLayout>
#include <QPalette>
#include <QTimer>
#include <algorithm>

#include "interpreter/Interpreter.h"
#include "media/GameSounds.h"
#include "media/SpeechQueue.h"
#include "net/GameNetwork.h"
#include "platform/AutomationLog.h"
#include "platform/Confinement.h"
#include "dialogs/GameAbout.h"
#include "window/GameButton.h"
#include "window/GameCanvas.h"
#include "window/MoviePlayer.h"
#include "window/RuntimeMenu.h"
#include "window/SelectAllArea.h"
#include "window/WindowSizes.h"

namespace qm {

GameWindow::GameWindow(GameData& game) : game_(&game), host_(ScriptHost::Of(*this)) {
  host_.bind(timers_);
  host_.bind(input_);
  host_.bind(sockets_);
  host_.bind(view_);
  view_.SetCardChange([this](int64_t n) { ChangeCard(n); });
  areas_.SetFireAction([this](QMClickArea& a) { HandleCA(a); });
  areas_.SetRepaint([this] { canvas_->update(); });
  Layout();
  buildControls();
}

GameWindow::~GameWindow() {
  // Sockets first: their events must not reach a window being taken apart.
  network_.reset();
  // Nor the reports of the child widgets, which the toolkit takes apart after the members here.
  canvas_->disconnect(this);
  GameField()->disconnect(this);
  for (qm::GameButton* b : buttons_->All()) b->disconnect(this);
}

void GameWindow::Layout() {
  setWindowTitle(QString());
  // A document window: title bar, close and minimise buttons; no resizing, no maximising.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  menus_ = std::make_unique<WindowMenus>(*this, *this);
  menus_->SetActions({[this]() -> GameGlobals& { return globals(); },
                      [this](uint32_t script, const std::string& location) {
                        runScript(script, location);
                      },
                      [this] { CloseUpGame(true); },
                      [this] { GameMethods::AboutWindow(globals().AboutTXT, this); }});
  setMenuBar(menus_->Bar());
  canvas_ = new GameCanvas(this);
  setCentralWidget(canvas_);
  input_.SetContentArea(canvas_);
  // The window's size follows its content and menu bar; it cannot be resized.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  SetContentSize(kBaseWidth, kBaseHeight);
}

void GameWindow::buildControls() {
  buttons_ = std::make_unique<WindowButtons>(*canvas_);
  host_.bind(*buttons_);
  for (qm::GameButton* b : buttons_->All()) connectButton(*b);
  buttons_->SetCardButtonCount([this] { return CurrentCardButtonCount(); });
  buttons_->SetPressAction([this](int k) { GameButton_Action(k); });
  text_ = std::make_unique<WindowTextField>(*canvas_);
  host_.bind(*text_);
  text_->SetInputAction([this] { RunEventPair(PairedEvent::Input); });

  buildSubsystems();

  connectTimers();
  canvas_->setPaintHandler([this](QWidget& canvas) { PaintCanvas(canvas); });
  connectInput();
}

void GameWindow::AdoptGame(std::unique_ptr<GameData> game) {
  game_ = game.get();
  ownedGame_ = std::move(game);
  // The interpreter prepares its view of the tables once: only now are they complete.
  interpreter_ = std::make_unique<Interpreter>(game_->globals, host_);
  sounds_->SetSounds(&game_->Sounds);
  spriteTarget_ = std::make_unique<SpriteCommandTarget>(
      SpriteCommandTarget{liveSprites, game_->Sprites, [this] { canvas_->update(); }});
  drawTarget_.resourcesFolder = game_->dataFolder;
  if (!confinement_)
    SetConfinement(std::make_shared<Confinement>(Confinement::Unconfined(game_->dataFolder)));
  // "~" names an item of the default folder, whose parent is that folder: the game's own.
  RootFolder = confinement_->GameFolder();
}

void GameWindow::SetConfinement(std::shared_ptr<Confinement> confinement) {
  confinement_ = std::move(confinement);
  confinement_->SetRefusalSink(
      [](const char* what, const std::string& target) { Log().refused(what, target); });
  drawTarget_.pathRule = [this](const std::string& name) { return SpecialGetFolderItem(name); };
  drawTarget_.mayUse = [this](const QString& path) { return MayUseFile(path); };
  network_->SetPolicy([this](const std::string& host) { return confinement_->MayConnect(host); },
                      [this] { return confinement_->MayListen(); });
}

QString GameWindow::SpecialGetFolderItem(const std::string& path, bool forWriting) const {
  return confinement_ ? confinement_->Resolve(path, forWriting)
                      : GameFiles::SpecialGetFolderItem(path, forWriting);
}

std::string GameWindow::GameFolderText(GameFolderKind kind) const {
  if (!confinement_ || !confinement_->Confined()) return GameFiles::GameFolderText(kind);
  // A confined game keeps its preferences and temporary files in its data folder: the shared
  // folders would let games overwrite each other's files (and the user's).
  QString folder = confinement_->DataFolder();
  if (kind == GameFolderKind::Temporary) folder += "/Temporary";
  QDir().mkpath(folder);
  return (folder + "/").toStdString();
}

bool GameWindow::MayUseFile(const QString& location) {
  return !confinement_ || confinement_->MayUseFile(location);
}

bool GameWindow::Running() const {
  return interpreter_ && interpreter_->Running;
}

void GameWindow::SetRunning(bool running) {
  if (interpreter_) interpreter_->Running = running;
}

int64_t GameWindow::GetWidthOffset() const {
  return GameMethods::GetWidthOffset(globals().WindowSize);
}

int64_t GameWindow::GetHeightOffset() const {
  return GameMethods::GetHeightOffset(globals().WindowSize);
}

QSize GameWindow::ContentSize() const {
  return canvas_->size();
}

void GameWindow::SetContentSize(int width, int height) {
  canvas_->setFixedSize(width, height);
  layout()->activate();
}

QPoint GameWindow::Position() const {
  return geometry().topLeft();
}

void GameWindow::MoveTo(int64_t left, int64_t top) {
  // Far beyond any screen, but small enough that Qt's rectangle arithmetic cannot overflow.
  static constexpr int64_t kMaxPosition = 16777215;
  const auto held = [](int64_t v) { return int(std::clamp(v, -kMaxPosition, kMaxPosition)); };
  // The geometry of a window leaves its frame out: the position is the content's.
  setGeometry(QRect(QPoint(held(left), held(top)), geometry().size()));
}

QMCard* GameWindow::ShownCard() const {
  const auto& cards = Cards();
  const int64_t card = CurrentCard();
  return card >= 1 && card < int64_t(cards.size()) ? cards[size_t(card)].get() : nullptr;
}

QMCard& GameWindow::CurrentCardRecord() const {
  QMCard* shown = ShownCard();
  if (!shown) throw NilObjectException("no current card");
  return *shown;
}

}  // namespace qm
