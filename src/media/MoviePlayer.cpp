#include "media/MoviePlayer.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QAudioOutput>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVideoSink>
#include <QVideoWidget>
#include <algorithm>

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

}  // namespace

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
      player_->pause();
    else
      player_->play();
  });
  connect(position_, &QSlider::sliderMoved, this, [this](int ms) {
    if (player_) player_->setPosition(ms);
  });

  setGeometry(0, 0, 0, 0);
  hide();
}

MoviePlayer::~MoviePlayer() {
  if (!player_) return;
  // Stop the pipeline before the video widget it draws into goes away.
  player_->stop();
  player_->setVideoOutput(nullptr);
}

void MoviePlayer::newPlayer() {
  if (!video_) {
    // The backend (Qt Multimedia and GStreamer, with their plugins and device probes) starts
    // with the first movie: a game that shows none never pays for it.
    video_ = new QVideoWidget(this);
    // Queued: the sink emits while it holds the lock that videoSize() takes.
    connect(
        video_->videoSink(), &QVideoSink::videoSizeChanged, this, [this] { fitToMovie(); },
        Qt::QueuedConnection);
    video_->lower();  // beneath the controller bar, where it always was
    layoutParts();
    video_->show();
  }
  if (player_) {
    // A pipeline that failed may still post errors; none of them may reach the next movie.
    player_->disconnect(this);
    player_->stop();
    player_->setVideoOutput(nullptr);
    player_->deleteLater();
  }
  player_ = new QMediaPlayer(this);
  player_->setVideoOutput(video_);
  // Without an output device the movie plays without sound rather than failing.
  if (!QMediaDevices::audioOutputs().isEmpty()) player_->setAudioOutput(new QAudioOutput(player_));

  connect(player_, &QMediaPlayer::durationChanged, this,
          [this](qint64 ms) { position_->setRange(0, int(ms)); });
  connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
    if (!position_->isSliderDown()) position_->setValue(int(ms));
  });
  connect(player_, &QMediaPlayer::playbackStateChanged, this, [this] {
    playButton_->setIcon(
        style()->standardIcon(IsPlaying() ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
  });
  connect(player_, &QMediaPlayer::errorOccurred, this, [this] { onError(); });
  connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
    if (s == QMediaPlayer::InvalidMedia) onError();
    if (s == QMediaPlayer::EndOfMedia) onEndOfMedia();
  });
}

bool MoviePlayer::OpenMovie(const QString& path, const std::string& name) {
  ClearMovie();
  if (!backendAvailable()) return false;
  newPlayer();
  const uint64_t load = ++loads_;
  file_ = path;
  name_ = name.empty() ? path.toStdString() : name;
  hasMovie_ = true;
  player_->setSource(QUrl::fromLocalFile(path));
  if (hasMovie_ && player_->mediaStatus() == QMediaPlayer::LoadingMedia) {
    // The backend loads in the background; the script's next command must find the verdict.
    // Timers and sockets may run scripts meanwhile; one that loads or unloads a movie ends this
    // wait (ClearMovie), and its outcome stands.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(player_, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
    connect(player_, &QMediaPlayer::mediaStatusChanged, &loop,
            [&loop](QMediaPlayer::MediaStatus s) {
              if (s != QMediaPlayer::LoadingMedia) loop.quit();
            });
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
  if (player_->mediaStatus() == QMediaPlayer::InvalidMedia) onError();
  return hasMovie_;
}

void MoviePlayer::onError() {
  if (!hasMovie_) return;
  // After an error the backend may still call itself playing: the movie is gone for good, and
  // the next load gets a fresh player.
  hasMovie_ = false;
  file_.clear();
  name_.clear();
  player_->stop();
}

void MoviePlayer::onEndOfMedia() {
  if (!looping_ || !hasMovie_) return;
  player_->setPosition(0);
  player_->play();
}

void MoviePlayer::Play() {
  if (hasMovie_) player_->play();
}

void MoviePlayer::Stop() {
  // Stops where it is; playing again goes on from there.
  if (hasMovie_) player_->pause();
}

void MoviePlayer::ClearMovie() {
  ++loads_;
  if (loadWait_) loadWait_->quit();
  hasMovie_ = false;
  file_.clear();
  name_.clear();
  position_->setValue(0);
  if (!player_) return;
  player_->stop();
  player_->setSource(QUrl());
}

bool MoviePlayer::IsPlaying() const {
  return hasMovie_ && player_->playbackState() == QMediaPlayer::PlayingState;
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
  const QSize picture = video_->videoSink()->videoSize();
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
  if (video_) video_->setGeometry(0, 0, width(), height() - barHeight);
  bar_->setGeometry(0, height() - barHeight, width(), barHeight);
  bar_->setVisible(withBar);
}

}  // namespace qm
