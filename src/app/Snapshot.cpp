/*
 * Turns a running game window into one JSON object and saves it, or saves the window's content as
 * a PNG. Snapshot takes the current card, title, position, content size, text field and the
 * variable tables, and the helpers below convert numbers, strings and sprites. WriteSnapshot
 * writes that object as one compact line. It fails with the file's error text when the file cannot
 * be opened or is written short.
 */
#include "app/Snapshot.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPixmap>
#include <cmath>

#include "window/GameCanvas.h"
#include "window/GameWindow.h"
#include "window/SelectAllArea.h"
#include "window/WindowZoom.h"

namespace qm {

namespace {

// JSON has no form for NaN or infinity, so such values become null (a default QJsonValue) rather
// than an invalid document.
QJsonValue number(double x) {
  return std::isfinite(x) ? QJsonValue(x) : QJsonValue();
}

QJsonArray numbers(const std::vector<double>& values) {
  QJsonArray a;
  for (double x : values) a.append(number(x));
  return a;
}

QJsonArray strings(const std::vector<std::string>& values) {
  QJsonArray a;
  for (const std::string& s : values) a.append(QString::fromStdString(s));
  return a;
}

QJsonObject sprite(int64_t slot, const QMSprite& s) {
  // The size drawn: the prepared picture, or the source before the sprite was prepared.
  const QSize size = s.Final.isNull() ? s.MyPicture.size() : s.Final.size();
  return {{"slot", qint64(slot)},  {"x", qint64(s.x)},        {"y", qint64(s.y)},
          {"width", size.width()}, {"height", size.height()}, {"hidden", s.hidden}};
}

}  // namespace

QJsonObject Snapshot(const GameWindow& window) {
  const GameGlobals& g = window.globals();
  QJsonObject o;
  o["card"] = qint64(window.CurrentCard());
  o["title"] = window.windowTitle();
  o["left"] = window.Position().x();
  o["top"] = window.Position().y();
  o["width"] = window.ContentSize().width();
  o["height"] = window.ContentSize().height();
  o["field"] = window.GameField()->toPlainText();
  o["numbers"] = numbers(g.NumberVariables);
  o["strings"] = strings(g.StringVariables);
  QJsonArray numArrays, strArrays;
  for (const QMNumArray& a : g.NumberArrays) numArrays.append(numbers(a.thearray));
  for (const QMStrArray& a : g.StringArrays) strArrays.append(strings(a.thearray));
  o["numarrays"] = numArrays;
  o["strarrays"] = strArrays;
  QJsonArray sprites;
  // Every slot from 1 to kLastSlot is scanned and a null result is skipped, so the array lists
  // only the slots that hold a sprite, in ascending slot order.
  for (int64_t slot = 1; slot <= LiveSprites::kLastSlot; ++slot)
    if (const QMSprite* s = window.liveSprites.At(slot)) sprites.append(sprite(slot, *s));
  o["sprites"] = sprites;
  return o;
}

bool WriteSnapshot(const GameWindow& window, const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    if (error) *error = file.errorString();
    return false;
  }
  // The trailing newline makes the file exactly one line.
  const QByteArray json = QJsonDocument(Snapshot(window)).toJson(QJsonDocument::Compact) + '\n';
  // A partial write counts as failure, like a failed open.
  if (file.write(json) != json.size()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

bool SaveScreenshot(GameWindow& window, const QString& path, bool zoomed) {
  // Zoomed shots come from ZoomedContentImage; otherwise the content widget is grabbed at its own
  // size.
  if (zoomed) return ZoomedContentImage(window).save(path, "PNG");
  return window.Content()->grab().save(path, "PNG");
}

}  // namespace qm
