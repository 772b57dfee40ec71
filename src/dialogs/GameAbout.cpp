/*
 * Builds and runs the single About dialog. GameMethods::AboutWindow creates it once and rebinds it
 * to the current game window. SetAboutText then measures the text with TextHeight, and
 * setContentHeight places the link and OK a fixed distance from the bottom. The dialog is then
 * logged, and either shown through the dialog seam or answered at once with OK when dialogs are
 * not interactive. OK closes it and shows the game window again. A mouse release on the link label
 * logs the home page, opens it and closes the window.
 */
#include "dialogs/GameAbout.h"
#include "dialogs/MenuDialogFrame.h"

#include <QAction>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/AutomationLog.h"
#include "platform/DialogSeam.h"
#include "platform/EventEdge.h"
#include "platform/QtText.h"
#include "window/GameWindow.h"
#include "window/RuntimeMenu.h"

namespace qm {

namespace {
// The link and OK keep their distances to the bottom edge of the 228-pixel design.
constexpr int kLinkFromBottom = GameAbout::kHeight - 160;
// At the design height of 228, these give the link 68 and OK 40 pixels from the bottom, so the
// link sits at y 160 and OK at y 188.
constexpr int kOKFromBottom = GameAbout::kHeight - 188;

// The label and TextHeight both use this font, so the measured height matches the drawn text.
QFont aboutFont() {
  QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  f.setPointSize(13);
  return f;
}
}  // namespace

// The menu is built for the game window and framed above the content, but only its shortcuts act
// here; its Close item closes this dialog.
GameAbout::GameAbout(GameWindow* game) : QDialog(game), game_(game) {
  setWindowTitle(tr("About"));
  setModal(true);
  menu_ = new RuntimeMenu(this, game);
  content_ = FrameDialogWithMenu(this, menu_);
  KeepMenuShortcutsOnly(this, menu_);
  connect(menu_->FileClose, &QAction::triggered, this, &QWidget::close);

  StaticText1 = new QLabel(tr("Made with Quillmark."), content_);
  // This 120-pixel height holds until SetAboutText sizes the label to its text.
  StaticText1->setGeometry(20, 14, kTextWidth, 120);
  StaticText1->setFont(aboutFont());
  StaticText1->setWordWrap(true);
  StaticText1->setTextFormat(Qt::PlainText);
  StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  PlainText1 = new QLabel(QString::fromLatin1(kProjectHomePage), content_);
  QFont small = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
  small.setUnderline(true);
  PlainText1->setFont(small);
  PlainText1->setAlignment(Qt::AlignCenter);
  PlainText1->setTextFormat(Qt::PlainText);
  QPalette pal = PlainText1->palette();
  pal.setColor(QPalette::WindowText, QColor(0x13, 0x1B, 0xA8));
  PlainText1->setPalette(pal);
  PlainText1->setCursor(Qt::PointingHandCursor);
  // A QLabel has no click signal, so eventFilter catches the release on this label and turns it
  // into LinkClicked.
  PlainText1->installEventFilter(this);

  PushButton1 = new QPushButton(tr("OK"), content_);
  PushButton1->setDefault(true);
  PushButton1->setAutoDefault(true);
  connect(PushButton1, &QPushButton::clicked, this,
          [this] { AtEventEdge("GameAbout.PushButton1", [this] { OKPressed(); }); });

  // Lays out the design height, so the window is complete even before SetAboutText runs.
  setContentHeight(kHeight);
}

// The content widget's fixed size drives the dialog's size through the fixed-size layout; activate
// applies it now. For example, height 96 puts the link at y 28 and OK at y 56.
void GameAbout::setContentHeight(int height) {
  content_->setFixedSize(kWidth, height);
  PlainText1->setGeometry(20, height - kLinkFromBottom, kTextWidth, 16);
  PushButton1->setGeometry(126, height - kOKFromBottom, 69, 20);
  layout()->activate();
}

int GameAbout::TextHeight(const QString& text) {
  const QFontMetrics metrics(aboutFont());
  // The 1 << 20 height leaves the wrap unbounded, so only the 280-pixel width limits it and the
  // result is the full wrapped height.
  return metrics.boundingRect(QRect(0, 0, kTextWidth, 1 << 20), Qt::TextWordWrap, text).height();
}

// For example, a text measuring 40 pixels gives a 40-pixel label and a content height of 148, with
// the link at y 80 and OK at y 108.
void GameAbout::SetAboutText(const std::string& text) {
  if (text.empty()) {
    setContentHeight(kEmptyHeight);
    return;
  }
  const QString t = QString::fromStdString(text);
  const int height = TextHeight(t);
  StaticText1->setGeometry(20, 14, kTextWidth, height);
  StaticText1->setText(t);
  setContentHeight(height + kHeightAroundText);
}

void GameAbout::SetGameWindow(GameWindow* game) {
  game_ = game;
  menu_->SetGameWindow(game);
}

// game_ is a QPointer, so no window is shown if none was given or the game window is gone.
void GameAbout::OKPressed() {
  close();
  if (game_) game_->show();
}

// The URL is logged before it is opened through the seam, then the window closes.
void GameAbout::LinkClicked() {
  const std::string url = kProjectHomePage;
  Log().openUrl(url);
  Dialogs().openUrl(url);
  close();
}

bool GameAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PlainText1 && event->type() == QEvent::MouseButtonRelease) {
    AtEventEdge("GameAbout.PlainText", [this] { LinkClicked(); });
    // Returning true keeps the label from handling the release itself.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

namespace GameMethods {

namespace {
QPointer<GameAbout>& aboutWindow() {
  static QPointer<GameAbout> w;
  return w;
}
}  // namespace

void AboutWindow(const std::string& text, GameWindow* game) {
  QPointer<GameAbout>& w = aboutWindow();
  if (!w) w = new GameAbout(game);  // lives as long as the game window
  w->SetGameWindow(game);
  // Without a game window, the title keeps its earlier value, or "About" from the constructor.
  if (game) w->setWindowTitle(QStringLiteral("About ") + fromUtf8(game->globals().thegamename));
  w->SetAboutText(text);
  const bool interactive = Dialogs().interactive();
  // In the log, a non-interactive run records OK as the answer and an interactive one records
  // none.
  Log().dialog("about", text, "", interactive ? "" : "OK");
  if (interactive)
    Dialogs().showAbout(*w);
  else
    w->OKPressed();  // answered at once
}

// Null before the first AboutWindow call, and again if the dialog has been deleted.
GameAbout* AboutWindowInstance() {
  return aboutWindow().data();
}

}  // namespace GameMethods

}  // namespace qm
