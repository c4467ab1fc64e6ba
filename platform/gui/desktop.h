#pragma once

#include <string>

#include "platform/session/session.h"

namespace platform {

// The application object for the whole program, with the title "Danfe".
// Needs a display (or QT_QPA_PLATFORM=offscreen, as tests set). The dialogs speak
// Brazilian Portuguese, with Qt's translations from the system's Qt
// translations folder (Debian's qt6-translations-l10n); without them they
// stay English. Does nothing when an application object exists.
// It is not given the command line, so that no argument is taken for one of
// Qt's own options.
void StartApplication();

enum class MessageIcon { kNone, kError };

// A modal message box with one OK button, centred on the screen, returning
// when the user pressed OK. Texts are UTF-8. Needs a display.
void ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon);

// The main window "DANFE", empty, until the user closes it. Needs a display.
void ShowMainWindowUntilClosed();

}  // namespace platform
