#pragma once
// What the movie player needs of Qt Multimedia. The backend is built as a module of its own
// (quillmark-movie, beside the player's program) that the player opens on the first movie:
// linked into the program, Qt Multimedia and the libraries it needs would be loaded at every
// start. Only Qt's widget and core types cross this line, so the module needs nothing of the
// player and the player nothing of Qt Multimedia.
#include <QSize>
#include <QString>
#include <functional>

class QMediaPlayer;
class QWidget;

namespace qm {

class MovieBackend {
 public:
  // What the backend tells its owner; each called on the GUI thread, inside the event loop.
  struct Events {
    std::function<void(qint64)> durationChanged;
    std::function<void(qint64)> positionChanged;
    std::function<void()> playingChanged;
    // The backend refused the movie (now or later); status() may still read loading.
    std::function<void()> failed;
    std::function<void()> statusChanged;
    std::function<void()> ended;
    // Queued: the video sink reports while it holds the lock that videoSize() takes.
    std::function<void()> videoSizeChanged;
  };
  enum class Status { None, Loading, Loaded, Invalid };

  virtual ~MovieBackend() = default;

  // The area the picture shows in, a child of the parent given to the backend.
  virtual QWidget* videoArea() const = 0;
  // Drops the movie held (its pipeline may still post, but nothing reaches the events any more)
  // and starts loading path in a fresh player.
  virtual void load(const QString& path) = 0;
  // Stops and forgets the movie without a fresh player.
  virtual void clear() = 0;
  virtual Status status() const = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  virtual void setPosition(qint64 ms) = 0;
  virtual bool playing() const = 0;
  virtual QSize videoSize() const = 0;
  // The backend's player of the movie held; none before the first load.
  virtual QMediaPlayer* mediaPlayer() const = 0;
};

// The module's one entry point, looked up by this name.
using MakeMovieBackend = MovieBackend* (*)(QWidget* parent, MovieBackend::Events events);
inline constexpr const char* kMakeMovieBackend = "qm_make_movie_backend";
// The module's file, in the folder of the player's program.
inline constexpr const char* kMovieModuleFile = "quillmark-movie.so";

}  // namespace qm
