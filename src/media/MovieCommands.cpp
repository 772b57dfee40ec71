/*
 * Implements the five movie commands as free functions, each of which builds a Command over the
 * context, the movie target and the log sink. Every command first runs begin(), which evaluates
 * parameter 0 and goes on only for movie number 1. Play, stop, unload and loop then act only
 * through onLoaded, which requires a movie to be held. Open evaluates its remaining parameters one
 * at a time, returns as soon as evaluation stops the command, and moves and sizes the player area
 * before it opens the file.
 */
#include "media/MovieCommands.h"

#include <algorithm>

#include "script/Numbers.h"
#include "support/FilePaths.h"
#include "support/PlainFiles.h"

namespace qm {

namespace {

// Sizes beyond any screen are cut down before they reach the player.
constexpr int64_t kLargestSide = 32767;

// Clamps into plus or minus kLargestSide so the cast to int cannot overflow: 100000 becomes 32767
// and -100000 becomes -32767.
int toCoordinate(int64_t v) {
  return int(std::clamp<int64_t>(v, -kLargestSide, kLargestSide));
}
// Sides are never negative: -5 becomes 0 and 40000 becomes 32767.
int toSide(int64_t v) {
  return int(std::clamp<int64_t>(v, 0, kLargestSide));
}

class Command {
 public:
  Command(MovieCommandContext& context, MovieCommandTarget& movie, const MediaLogSink& log)
      : c_(context), movie_(movie), log_(log) {}

  // Integer k, then whether the game still runs.
  bool integer(size_t k, int64_t& out) {
    out = truncToInt64(c_.Number(k));
    return c_.Running();
  }
  bool number(size_t k, double& out) {
    out = c_.Number(k);
    return c_.Running();
  }
  bool text(size_t k, std::string& out) {
    out = c_.Text(k);
    return c_.Running();
  }

  // The common prologue: movie number 1, checked. False when the command ends.
  bool begin() {
    const int64_t id = c_.integer(0);
    if (c_.stopped()) return false;
    // Parameter 0 is evaluated before the check, so its side effects happen either way; any id
    // other than 1 is reported and ends the command.
    if (id != 1) c_.Report(MovieIdMessage(id));
    return id == 1;
  }

  // Play, stop, unload and loop act on a loaded movie only.
  void onLoaded(std::string_view op, void (*act)(MovieCommandTarget&)) {
    // Without a movie the command only reports, and nothing is logged.
    if (!movie_.HasMovie()) return c_.Report(kMovieUninitialized);
    log(op, movie_.MovieName());
    act(movie_);
  }

  void open() {
    const std::string name = c_.text(1);
    if (c_.stopped()) return;
    QString path = FindMovieFile(name, c_.ResourcesFolder(), c_.SpecialGetFolderItem(name));
    // A file the game may not use is treated the same as a missing one.
    if (!path.isEmpty() && !c_.MayUseFile(path)) path.clear();
    if (path.isEmpty()) {
      // A missing file also clears the running flag, and the position, size and controller
      // parameters are then never evaluated.
      c_.ClearRunning();
      return c_.Report(kMovieFileMissing);
    }
    const int64_t top = c_.integer(2);
    if (c_.stopped()) return;
    // Top is evaluated and applied before left, and each move keeps the other coordinate, so a
    // command stopped while evaluating left leaves the new top in place.
    movie_.MoveTo(movie_.Left(), toCoordinate(top));
    const int64_t left = c_.integer(3);
    if (c_.stopped()) return;
    movie_.MoveTo(toCoordinate(left), movie_.Top());
    int64_t controller = 0;
    // With exactly five parameters the fifth is the controller setting and auto resize is left as
    // it was; otherwise parameters 4 to 6 are width, height and controller, and auto resize is
    // turned off first.
    if (c_.Count() == 5) {
      controller = c_.integer(4);
      if (c_.stopped()) return;
    } else {
      movie_.SetAutoResize(false);
      const int64_t width = c_.integer(4);
      if (c_.stopped()) return;
      movie_.Resize(toSide(width), movie_.Height());
      const double height = c_.number(5);
      if (c_.stopped()) return;
      // Room for the controller bar below the picture.
      movie_.Resize(movie_.Width(),
                    toSide(truncToInt64(height + MovieCommandTarget::kControllerHeight)));
      controller = c_.integer(6);
      if (c_.stopped()) return;
    }
    movie_.SetController(controller);
    // Looping is reset on every open, so a new movie plays once until it is toggled.
    movie_.SetLooping(false);
    log("open", name);
    // The result of OpenMovie is not checked here; a movie that fails to open later shows up as no
    // movie to onLoaded.
    movie_.OpenMovie(path, name);
  }

 private:
  void log(std::string_view op, std::string_view file) const {
    if (log_) log_(MediaEvent{"movie", op, file});
  }

  MovieCommandContext& c_;
  MovieCommandTarget& movie_;
  const MediaLogSink& log_;
};

}  // namespace

void MovieOpen(MovieCommandContext& context, MovieCommandTarget& movie, const MediaLogSink& log) {
  Command c(context, movie, log);
  if (c.begin()) c.open();
}

void MoviePlay(MovieCommandContext& context, MovieCommandTarget& movie, const MediaLogSink& log) {
  Command c(context, movie, log);
  if (c.begin())
    c.onLoaded("play", [](MovieCommandTarget& m) {
      m.Show();
      m.Play();
    });
}

void MovieStop(MovieCommandContext& context, MovieCommandTarget& movie, const MediaLogSink& log) {
  Command c(context, movie, log);
  if (c.begin())
    c.onLoaded("stop", [](MovieCommandTarget& m) {
      m.Stop();
      m.Hide();
    });
}

void MovieUnload(MovieCommandContext& context, MovieCommandTarget& movie, const MediaLogSink& log) {
  Command c(context, movie, log);
  if (c.begin())
    c.onLoaded("unload", [](MovieCommandTarget& m) {
      m.Hide();
      m.ClearMovie();
    });
}

void MovieToggleLoop(MovieCommandContext& context, MovieCommandTarget& movie,
                     const MediaLogSink& log) {
  Command c(context, movie, log);
  if (c.begin()) c.onLoaded("loop", [](MovieCommandTarget& m) { m.SetLooping(!m.Looping()); });
}

QString FindMovieFile(const std::string& name, const QString& resourcesFolder,
                      const QString& pathRuleResult) {
  // The resources folder is tried first and is skipped when it is empty; when the path rule result
  // is not a plain file either, the result is an empty path.
  if (!resourcesFolder.isEmpty()) {
    const QString inResources = childPath(resourcesFolder, name);
    if (IsPlainFile(inResources)) return inResources;
  }
  if (IsPlainFile(pathRuleResult)) return pathRuleResult;
  return {};
}

std::string MovieIdMessage(int64_t n) {
  return "Movie ID must be 1 (got " + std::to_string(n) + ").";
}

}  // namespace qm
