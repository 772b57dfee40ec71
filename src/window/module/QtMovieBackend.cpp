// The movie backend on Qt Multimedia (GStreamer), built as the module quillmark-movie that
// MoviePlayer opens on the first movie (window/MovieBackend.h). Nothing of the player is linked
// here: only Qt.
#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoSink>
#include <QVideoWidget>

#include "window/MovieBackend.h"

namespace qm {
namespace {

class QtMovieBackend final : public MovieBackend {
 public:
  QtMovieBackend(QWidget* parent, Events events)
      : events_(std::move(events)), video_(new QVideoWidget(parent)) {
    QObject::connect(
        video_->videoSink(), &QVideoSink::videoSizeChanged, video_,
        [this] { events_.videoSizeChanged(); }, Qt::QueuedConnection);
  }

  ~QtMovieBackend() override {
    // The video area and the player outlive the backend a little (their parent deletes them):
    // nothing of theirs may call into it.
    video_->videoSink()->disconnect(video_);
    if (!player_) return;
    player_->disconnect(video_);
    // Stop the pipeline before the video widget it draws into goes away.
    player_->stop();
    player_->setVideoOutput(nullptr);
  }

  QWidget* videoArea() const override { return video_; }

  void load(const QString& path) override {
    if (player_) {
      // A pipeline that failed may still post errors; none of them may reach the next movie.
      player_->disconnect(video_);
      player_->stop();
      player_->setVideoOutput(nullptr);
      player_->deleteLater();
    }
    player_ = new QMediaPlayer(video_);
    player_->setVideoOutput(video_);
    // Without an output device the movie plays without sound rather than failing.
    if (!QMediaDevices::audioOutputs().isEmpty())
      player_->setAudioOutput(new QAudioOutput(player_));
    // Connected with the video area as context, so that disconnect(video_) ends them all.
    QObject::connect(player_, &QMediaPlayer::durationChanged, video_,
                     [this](qint64 ms) { events_.durationChanged(ms); });
    QObject::connect(player_, &QMediaPlayer::positionChanged, video_,
                     [this](qint64 ms) { events_.positionChanged(ms); });
    QObject::connect(player_, &QMediaPlayer::playbackStateChanged, video_,
                     [this] { events_.playingChanged(); });
    QObject::connect(player_, &QMediaPlayer::errorOccurred, video_, [this] { events_.failed(); });
    QObject::connect(player_, &QMediaPlayer::mediaStatusChanged, video_,
                     [this](QMediaPlayer::MediaStatus s) {
                       if (s == QMediaPlayer::InvalidMedia) events_.failed();
                       if (s == QMediaPlayer::EndOfMedia) events_.ended();
                       events_.statusChanged();
                     });
    player_->setSource(QUrl::fromLocalFile(path));
  }

  void clear() override {
    if (!player_) return;
    player_->stop();
    player_->setSource(QUrl());
  }

  Status status() const override {
    if (!player_) return Status::None;
    switch (player_->mediaStatus()) {
      case QMediaPlayer::LoadingMedia: return Status::Loading;
      case QMediaPlayer::InvalidMedia: return Status::Invalid;
      case QMediaPlayer::NoMedia: return Status::None;
      default: return Status::Loaded;
    }
  }

  void play() override { player_->play(); }
  void pause() override { player_->pause(); }
  void stop() override { player_->stop(); }
  void setPosition(qint64 ms) override {
    if (player_) player_->setPosition(ms);
  }
  bool playing() const override {
    return player_ && player_->playbackState() == QMediaPlayer::PlayingState;
  }
  QSize videoSize() const override { return video_->videoSink()->videoSize(); }
  QMediaPlayer* mediaPlayer() const override { return player_; }

 private:
  Events events_;
  QVideoWidget* video_;
  QMediaPlayer* player_ = nullptr;
};

}  // namespace
}  // namespace qm

extern "C" Q_DECL_EXPORT qm::MovieBackend* qm_make_movie_backend(QWidget* parent,
                                                                 qm::MovieBackend::Events events) {
  return new qm::QtMovieBackend(parent, std::move(events));
}
