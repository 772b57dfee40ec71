#pragma once
// The text window that scripts fill: a resizable document window with one read-only plain text
// area. There is one; the File menu's Close closes it.
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <string>

class QPlainTextEdit;
class QScreen;

namespace qm {

class GameWindow;
class RuntimeMenu;

class TextWindow : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 250;

  // Belongs to the game window that shows it (none in tests of the window alone).
  explicit TextWindow(GameWindow* game = nullptr);

  QWidget* content() const { return content_; }
  QPlainTextEdit* EditField1 = nullptr;
  RuntimeMenu* menu() const { return menu_; }

  void SetText(const std::string& text);
  // The content area's size; the text area keeps its margins. A script's size is kept from then
  // on (the window is no longer fitted to its text).
  void SetContentSize(int width, int height);
  // Shows title (the game's name when empty) and text, in a window fitted to the text unless a
  // script has sized it.
  void Present(const std::string& title, const std::string& text);
  // Centres the window over the game window (on the screen without one), kept on the screen.
  void PlaceOverGame();
  // The content size that shows text whole: at least the window's first size, at most what the
  // screen leaves around it.
  QSize FittedContentSize(const QString& text) const;

  // The text window, created on first use over game (hidden until shown).
  static TextWindow& Shared(GameWindow* game);

 private:
  void resizeContent(int width, int height);
  // The screen the game window is on (the main one without it).
  QScreen* gameScreen() const;

  QWidget* content_ = nullptr;
  RuntimeMenu* menu_ = nullptr;
  bool sizedByScript_ = false;
  QPointer<GameWindow> game_;
};

}  // namespace qm
