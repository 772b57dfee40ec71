// Times the player's whole paint of a 1024 x 768 card with 1000 live 32 x 32 sprites with alpha
// (a quarter at half opacity, one in ten rotated), no paint scripts, next to a plain QPainter
// loop that draws the same 1000 prepared pictures onto the same surface (the toolkit's floor).
// The game is written by the game writer (size code 6, one wide card with a picture, twelve
// library sprites with masks), loaded and started as the player starts it; the paint is
// GameWindow::Event_Paint, what the window's paint event calls, drawing into a QImage. Goal: the
// whole paint within 1.2 times the floor. Also times PreparePicture of a 256 x 256 sprite with
// scale, tint, mirror and tiling (goal: under 1 ms).
//
//   bench_sprites [--paints N] [--format rgb32|argb32pm] [--card png|alpha|indexed]
//
// --format: the surface (a window's backing store is usually RGB32). --card: the card picture's
// file, an opaque PNG (decoded as RGB32), a PNG with an alpha channel (decoded as ARGB32) or a
// palette PNG (decoded as Indexed8). The player converts card pictures once when it loads them;
// the last line shows what drawing the picture as decoded would cost on every paint.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data/QMCard.h"
#include "sprites/QMSprite.h"
#include "sprites/SpriteRendering.h"
#include "tests/unit/ShellTestSupport.h"
#include "authoring/CompanionFiles.h"

using namespace qm;

namespace {

constexpr int kCardWidth = 1024, kCardHeight = 768, kSprites = 1000, kBalls = 12;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// On a shared machine the fastest run is the best estimate of the uncontended cost.
double fastest(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

double millis(const QElapsedTimer& t) {
  return double(t.nsecsElapsed()) / 1e6;
}

// A 32 x 32 ball picture and its mask: a colour with a square of another, under a soft round
// mask (black opaque, white transparent).
QImage ballPicture(int hue) {
  QImage p(32, 32, QImage::Format_RGB32);
  p.fill(QColor::fromHsv(hue, 200, 230));
  QPainter(&p).fillRect(8, 8, 16, 16, QColor::fromHsv((hue + 120) % 360, 255, 255));
  return p;
}

QImage ballMask() {
  QImage m(32, 32, QImage::Format_RGB32);
  m.fill(Qt::white);
  QPainter g(&m);
  QRadialGradient grey(16, 16, 16);
  grey.setColorAt(0, Qt::black);
  grey.setColorAt(0.7, Qt::black);
  grey.setColorAt(1, Qt::white);
  g.setPen(Qt::NoPen);
  g.setBrush(grey);
  g.drawEllipse(0, 0, 32, 32);
  return m;
}

// The card picture: a sky gradient (in 128 bands for a palette); with alpha, its lower quarter
// half transparent.
QImage cardPicture(bool alpha, bool banded) {
  QImage card(kCardWidth, kCardHeight, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  QPainter g(&card);
  QLinearGradient sky(0, 0, 0, kCardHeight);
  sky.setColorAt(0, QColor(40, 90, 200));
  sky.setColorAt(1, QColor(230, 200, 120));
  g.fillRect(card.rect(), sky);
  if (banded)
    for (int band = 0; band < 128; ++band) {
      const int top = band * kCardHeight / 128;
      g.fillRect(0, top, kCardWidth, kCardHeight / 128 + 1, QColor(card.pixel(0, top)));
    }
  if (alpha) {
    g.setCompositionMode(QPainter::CompositionMode_Source);
    g.fillRect(0, kCardHeight * 3 / 4, kCardWidth, kCardHeight / 4, QColor(230, 200, 120, 128));
  }
  return card;
}

const char* formatName(QImage::Format f) {
  switch (f) {
    case QImage::Format_RGB32: return "RGB32";
    case QImage::Format_ARGB32: return "ARGB32";
    case QImage::Format_ARGB32_Premultiplied: return "ARGB32_Premultiplied";
    case QImage::Format_Indexed8: return "Indexed8";
    default: return "other";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir runtimeDir;
  if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", runtimeDir.path().toUtf8(), 1);
  QApplication app(argc, argv);
  int paints = 500;
  QImage::Format format = QImage::Format_RGB32;
  std::string cardKind = "png";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--paints")) paints = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--format"))
      format = std::strcmp(argv[i + 1], "argb32pm") == 0 ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32;
    if (!std::strcmp(argv[i], "--card")) cardKind = argv[i + 1];
  }

  // The game: size code 6 (a 1024 x 768 card area), one wide card with its picture, the ball
  // sprites of the library. No scripts at all.
  test::DialogsScope dialogs;
  test::GameWriter w;
  w.WindowSize = 6;
  const std::string cardFile = "card.png";
  const QImage cardImage = cardPicture(cardKind == "alpha", cardKind == "indexed");
  w.addPicture(
      QString::fromStdString(cardFile),
      cardKind == "indexed" ? cardImage.convertToFormat(QImage::Format_Indexed8) : cardImage);
  const QImage mask = ballMask();
  for (int b = 0; b < kBalls; ++b) {
    const std::string name = "ball" + std::to_string(b);
    w.addPicture(QString::fromStdString(name + ".png"), ballPicture(b * 30));
    w.addPicture(QString::fromStdString(name + "_mask.png"), mask);
    w.addSprite(name, name + ".png", name + "_mask.png");
  }
  test::Card& card = w.addCard();
  card.WidePicture = true;
  card.PictureFile = cardFile;
  card.BGColor = 0x204060;
  test::StartedGame game;
  GameWindow* win = game.start(w);
  if (!win || win->View().BlankPicture.size() != QSize(kCardWidth, kCardHeight)) {
    std::fprintf(stderr, "the benchmark game did not start with a 1024 x 768 card area\n");
    return 1;
  }
  while (win->ScriptTimer()->isActive()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

  // 1000 live sprites from the window's library, made as the sprite commands make them.
  const auto& library = win->Sprites();
  std::mt19937 random(7);
  std::uniform_int_distribution<int> xs(-16, kCardWidth - 16), ys(-16, kCardHeight - 16);
  for (int n = 1; n <= kSprites; ++n) {
    auto s = library[1 + size_t(n) % kBalls]->Clone();
    s->xScale = s->yscale = 100;
    s->x = xs(random);
    s->y = ys(random);
    s->TimeToDraw = true;
    if (n % 4 == 0) s->fade = 128;
    if (n % 10 == 3) s->rotation = 15 + n % 60;
    s->PreparePicture();
    win->liveSprites.Create(n, std::move(s));
  }

  const QImage& cardAsLoaded = win->CurrentCardRecord().Picture;
  const QImage cardAsDecoded(game.folder() + "/" + QString::fromStdString(cardFile));
  QImage surface(kCardWidth, kCardHeight, format);

  // What the floor draws: the same prepared pictures at the same places and opacities.
  struct Item {
    QPoint at;
    double opacity;
    const QImage* picture;
  };
  std::vector<Item> items;
  for (int n = 1; n <= kSprites; ++n) {
    const QMSprite& s = *win->liveSprites.At(n);
    const QPoint offset = s.rotation == 0 ? QPoint() : s.FinalPixmap.offset;
    items.push_back(
        {QPoint(int(s.x), int(s.y)) + offset, OpacityForFade(s.fade), &s.DrawnPicture()});
  }

  auto floorPaint = [&](const QImage* card) {
    QPainter g(&surface);
    if (card) g.drawImage(0, 0, *card);
    for (const Item& item : items) {
      g.setOpacity(item.opacity);
      g.drawImage(item.at, *item.picture);
    }
  };
  auto playerPaint = [&] {
    QPainter g(&surface);
    win->Event_Paint(g);
  };
  // The sprites alone, as the window's paint draws them.
  auto playerSprites = [&] {
    QPainter g(&surface);
    RenderSprites(&g, win->liveSprites, win->View().BlankPicture.size());
  };

  // The two paints must show the same scene: the card picture as the player keeps it shows the
  // pixels of the picture as decoded.
  surface.fill(Qt::black);
  playerPaint();
  const QImage playerScene = surface.copy();
  surface.fill(Qt::black);
  floorPaint(&cardAsDecoded);
  int differing = 0;
  for (int y = 0; y < kCardHeight; ++y)
    for (int x = 0; x < kCardWidth; ++x) {
      const QRgb a = playerScene.pixel(x, y), b = surface.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1 ||
          std::abs(qBlue(a) - qBlue(b)) > 1)
        ++differing;
    }

  // Warm up, then run the paints side by side, interleaved.
  for (int i = 0; i < 20; ++i) {
    floorPaint(nullptr);
    playerPaint();
  }
  std::vector<double> floorOnly, floorCard, floorDecoded, player, sprites;
  struct Run {
    std::function<void()> paint;
    std::vector<double>* times;
  };
  std::vector<Run> runs = {{[&] { floorPaint(nullptr); }, &floorOnly},
                           {playerPaint, &player},
                           {playerSprites, &sprites},
                           {[&] { floorPaint(&cardAsLoaded); }, &floorCard}};
  if (cardAsDecoded.format() != cardAsLoaded.format())
    runs.push_back({[&] { floorPaint(&cardAsDecoded); }, &floorDecoded});
  // Each round starts with another paint, so that none always finds the caches warmed by the
  // same predecessor.
  for (int i = 0; i < paints; ++i)
    for (size_t k = 0; k < runs.size(); ++k) {
      const Run& run = runs[(size_t(i) + k) % runs.size()];
      QElapsedTimer t;
      t.start();
      run.paint();
      run.times->push_back(millis(t));
    }
  std::printf("surface %s, card picture %s (decoded as %s, kept as %s), %d paints each\n",
              formatName(format), cardFile.c_str(), formatName(cardAsDecoded.format()),
              formatName(cardAsLoaded.format()), paints);
  std::printf(
      "pixels differing between the player's paint and the floor with the decoded card: %d\n",
      differing);
  std::printf("median (fastest) per paint:\n");
  auto line = [&](const char* what, const std::vector<double>& v, bool ratio) {
    std::printf("  %-48s %7.3f ms (%7.3f ms)", what, median(v), fastest(v));
    if (ratio)
      std::printf("  %.2f x floor (%.2f x)", median(v) / median(floorOnly),
                  fastest(v) / fastest(floorOnly));
    std::printf("\n");
  };
  line("floor: 1000 prepared pictures", floorOnly, false);
  line("player: RenderSprites alone", sprites, true);
  line("player: Event_Paint (card picture + sprites)", player, true);
  line("floor + card picture as the player keeps it", floorCard, true);
  if (!floorDecoded.empty())
    line("floor + card picture as decoded from its file", floorDecoded, true);
  std::printf("  goal: the player's whole paint within 1.2 x floor\n");

  // PreparePicture of a 256 x 256 sprite: scale 150 %, tint, mirror, 2 x 2 tiles.
  auto big = std::make_unique<QMSprite>();
  big->MyPicture = QImage(256, 256, QImage::Format_RGB32);
  big->MyPicture.fill(QColor(200, 120, 40));
  big->MyMask = QImage(256, 256, QImage::Format_RGB32);
  big->MyMask.fill(Qt::black);
  QPainter(&big->MyMask).fillRect(64, 64, 128, 128, QColor(128, 128, 128));
  big->GenerateAlpha();
  auto s = big->Clone();
  s->xScale = s->yscale = 150;
  s->tintcolor = 0x3060FF;
  s->tintvalue = 100;
  s->XFlipped = true;
  s->xrepeat = s->yrepeat = 2;
  std::vector<double> prepare, prepareUnscaled;
  for (int i = 0; i < 5; ++i) s->PreparePicture();
  for (int i = 0; i < 100; ++i) {
    QElapsedTimer t;
    t.start();
    s->PreparePicture();
    prepare.push_back(millis(t));
  }
  s->xScale = s->yscale = 100;
  for (int i = 0; i < 100; ++i) {
    QElapsedTimer t;
    t.start();
    s->PreparePicture();
    prepareUnscaled.push_back(millis(t));
  }
  std::printf(
      "PreparePicture 256 x 256, scale 150 %%, tint, mirror, 2 x 2 tiles (768 x 768): "
      "%.3f ms (%.3f ms); goal: under 1 ms\n",
      median(prepare), fastest(prepare));
  std::printf(
      "PreparePicture 256 x 256, tint, mirror, 2 x 2 tiles (512 x 512):              "
      "%.3f ms (%.3f ms)\n",
      median(prepareUnscaled), fastest(prepareUnscaled));
  return 0;
}
