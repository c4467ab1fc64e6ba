#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Every message the program shows the user, word for word, and how the run
// ends after it. Texts are UTF-8. Errors of the layers below carry facts (a
// kind, a value, a path, the system's reason); their words are here. Only
// faults of the installation or of the program itself (a font file that
// cannot be read, a layout element not found) bring their own text, shown as
// it is.

namespace app {

// Exit status of a run: 0 when the DANFE went out or there was nothing to
// print (the printing rule, a cancelled dialog); 2 for a bad argument; 1 when
// a step failed.
enum ExitStatus : int { kExitOk = 0, kExitFailed = 1, kExitBadArgument = 2 };

// A modal message box with one OK button; without a display, the line
// "caption: text" on standard error.
struct Message {
  std::string caption;
  std::string text;
  bool error_icon = false;
  // How the run ends once the user has read it; empty when the run goes on.
  std::optional<ExitStatus> ends_run;

  bool operator==(const Message&) const = default;
};

// No first argument, or an empty one.
Message InvalidArgument();
// The argument names no regular file; `path` as it was given.
Message FileNotFound(std::string_view path);
// A failed step: the error box, after which the empty main window stays
// open until the user closes it. A value of the data file that does not
// convert (invoice::ConversionError) is worded as the platform the program
// came from words it, "'1a' is not a valid integer value", and ends the run
// with kExitFailed like any failed step.
Message FailedStep(const std::exception& error);
// The emitter's logo did not load; the pass goes on without it.
Message LogoNotLoaded();
// A failure of a command of the preview window, which stays open.
Message PreviewCommandFailed(const std::exception& error);

// A failure that the program words itself: what() is the text for the user.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The texts of the failures that the program raises itself.
std::string NeedsWindowText(std::string_view option);
std::string DesktopModuleNotLoadedText(std::string_view path, std::string_view reason);

// What a failure says: its facts in words, or its own message.
std::string FailureText(const std::exception& error);

// The error box's text: the failure's text, and a full stop when its last
// character comes after "." in the code page (any letter, digit or
// non-ASCII character; not "!" or a quote).
std::string ErrorBoxText(std::string_view text);

}  // namespace app
