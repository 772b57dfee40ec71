#pragma once
// The player on a person's desktop: whether there is a display to open windows on, and the
// application's icon.
#include <QString>

namespace qm {

// The one-line message for a run that needs a window system where there is none (no DISPLAY
// and no WAYLAND_DISPLAY, as over SSH); empty when there is one, for headless runs and for Qt
// platforms that need neither (offscreen, vnc, eglfs, ...). Call it before the application
// object exists: Qt aborts there without a display.
QString MissingDisplayMessage(bool headless);

// The icon every window of the player shows (built into the player).
void SetApplicationIcon();

}  // namespace qm
