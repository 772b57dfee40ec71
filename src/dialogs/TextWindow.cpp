#include "dialogs/TextWindow.h"

#include <QAction>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "dialogs/MenuDialogFrame.h"
#include "platform/QtText.h"
#include "window/GameWindow.h"
#include "window/RuntimeMenu.h"

namespace qm {

namespace {
// The text area's margins to the window's edges: fixed to all four.
constexpr int kLeft = 20, kTop = 14, kRight = 20, kBottom = 20;
}  // namespace

TextWindow::TextWindow(GameWindow* game) : QMainWindow(game, Qt::Window), game_(game) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint);
  menu_ = new RuntimeMenu(this, game);
  menu_->applySettings();
  setMenuBar(menu_);
  KeepMenuShortcutsOnly(this, menu_);
  connect(menu_->FileClose, &QAction::triggered, this, &QWidget::close);
  content_ = new QWidget(this);
  setCentralWidget(content_);

  // The text area is fixed to all four edges.
  auto* layout = new QVBoxLayout(content_);
  layout->setContentsMargins(kLeft, kTop, kRight, kBottom);
  EditField1 = new QPlainTextEdit(content_);
  layout->addWidget(EditField1);
  EditField1->setReadOnly(true);
  EditField1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  EditField1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(12);
  EditField1->setFont(font);
  QPalette pal = EditField1->palette();
  pal.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Text));
  EditField1->setPalette(pal);
  resizeContent(kWidth, kHeight);
}

void TextWindow::SetText(const std::string& text) {
  EditField1->setPlainText(QString::fromStdString(text));
}

void TextWindow::SetContentSize(int width, int height) {
  sizedByScript_ = true;
  resizeContent(width, height);
}

void TextWindow::resizeContent(int width, int height) {
  const int menuHeight = menu_->isHidden() ? 0 : menu_->sizeHint().height();
  resize(width, height + menuHeight);
}

QScreen* TextWindow::gameScreen() const {
  return game_ ? game_->screen() : QGuiApplication::primaryScreen();
}

QSize TextWindow::FittedContentSize(const QString& text) const {
  // Around the text: the area's margins in the window, its frame and the scroll bar.
  const int frame = 2 * EditField1->frameWidth();
  const int aroundX = kLeft + kRight + frame + EditField1->verticalScrollBar()->sizeHint().width();
  const int aroundY = kTop + kBottom + frame;
  const QRect screen = gameScreen()->availableGeometry();
  // Room for the window frame the window system adds.
  const QSize most(std::max(kWidth, screen.width() * 9 / 10),
                   std::max(kHeight, screen.height() * 9 / 10));
  // Laid out as the area lays it out: its font, its margin, its wrapping.
  QTextDocument doc;
  doc.setDefaultFont(EditField1->font());
  doc.setDocumentMargin(EditField1->document()->documentMargin());
  doc.setPlainText(text);
  const int width = std::clamp(int(std::ceil(doc.idealWidth())) + aroundX, kWidth, most.width());
  doc.setTextWidth(width - aroundX);
  // A few pixels more: the area's lines are a little taller than the document's.
  const int height = int(std::ceil(doc.size().height())) + aroundY + kBottom / 2;
  return QSize(width, std::clamp(height, kHeight, most.height()));
}

void TextWindow::Present(const std::string& title, const std::string& text) {
  GameWindow* game = game_.data();
  setWindowTitle(title.empty() && game ? fromUtf8(game->globals().thegamename) : fromUtf8(title));
  SetText(text);
  if (!sizedByScript_) {
    const QSize fitted = FittedContentSize(EditField1->toPlainText());
    resizeContent(fitted.width(), fitted.height());
  }
  PlaceOverGame();
  show();
  raise();
}

void TextWindow::PlaceOverGame() {
  GameWindow* game = game_.data();
  const QRect screen = gameScreen()->availableGeometry();
  const QRect over = game && game->isVisible() ? game->frameGeometry() : screen;
  QRect r(QPoint(), frameGeometry().size());
  r.moveCenter(over.center());
  // Its title bar stays on the screen.
  r.moveLeft(
      std::clamp(r.left(), screen.left(), std::max(screen.left(), screen.right() - r.width())));
  r.moveTop(
      std::clamp(r.top(), screen.top(), std::max(screen.top(), screen.bottom() - r.height())));
  move(r.topLeft());
}

TextWindow& TextWindow::Shared(GameWindow* game) {
  static QPointer<TextWindow> w;
  if (!w) w = new TextWindow(game);  // lives as long as the game window
  // One made before the game window serves the game window that shows it now.
  w->game_ = game;
  w->menu_->SetGameWindow(game);
  return *w;
}

}  // namespace qm
