/*
 * Answers the function library's questions about the computer through Qt and the standard clock.
 * Queries that need the GUI first check hasGui, true only when the running application is a
 * QGuiApplication, and give 0, -1 or false otherwise; CanShowPrompts asks for more, a
 * QApplication, because prompts are widgets. Folder answers pass through folderText so that they
 * end in '/', and the long time format is the locale's own with its time-zone field removed.
 */
#include "interpreter/functions/PlatformQueries.h"

#include <QDate>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QRandomGenerator>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QTime>
#include <chrono>

#include "support/StringWidth.h"

namespace qm::PlatformQueries {

namespace {

bool hasGui() {
  // qobject_cast gives nullptr when no application exists or it is only a QCoreApplication.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

std::string folderText(const QString& path) {
  std::string s = QDir::toNativeSeparators(path).toStdString();
  // A '/' is appended unless the text already ends in one.
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}

// The locale's long time format without its time-zone field: the time "with seconds".
QString longTimeFormat(const QLocale& locale) {
  const QString format = locale.timeFormat(QLocale::LongFormat);
  QString out;
  bool quoted = false;
  for (const QChar c : format) {
    // Quote characters toggle literal mode and are kept; only an unquoted 't', the zone field, is
    // dropped. Example: "h:mm:ss AP t" becomes "h:mm:ss AP ", which simplified() trims to "h:mm:ss
    // AP".
    if (c == '\'') quoted = !quoted;
    if (!quoted && c == 't') continue;
    out.append(c);
  }
  return out.simplified();
}

}  // namespace

int64_t Ticks() {
  // The steady clock counts from the computer's start on the hosts we build for.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  // Whole seconds and the remaining milliseconds are converted apart; example: 2500 ms gives 2 *
  // 60 + 500 * 60 / 1000 = 150 ticks.
  return ms / 1000 * 60 + (ms % 1000) * 60 / 1000;
}

double RandomUnit() {
  return QRandomGenerator::global()->generateDouble();
}

int64_t ScreenCount() {
  return hasGui() ? int64_t(QGuiApplication::screens().size()) : 0;
}

int64_t ScreenDepth(int64_t k) {
  if (!hasGui()) return -1;
  const QList<QScreen*> screens = QGuiApplication::screens();
  // k counts from 1, so display 1 is screens.at(0).
  if (k < 1 || k > int64_t(screens.size())) return -1;
  return screens.at(qsizetype(k - 1))->depth();
}

int64_t FontCount() {
  return hasGui() ? int64_t(QFontDatabase::families().size()) : 0;
}

bool FontName(int64_t k, std::string& name) {
  if (!hasGui()) return false;
  const QStringList families = QFontDatabase::families();
  if (k < 1 || k > int64_t(families.size())) return false;
  name = families.at(qsizetype(k - 1)).toStdString();
  return true;
}

double TextWidth(const std::string& text, const std::string& font, double size) {
  return hasGui() ? GameMethods::StringWidth(text, font, size) : 0;
}

std::string DateText(bool longFormat) {
  return QLocale::system()
      .toString(QDate::currentDate(), longFormat ? QLocale::LongFormat : QLocale::ShortFormat)
      .toStdString();
}

std::string TimeText(bool longFormat) {
  const QLocale locale = QLocale::system();
  const QTime now = QTime::currentTime();
  return (longFormat ? locale.toString(now, longTimeFormat(locale))
                     : locale.toString(now, QLocale::ShortFormat))
      .toStdString();
}

std::string SystemFolder() {
#ifdef Q_OS_MACOS
  return "/System/";
#else
  return folderText(QDir::rootPath());
#endif
}

std::string PreferencesFolder() {
  return folderText(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

std::string TemporaryFolder() {
  return folderText(QDir::tempPath());
}

bool CanShowPrompts() {
  // Prompts are widgets: they need a QApplication, asked by class name so that the interpreter
  // stays clear of Qt Widgets.
  const QCoreApplication* app = QCoreApplication::instance();
  return app && app->inherits("QApplication");
}

}  // namespace qm::PlatformQueries
