// The toolkit's floor for the start-up benchmark (run_startup_bench.sh): a minimal Qt program
// that opens a window the size of a picture, paints the picture in it, saves the window's content
// as PNG (as the player's replay `screenshot` does) and quits.
//   startup_floor PICTURE OUT.png
// Built against Qt Widgets alone, so that it loads no more libraries than a Qt program must.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class PictureWindow : public QWidget {
 public:
  explicit PictureWindow(QImage picture) : picture_(std::move(picture)) {
    setFixedSize(picture_.size());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, picture_);
  }

 private:
  QImage picture_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) return 2;
  QImage picture(QString::fromLocal8Bit(argv[1]));
  if (picture.isNull()) return 1;
  PictureWindow window(picture);
  window.show();
  QTimer::singleShot(0, &window, [&] {
    app.exit(window.grab().save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1);
  });
  return app.exec();
}
