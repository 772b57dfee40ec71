#include "window/MoviePlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

#include "media/SharedLibrary.h"
#include "support/MemoryBudget.h"

namespace qm {

namespace {

// The longest a load waits for the backend's verdict; a local file takes a few tens of
// milliseconds.
constexpr int kLoadWaitMs = 5000;

// Whether Qt Multimedia has a backend to load. Without one (none installed, or
// QT_MEDIA_BACKEND naming one that is not) Qt ends the process on the first use of its media
// classes; the player instead treats every movie as a file it cannot play. Looks only at the
// plugins' metadata, as Qt does when it picks one, without loading any.
bool backendAvailable() {
  static const bool available = [] {
    const QString wanted = qEnvironmentVariable("QT_MEDIA_BACKEND");
    auto offers = [&wanted](const QJsonObject& meta) {
      if (meta.value("IID").toString() != QLatin1String("org.qt-project.Qt.QPlatformMediaPlugin"))
        return false;
      if (wanted.isEmpty()) return true;
      const QJsonArray keys = meta.value("MetaData").toObject().value("Keys").toArray();
      return std::any_of(keys.begin(), keys.end(), [&wanted](const QJsonValue& key) {
        return key.toString().compare(wanted, Qt::CaseInsensitive) == 0;
      });
    };
    const auto statics = QPluginLoader::staticPlugins();
    if (std::any_of(statics.begin(), statics.end(),
                    [&](const QStaticPlugin& p) { return offers(p.metaData()); }))
      return true;
    for (const QString& folder : QCoreApplication::libraryPaths()) {
      const QDir plugins(folder + "/multimedia");
      for (const QString& file : plugins.entryList(QDir::Files))
        if (offers(QPluginLoader(plugins.filePath(file)).metaData())) return true;
    }
    return false;
  }();
  return available;
}

QString& moduleFolder() {
  static QString folder;
  return folder;
}

// The backend's maker from the movie module; null (reported once per folder) when the module
// cannot be opened. Opened again only when the folder changes.
MakeMovieBackend movieModule() {
  static QString openedFrom;
  static MakeMovieBackend make = nullptr;
  static bool tried = false;
  const QString folder =
      moduleFolder().isEmpty() ? QCoreApplication::applicationDirPath() : moduleFolder();
  if (tried && folder == openedFrom) return make;
  tried = true;
  openedFrom = folder;
  SharedLibrary module(QFile::encodeName(QDir(folder).filePath(kMovieModuleFile)).toStdString());
  if (!module.bind(make, kMakeMovieBackend))
    std::fprintf(stderr, "movie: movies cannot play: %s\n", module.error().c_str());
  return make;
}

}  // namespace

void MoviePlayer::SetModuleFolder(const QString& folder) {
  moduleFolder() = folder;
}

MoviePlayer::MoviePlayer(QWidget* parent)
    : QWidget(parent),
      bar_(new QWidget(this)),
      playButton_(new QToolButton(bar_)),
      position_(new QSlider(Qt::Horizontal, bar_)) {
  setObjectName("TheMovie");
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  playButton_->setAutoRaise(true);
  playButton_->setFocusPolicy(Qt::NoFocus);
  playButton_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  position_->setFocusPolicy(Qt::NoFocus);
  row->addWidget(playButton_);
  row->addWidget(position_, 1);

  connect(playButton_, &QToolButton::clicked, this, [this] {
    if (!hasMovie_) return;
    if (IsPlaying())
      backend_->pause();
    else
      backend_->play();
  });
  connect(position_, &QSlider::sliderMoved, this, [this](int ms) {
    if (backend_) backend_->setPosition(ms);
  });

  setGeometry(0, 0, 0, 0);
  hide();
}

MoviePlayer::~MoviePlayer() = default;

QMediaPlayer* MoviePlayer::mediaPlayer() const {
  return backend_ ? backend_->mediaPlayer() : nullptr;
}

bool MoviePlayer::makeBackend() {
  if (backend_) return true;
  // The backend (Qt Multimedia and GStreamer, with their plugins and device probes) starts
  // with the first movie: a game that shows none never pays for it.
  const MakeMovieBackend make = movieModule();
  if (!make) return false;
  MovieBackend::Events events;
  events.durationChanged = [this](qint64 ms) { position_->setRange(0, int(ms)); };
  events.positionChanged = [this](qint64 ms) {
    if (!position_->isSliderDown()) position_->setValue(int(ms));
  };
  events.playingChanged = [this] {
    playButton_->setIcon(
        style()->standardIcon(IsPlaying() ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
  };
  events.failed = [this] {
    onError();
    if (loadWait_) loadWait_->quit();
  };
  events.statusChanged = [this] {
    if (loadWait_ && backend_->status() != MovieBackend::Status::Loading) loadWait_->quit();
  };
  events.ended = [this] { onEndOfMedia(); };
  events.videoSizeChanged = [this] { fitToMovie(); };
  backend_.reset(make(this, std::move(events)));
  QWidget* video = backend_->videoArea();
  video->lower();  // beneath the controller bar, where it always was
  layoutParts();
  video->show();
  return true;
}

bool MoviePlayer::OpenMovie(const QString& path, const std::string& name) {
  ClearMovie();
  if (!backendAvailable() || !makeBackend()) return false;
  const uint64_t load = ++loads_;
  file_ = path;
  name_ = name.empty() ? path.toStdString() : name;
  hasMovie_ = true;
  backend_->load(path);
  if (hasMovie_ && backend_->status() == MovieBackend::Status::Loading) {
    // The backend loads in the background; the script's next command must find the verdict.
    // Timers and sockets may run scripts meanwhile; one that loads or unloads a movie ends this
    // wait (ClearMovie), and its outcome stands.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(kLoadWaitMs);
    const QPointer<MoviePlayer> self(this);
    const QPointer<QEventLoop> outer = loadWait_;
    loadWait_ = &loop;
    {
      memory::EventScope events;
      loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!self) return false;  // the window went away meanwhile
    loadWait_ = outer;
    if (load != loads_) return false;  // replaced or removed while it loaded
  }
  if (backend_->status() == MovieBackend::Status::Invalid) onError();
  return hasMovie_;
}

void MoviePlayer::onError() {
  if (!hasMovie_) return;
  // After an error the backend may still call itself playing: the movie is gone for good, and
  // the next load gets a fresh player.
  hasMovie_ = false;
  file_.clear();
  name_.clear();
  backend_->stop();
}

void MoviePlayer::onEndOfMedia() {
  if (!looping_ || !hasMovie_) return;
  backend_->setPosition(0);
  backend_->play();
}

void MoviePlayer::Play() {
  if (hasMovie_) backend_->play();
}

void MoviePlayer::Stop() {
  // Stops where it is; playing again goes on from there.
  if (hasMovie_) backend_->pause();
}

void MoviePlayer::ClearMovie() {
  ++loads_;
  if (loadWait_) loadWait_->quit();
  hasMovie_ = false;
  file_.clear();
  name_.clear();
  position_->setValue(0);
  if (backend_) backend_->clear();
}

bool MoviePlayer::IsPlaying() const {
  return hasMovie_ && backend_->playing();
}

void MoviePlayer::SetAutoResize(bool on) {
  autoResize_ = on;
  fitToMovie();
}

void MoviePlayer::SetController(int64_t setting) {
  controller_ = setting;
  layoutParts();
}

void MoviePlayer::fitToMovie() {
  if (!autoResize_ || !hasMovie_) return;
  const QSize picture = backend_->videoSize();
  if (picture.isEmpty()) return;
  resize(picture.width(), picture.height() + (controller_ != 0 ? kControllerHeight : 0));
}

void MoviePlayer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutParts();
}

void MoviePlayer::layoutParts() {
  const bool withBar = controller_ != 0;
  const int barHeight = withBar ? std::min(kControllerHeight, height()) : 0;
  if (backend_) backend_->videoArea()->setGeometry(0, 0, width(), height() - barHeight);
  bar_->setGeometry(0, height() - barHeight, width(), barHeight);
  bar_->setVisible(withBar);
}

}  // namespace qm
