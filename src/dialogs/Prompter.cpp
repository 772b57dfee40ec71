/*
 * Provides one modal prompt window with two modes, a text field or a pop-up menu of choices,
 * placed exactly over each other. setUpText or setUpChoice picks which one is used. AnswerPrompt
 * builds the window on the stack for a PromptRequest and fills it. It then hands the window to an
 * answer callback, either a real modal run or a scripted answer, and copies the result back only
 * on OK. Choices are 1-based outside this window and 0-based as combo box rows. didit records
 * whether OK or cancel ended the window.
 */
#include "dialogs/Prompter.h"
#include "dialogs/MenuDialogFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/NumberField.h"
#include "platform/DialogSeam.h"
#include "platform/QuitRequest.h"
#include "support/ThrottledYield.h"
#include "window/RuntimeMenu.h"

namespace qm {

namespace {

// Paints the system note icon.
class IconCanvas : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    // The 32-pixel icon drawn at 16, 16 sits centred in the 64-pixel canvas.
    p.drawPixmap(16, 16, icon.pixmap(32, 32));
  }
};

}  // namespace

Prompter::Prompter(QWidget* parent) : QDialog(parent) {
  setModal(true);
  menu_ = new RuntimeMenu(this);  // acts on the game window the prompt was made over, if any
  content_ = FrameDialogWithMenu(this, menu_);
  // The content keeps a fixed 424 by 142 size; all controls below use absolute positions within
  // it.
  content_->setFixedSize(kWidth, kHeight);

  Canvas1 = new IconCanvas(content_);
  Canvas1->setGeometry(20, 20, 64, 64);
  Prompt = new QLabel(content_);
  Prompt->setGeometry(104, 17, 300, 36);
  Prompt->setWordWrap(true);
  Prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Prompt->setTextFormat(Qt::PlainText);
  PopupMenu1 = new QComboBox(content_);
  PopupMenu1->setGeometry(104, 62, 300, 22);
  PopupMenu1->hide();
  EditField1 = new NumberField(content_);
  EditField1->setGeometry(PopupMenu1->geometry());  // exactly over the pop-up menu
  EditField1->setFrame(true);
  QPalette pal = EditField1->palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  // Forcing white base and black text keeps the field readable whatever the style's palette.
  EditField1->setPalette(pal);
  PushButton1 = new QPushButton(tr("OK"), content_);
  PushButton1->setGeometry(324, 102, 80, 20);
  PushButton1->setDefault(true);
  PushButton1->setAutoDefault(true);
  PushButton2 = new QPushButton(tr("Cancel"), content_);
  PushButton2->setGeometry(232, 102, 80, 20);
  PushButton2->setAutoDefault(false);

  // didit is set before accept, so a caller that reads it after exec sees true.
  connect(PushButton1, &QPushButton::clicked, this, [this] {
    didit = true;
    accept();
  });
  // Escape (reject) is the cancel button.
  connect(PushButton2, &QPushButton::clicked, this, &QDialog::reject);
  // Cancel, Escape and closing the window all end in rejected, so every way out other than OK
  // leaves didit false.
  connect(this, &QDialog::rejected, this, [this] { didit = false; });
}

void Prompter::setUpText(const QString& question, const QString& defaultText, int64_t maxLength,
                         bool numbersOnly) {
  EditField1->NumberMode = numbersOnly;
  setWindowTitle(tr("Question"));
  Prompt->setText(question);
  // A limit of 0 leaves the field's limit unchanged. Other values are clamped, so 100000 becomes
  // 32767 and -5 becomes 1.
  if (maxLength != 0) EditField1->setMaxLength(int(std::clamp<int64_t>(maxLength, 1, 32767)));
  EditField1->setText(defaultText);
  // Selecting the default text lets the first keystroke replace it.
  EditField1->selectAll();
  EditField1->setFocus();
}

void Prompter::setUpChoice(const QString& question, const QString& title) {
  EditField1->hide();
  PopupMenu1->show();
  setWindowTitle(title);
  Prompt->setText(question);
  PopupMenu1->setFocus();
}

void Prompter::addChoice(const QString& choice) {
  PopupMenu1->addItem(choice);
}

void Prompter::selectDefault(int64_t defaultIndex) {
  if (PopupMenu1->count() == 0) return;
  // For example, defaultIndex 0 selects row 0, and defaultIndex 5 with 2 choices selects row 1.
  const int64_t row = std::clamp<int64_t>(defaultIndex - 1, 0, PopupMenu1->count() - 1);
  PopupMenu1->setCurrentIndex(int(row));
}

QString Prompter::fieldText() const {
  return EditField1->text();
}

int64_t Prompter::chosenIndex() const {
  // An empty pop-up has current index -1, so this returns 0.
  return int64_t(PopupMenu1->currentIndex()) + 1;
}

void Prompter::enterText(const QString& text) {
  // Selecting everything first makes insert replace the whole field instead of adding at the
  // cursor.
  EditField1->selectAll();
  EditField1->insert(text);
}

bool Prompter::chooseIndex(int64_t oneBased) {
  // Out-of-range numbers such as 0 or count + 1 leave the selection as it was.
  if (oneBased < 1 || oneBased > PopupMenu1->count()) return false;
  PopupMenu1->setCurrentIndex(int(oneBased - 1));
  return true;
}

bool Prompter::chooseText(const QString& text) {
  for (int i = 0; i < PopupMenu1->count(); ++i)
    if (PopupMenu1->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
      PopupMenu1->setCurrentIndex(i);
      return true;
    }
  return false;
}

// The prompter is a local object, so it is destroyed on return or when an exception leaves this
// function.
bool AnswerPrompt(PromptRequest& request, const std::function<bool(Prompter&)>& answer) {
  Prompter p(request.parent);
  const QString question = QString::fromStdString(request.question);
  if (request.kind == PromptKind::Choice) {
    p.setUpChoice(question, QString::fromStdString(request.title));
    for (const std::string& choice : request.choices) {
      p.addChoice(QString::fromStdString(choice));
      // Long lists let timers and sockets run while they fill.
      YieldThrottled();
      // A pending quit stops the fill here rather than after the whole list.
      ThrowIfQuitting();
    }
    p.selectDefault(request.defaultIndex);
  } else {
    p.setUpText(question, QString::fromStdString(request.defaultText), request.maxLength,
                request.kind == PromptKind::Number);
  }
  // The request's text or chosen field is written only on OK; after a cancel it keeps its earlier
  // value.
  const bool ok = answer(p);
  if (ok && request.kind == PromptKind::Choice)
    request.chosen = p.chosenIndex();
  else if (ok)
    request.text = p.fieldText().toStdString();
  p.close();
  return ok;
}

}  // namespace qm
