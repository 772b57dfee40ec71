/*
 * Decides which game folder the player opens, through a dialog listing recent games and the
 * bundled folder or, without a person, through leading replay commands. Every path, whether from
 * the list, the file dialog, a drop or a replay line, goes through GameFolderOf and then
 * HoldsGame, which wants quillmark.dat as a plain file there. ChooseGameIfWanted is the entry
 * point and returns false only when no game was chosen.
 */
#include "app/GameChooser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "app/Options.h"
#include "data/GameGlobals.h"
#include "data/GameLoader.h"
#include "platform/AutomationLog.h"
#include "support/PlainFiles.h"

namespace qm {

namespace {

// The settings record leads the data file; a name longer than this is no game's.
constexpr qint64 kMaxSettingsRecord = 64 * 1024;

// Shown in the problem label and written to the automation log when a path's folder holds no game.
const char* const kNoGame = "Can't find quillmark.dat.";

QString folderLine(const QString& folder) {
  return "Game folder: " + QDir::toNativeSeparators(folder);
}

// A folder or quillmark.dat picked: a file is accepted as it is (Directory mode alone would only
// take folders).
class GameFolderDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  // A selected file is accepted at once, since Directory mode's own accept would refuse it;
  // openPath later turns it into its folder.
  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && QFileInfo(files.first()).isFile())
      done(QDialog::Accepted);
    else
      QFileDialog::accept();
  }
};

// The chooser without a person: one log line per round, answered by the replay's leading
// answer (a path), choose (a row) and cancel lines.
void logRound(const std::vector<RecentGame>& games, const JsonValue& answer,
              const QString& problemFolder = {}) {
  // One hand-built JSON object per round: each game's name, folder and ISO last-played time or
  // null, then the answer.
  std::string line = "{\"ev\":\"chooser\",\"games\":[";
  for (size_t i = 0; i < games.size(); ++i) {
    const RecentGame& g = games[i];
    if (i) line += ',';
    line += "{\"name\":" + JsonQuote(g.name.toStdString()) +
            ",\"folder\":" + JsonQuote(g.folder.toStdString()) + ",\"played\":" +
            (g.played.isValid() ? JsonQuote(g.played.toString(Qt::ISODate).toStdString())
                                : std::string("null")) +
            "}";
  }
  line += "],\"answer\":" + JsonText(answer);
  // A path that held no game also carries the message and the folder that was checked, as the
  // dialog would show them.
  if (!problemFolder.isEmpty())
    line += ",\"message\":" + JsonQuote(kNoGame) +
            ",\"folder\":" + JsonQuote(problemFolder.toStdString());
  line += '}';
  Log().rawLine(line);
}

// Consumes leading Answer, Choose and Cancel commands, one round each, until one opens a game. For
// example, an Answer naming a folder without a game and then Choose 2 log two rounds and consume
// both commands.
bool answerWithoutPerson(const std::vector<RecentGame>& games, QString& folder,
                         std::vector<ReplayCommand>& replay) {
  using Kind = ReplayCommand::Kind;
  size_t taken = 0;
  bool opened = false;
  while (!opened) {
    // Running out, or meeting a command meant for later, logs a null-answer round and leaves that
    // command in place.
    if (taken == replay.size() || (replay[taken].kind != Kind::Answer &&
                                   replay[taken].kind != Kind::Choose &&
                                   replay[taken].kind != Kind::Cancel)) {
      logRound(games, nullptr);
      break;
    }
    const ReplayCommand& c = replay[taken++];
    QString path;
    if (c.kind == Kind::Answer) {
      path = c.text;
    } else if (c.kind == Kind::Choose && c.a >= 1 && c.a <= int64_t(games.size())) {
      path = games[size_t(c.a - 1)].folder;
    } else {
      // Cancel, or a row outside 1 to the list's size, closes the chooser; only the bad row is
      // reported on stderr.
      if (c.kind == Kind::Choose)
        std::fprintf(stderr, "choose %lld: the chooser lists %zu games: closed\n",
                     static_cast<long long>(c.a), games.size());
      logRound(games, nullptr);
      break;
    }
    const QString candidate = GameFolderOf(path);
    if (HoldsGame(candidate)) {
      logRound(games, candidate.toStdString());
      folder = candidate;
      opened = true;
    } else {
      // A miss logs the path as given and the folder checked, then the next command gets its turn.
      logRound(games, path.toStdString(), candidate);
    }
  }
  // Only consumed commands are removed; the rest of the replay goes on to the game.
  replay.erase(replay.begin(), replay.begin() + std::ptrdiff_t(taken));
  return opened;
}

}  // namespace

// A file stands for the folder holding it, anything else for itself; e.g. an existing
// /g/x/../quillmark.dat becomes /g.
QString GameFolderOf(const QString& path) {
  const QFileInfo info(path);
  return QDir::cleanPath(info.isFile() ? info.absolutePath() : info.absoluteFilePath());
}

bool HoldsGame(const QString& folder) {
  return !folder.isEmpty() && IsPlainFile(QDir(folder).filePath(kDataFileName));
}

// The file starts with a two-byte big-endian record length; bytes 0x01 0x2C give 300. The read is
// capped at kMaxSettingsRecord, and a failed open or short head gives an empty name.
QString GameNameIn(const QString& folder) {
  QFile file;
  if (!OpenPlainFile(file, QDir(folder).filePath(kDataFileName), QIODevice::ReadOnly)) return {};
  const QByteArray head = file.read(2);
  if (head.size() != 2) return {};
  const qint64 length = (qint64(uint8_t(head[0])) << 8) | uint8_t(head[1]);
  const QByteArray record = file.read(std::min(length, kMaxSettingsRecord));
  GameGlobals settings;
  try {
    settings.ImportGlobals(record.toStdString());
  } catch (const std::exception&) {
    // A record cut short still gives the name when it came before the cut.
  }
  return QString::fromStdString(settings.thegamename);
}

// The bundled folder is appended, unplayed, only when it holds a game and no recent entry resolves
// to the same folder.
std::vector<RecentGame> ChooserList(const QString& bundledFolder) {
  std::vector<RecentGame> games = RecentGames::Load();
  if (HoldsGame(bundledFolder)) {
    const QString bundled = GameFolderOf(bundledFolder);
    const bool listed = std::any_of(games.begin(), games.end(), [&](const RecentGame& g) {
      return GameFolderOf(g.folder) == bundled;
    });
    if (!listed) games.push_back(RecentGame{GameNameIn(bundled), bundled, {}});
  }
  return games;
}

// With no games the list and Play are hidden and Open is the default; otherwise the first row
// becomes current, which enables Play through the currentItemChanged connection made before it.
GameChooser::GameChooser(std::vector<RecentGame> games, QWidget* parent)
    : QDialog(parent), games_(std::move(games)) {
  setWindowTitle("Quillmark Player");
  setAcceptDrops(true);

  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(games_.empty()
                                 ? "Open a game folder, or drop one (or its quillmark.dat) here."
                                 : "Choose a game, open a game folder, or drop one here.",
                             this);
  heading->setWordWrap(true);
  layout->addWidget(heading);

  list_ = new QTreeWidget(this);
  list_->setHeaderLabels({"Game", "Folder", "Last played"});
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  list_->setUniformRowHeights(true);
  const QLocale locale;
  for (const RecentGame& g : games_) {
    auto* row = new QTreeWidgetItem(list_);
    row->setText(0, g.name.isEmpty() ? QFileInfo(g.folder).fileName() : g.name);
    row->setText(1, QDir::toNativeSeparators(g.folder));
    row->setToolTip(1, row->text(1));
    row->setText(2, g.played.isValid() ? locale.toString(g.played, QLocale::ShortFormat)
                                       : QString());
  }
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  list_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  list_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  list_->setVisible(!games_.empty());
  layout->addWidget(list_, 1);

  problem_ = new QLabel(this);
  problem_->setWordWrap(true);
  problem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  problem_->hide();
  layout->addWidget(problem_);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* open = buttons->addButton("Open a game folder…", QDialogButtonBox::ActionRole);
  play_ = buttons->addButton("Play", QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  play_->setEnabled(false);
  play_->setVisible(!games_.empty());
  layout->addWidget(buttons);

  connect(open, &QPushButton::clicked, this, &GameChooser::openFolderDialog);
  connect(buttons, &QDialogButtonBox::accepted, this, &GameChooser::playSelected);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QTreeWidget::itemActivated, this, [this] { playSelected(); });
  connect(list_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current) { play_->setEnabled(current != nullptr); });
  if (!games_.empty()) {
    list_->setCurrentItem(list_->topLevelItem(0));
    play_->setDefault(true);
  } else {
    open->setDefault(true);
  }
  resize(games_.empty() ? QSize(460, 120) : QSize(640, 320));
}

// On a miss the dialog stays open showing the checked folder, escaped because the label text
// carries markup; on success the folder is kept for chosenFolder.
bool GameChooser::openPath(const QString& path) {
  const QString folder = GameFolderOf(path);
  if (!HoldsGame(folder)) {
    problem_->setText("<b>" + QString(kNoGame).toHtmlEscaped() + "</b><br>" +
                      folderLine(folder).toHtmlEscaped());
    problem_->show();
    return false;
  }
  chosen_ = folder;
  accept();
  return true;
}

void GameChooser::playSelected() {
  const int row = list_->indexOfTopLevelItem(list_->currentItem());
  // Both the Play button and activating a row land here; with no current item the row is -1 and
  // nothing happens.
  if (row >= 0 && row < int(games_.size())) openPath(games_[size_t(row)].folder);
}

void GameChooser::openFolderDialog() {
  const QString start = games_.empty() ? QDir::homePath() : QFileInfo(games_[0].folder).path();
  GameFolderDialog dialog(this, "Open a game folder", start);
  dialog.setFileMode(QFileDialog::Directory);
  // Files stay visible so that a quillmark.dat can be picked as well as its folder.
  dialog.setOption(QFileDialog::ShowDirsOnly, false);
  // The Qt dialog is used so that GameFolderDialog's accept override takes effect.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setNameFilter("Quillmark games (quillmark.dat)");
  dialog.setLabelText(QFileDialog::Accept, "Open");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  openPath(dialog.selectedFiles().first());
}

// Only the first URL counts; whether it holds a game is checked on drop.
void GameChooser::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.first().isLocalFile()) event->acceptProposedAction();
}

void GameChooser::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  openPath(urls.first().toLocalFile());
}

// Returns true to go on with folder, whether given, chosen or unchanged. A person sees the chooser
// when choose was asked or the bundled folder holds no game; automation answers from the replay
// only when choose was asked.
bool ChooseGameIfWanted(const Options& options, QString& folder,
                        std::vector<ReplayCommand>& replay) {
  if (!options.gameDir.isEmpty() || !options.watchSource.isEmpty()) return true;
  const bool person = !options.nonInteractive();
  // Automation keeps its old way (the bundled folder, or the load failure) unless it asks.
  if (!options.choose && !(person && !HoldsGame(folder))) return true;
  std::vector<RecentGame> games = ChooserList(folder);
  if (!person) return answerWithoutPerson(games, folder, replay);
  GameChooser chooser(std::move(games));
  if (chooser.exec() != QDialog::Accepted) return false;
  folder = chooser.chosenFolder();
  return true;
}

}  // namespace qm
