#pragma once
// What the function library asks of the computer rather than of the game window: the clock,
// the random source, displays, fonts, dates and times, special folders. Everything that needs
// the GUI toolkit answers 0 or "" when no GUI application exists.
#include <cstdint>
#include <string>

namespace qm::PlatformQueries {

// Sixtieths of a second since the computer started.
int64_t Ticks();
// Uniform in [0, 1).
double RandomUnit();
int64_t ScreenCount();
// Colour depth in bits of display k (from 1); -1 when there is no such display.
int64_t ScreenDepth(int64_t k);
int64_t FontCount();
// Name of installed font k (from 1); false when there is no such font.
bool FontName(int64_t k, std::string& name);
double TextWidth(const std::string& text, const std::string& font, double size);
// Today's date and the time now in the system locale's long or short format; the long time
// has seconds.
std::string DateText(bool longFormat);
std::string TimeText(bool longFormat);
// Native folder paths ending in "/".
std::string SystemFolder();
std::string PreferencesFolder();
std::string TemporaryFolder();
// Modal prompts need a widget application.
bool CanShowPrompts();

}  // namespace qm::PlatformQueries
