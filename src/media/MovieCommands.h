#pragma once
// The movie commands (codes 70 to 74) on the game window's movie player. The interpreter's
// handler hands them over with a context that evaluates the command's parameters on demand, so
// the evaluation order, the running checks and the messages are all decided here.
//
// Wiring (commands::movieCommand): a context over the command's list whose Number(k)
// is NewMath(At(list, k)), Text(k) NewProcessString(At(list, k)), Count() the list's size,
// Running()/ClearRunning() the interpreter's Running flag, Report(message)
// ShowError(location, 0, message), ResourcesFolder() the game's resources folder and
// SpecialGetFolderItem(path) the path rule (empty when it gives none); then
// ExecuteMovieCommand(code, context, the host's movie target, log sink).
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

#include "media/MediaLog.h"
#include "script/CommandParams.h"

namespace qm {

// The movie player as the movie commands see it: one movie at a time, in an area of the game
// window (its coordinates) with an optional controller bar below the picture. The player itself
// is a widget of the shell; this keeps Qt Widgets out of the commands and the interpreter.
class MovieCommandTarget {
 public:
  // Height of the controller bar below the picture.
  static constexpr int kControllerHeight = 16;

  virtual ~MovieCommandTarget() = default;

  // Opens the file as the movie, replacing the one held; false, and no movie, when it cannot
  // play. name is the movie's name as the script gave it (for the log).
  virtual bool OpenMovie(const QString& path, const std::string& name) = 0;
  virtual bool HasMovie() const = 0;
  // The name of the movie held; empty without one.
  virtual std::string MovieName() const = 0;
  virtual void Play() = 0;
  // Pauses where it is.
  virtual void Stop() = 0;
  // Stops and removes the movie.
  virtual void ClearMovie() = 0;
  virtual bool Looping() const = 0;
  virtual void SetLooping(bool on) = 0;
  // Whether the area follows the movie's picture size.
  virtual void SetAutoResize(bool on) = 0;
  // 0 hides the controller bar, any other value shows it.
  virtual void SetController(int64_t setting) = 0;

  // The area: its place, its size (controller bar included), shown or hidden.
  virtual int Left() const = 0;
  virtual int Top() const = 0;
  virtual void MoveTo(int left, int top) = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void Resize(int width, int height) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
};

// The command's parameters and error report, plus what only the movie commands need.
class MovieCommandContext : public CommandParams {
 public:
  virtual void ClearRunning() = 0;
  virtual QString ResourcesFolder() const = 0;
  virtual QString SpecialGetFolderItem(const std::string& path) const = 0;
  // Whether the game may use the file (a refused movie file is a missing one).
  virtual bool MayUseFile(const QString& /*path*/) { return true; }
};

// One function per movie command, named as the command.
using MovieCommandFunction = void(MovieCommandContext& context, MovieCommandTarget& movie,
                                  const MediaLogSink& log);
MovieCommandFunction MovieOpen, MoviePlay, MovieStop, MovieUnload, MovieToggleLoop;

// The movie file for a name: in the resources folder, else by the path rule; empty when
// neither exists.
QString FindMovieFile(const std::string& name, const QString& resourcesFolder,
                      const QString& pathRuleResult);

// "Movie ID must be 1 (got " + n + ")."
std::string MovieIdMessage(int64_t n);
inline constexpr const char* kMovieFileMissing = "File does not exist.";
inline constexpr const char* kMovieUninitialized = "Uninitialized movie.";

}  // namespace qm
