#pragma once
// Game texts at the Qt boundary. Texts are UTF-8 byte strings; buttons and menus read '&' as
// the mark of a keyboard shortcut, so a game's caption or menu text doubles it to show as
// written.
#include <QString>
#include <string_view>

namespace qm {

inline QString fromUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

inline QString captionText(std::string_view s) {
  return fromUtf8(s).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace qm
