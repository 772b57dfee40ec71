#pragma once
// The game window's movie player control (TheMovie): one movie at a time, shown in a video
// area with an optional controller bar of 16 pixels below it. Qt Multimedia plays it (GStreamer
// backend), from a module of its own (window/MovieBackend.h). A file that the backend refuses
// leaves the player without a movie, whether the refusal comes while loading or later. The
// backend and the video area are made on the first load, so a game without a movie never loads
// Qt Multimedia; without the module or a Qt Multimedia backend every movie is one that cannot
// play. The movie commands reach it as their MovieCommandTarget.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "media/MovieCommands.h"
#include "window/MovieBackend.h"

class QEventLoop;
class QMediaPlayer;
class QSlider;
class QToolButton;

namespace qm {

class MoviePlayer : public QWidget, public MovieCommandTarget {
  Q_OBJECT
 public:
  // Invisible, 0 x 0, resizing itself to the movie, controller shown, not looping.
  explicit MoviePlayer(QWidget* parent = nullptr);
  ~MoviePlayer() override;

  // Opens the file as the player's movie, replacing the one it holds. Waits until the backend
  // has accepted or refused it (serving events meanwhile, no user input, a few seconds at
  // most), so the next command finds the result. False, and no movie, when it is not a movie
  // or Qt Multimedia has no backend to play it with.
  // A load or ClearMovie made by a script that ran during the wait ends the wait and replaces
  // this load: then false, and the player holds what that script left.
  // name is the movie's name as the script gave it (for the log); the path when empty.
  bool OpenMovie(const QString& path, const std::string& name) override;
  bool HasMovie() const override { return hasMovie_; }
  // The file of the movie held and its name; empty without one.
  QString MovieFile() const { return hasMovie_ ? file_ : QString(); }
  std::string MovieName() const override { return hasMovie_ ? name_ : std::string(); }

  void Play() override;
  void Stop() override;
  // Stops and removes the movie; ends a load's wait.
  void ClearMovie() override;
  bool IsPlaying() const;

  // Resizes itself to the movie's picture (plus the controller bar when shown).
  bool AutoResize() const { return autoResize_; }
  void SetAutoResize(bool on) override;
  // The script's controller setting, passed through: 0 hides the bar, any other value shows it.
  int64_t Controller() const { return controller_; }
  void SetController(int64_t setting) override;
  // Starts again from the beginning at the end.
  bool Looping() const override { return looping_; }
  void SetLooping(bool on) override { looping_ = on; }

  // The area, as the widget's geometry in its parent.
  int Left() const override { return x(); }
  int Top() const override { return y(); }
  void MoveTo(int left, int top) override { move(left, top); }
  int Width() const override { return width(); }
  int Height() const override { return height(); }
  void Resize(int w, int h) override { resize(w, h); }
  void Show() override { show(); }
  void Hide() override { hide(); }

  // The backend's player of the movie held (a new one for every load); none before the first
  // load.
  QMediaPlayer* mediaPlayer() const;

  // Where the movie module is looked for; empty (the default) is the folder of the program.
  // For programs that do not live beside the module (the tests).
  static void SetModuleFolder(const QString& folder);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool makeBackend();
  void layoutParts();
  void fitToMovie();
  void onError();
  void onEndOfMedia();

  std::unique_ptr<MovieBackend> backend_;
  QWidget* bar_;
  QToolButton* playButton_;
  QSlider* position_;
  QString file_;
  std::string name_;
  bool hasMovie_ = false;
  bool autoResize_ = true;
  bool looping_ = false;
  int64_t controller_ = 1;
  uint64_t loads_ = 0;             // counts loads and clears
  QPointer<QEventLoop> loadWait_;  // the innermost load waiting for the backend
};

}  // namespace qm
