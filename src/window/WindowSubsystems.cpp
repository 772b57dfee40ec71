// The game window's sounds, speech, movie, sockets and the targets of the sprite and draw
// commands: made with the window, stopped and closed when the game ends.
#include <QApplication>

#include "interpreter/Interpreter.h"
#include "media/GameSounds.h"
#include "media/MediaLog.h"
#include "media/SpeechQueue.h"
#include "net/GameNetwork.h"
#include "platform/AutomationLog.h"
#include "platform/DialogSeam.h"
#include "platform/DialogTools.h"
#include "sprites/SpriteRendering.h"
#include "window/GameCanvas.h"
#include "window/GameWindow.h"
#include "window/MoviePlayer.h"

namespace qm {

namespace {

// {"ev":"socket","kind":...,"socket":n} with the identifier and data of a receipt or the code of
// an error, written before any script runs for the event.
void LogSocketEvent(const SocketEvent& event) {
  AutomationLog& log = Log();
  if (!log.enabled()) return;
  switch (event.kind) {
    case SocketEventKind::Connected:
      log.event("socket", {{"kind", "connected"}, {"socket", event.socketID}});
      break;
    case SocketEventKind::Received:
      log.event("socket", {{"kind", "received"},
                           {"socket", event.socketID},
                           {"id", event.id},
                           {"data", event.data}});
      break;
    case SocketEventKind::Error:
      log.event("socket", {{"kind", "error"}, {"socket", event.socketID}, {"error", event.error}});
      break;
  }
}

}  // namespace

void GameWindow::buildSubsystems() {
  // The movie player's place; the movie commands size, place and show it.
  movie_ = new MoviePlayer(canvas_);
  movie_->setObjectName("TheMovie");
  movie_->setGeometry(271, 324, 0, 0);
  movie_->hide();

  sounds_ = std::make_unique<GameSounds>();
  sounds_->SetLogSink(AutomationLogSink());
  // A sound that cannot be found is a script error of the script that asked for it.
  sounds_->SetScriptErrorReport([this](const std::string& message) {
    if (!interpreter_) return;
    interpreter_->ShowError(interpreter_->ScriptLocation(), 0, message);
  });
  speech_ = std::make_unique<qm::SpeechQueue>();
  speech_->SetLogSink(AutomationLogSink());
  network_ = std::make_unique<GameNetwork>(*this);

  drawTarget_.repaint = [this] { canvas_->update(); };
  // Bounded by the card area, as in the card's own painting; without a context it fails only
  // when a sprite is to be drawn.
  drawTarget_.drawSprites = [this](QPainter* g) {
    RenderSprites(g, liveSprites, view_.BlankPicture.size());
  };
}

void GameWindow::PlayRecordSound(const std::string& name, bool wait, bool looping) {
  sounds_->StartRecordSound(name, wait, looping);
}

QString GameWindow::ResourcesFolder() const {
  return game_->dataFolder;
}

void GameWindow::SocketEventOccurred(const SocketEvent& event) {
  LogSocketEvent(event);
  sockets_.Apply(event);
  if (!Running()) return;
  switch (event.kind) {
    case SocketEventKind::Connected: RunEventPair(PairedEvent::SocketConnected); return;
    case SocketEventKind::Received: RunEventPair(PairedEvent::SocketReceived); return;
    case SocketEventKind::Error: RunEventPair(PairedEvent::SocketError); return;
  }
}

void GameWindow::SocketMessageBox(const std::string& message, bool beep) {
  // The system beep, then a plain message box (not an alert).
  if (beep) Beep();
  DialogTools::MessageBox(message);
}

MovieCommandTarget* GameWindow::MovieTarget() {
  return movie_;
}

void GameWindow::StopMovie() {
  if (movie_) movie_->Stop();
}

void GameWindow::StopAllSounds() {
  sounds_->StopSound(nullptr);
  speech_->StopAll();
}

void GameWindow::CloseNetwork() {
  network_->CloseAll();
}

}  // namespace qm
