/*
 * Builds alert and prompt requests from plain arguments, hands each to the seam returned by
 * Dialogs(), records the outcome with Log(), and only then calls ThrowIfQuitting(). The event is
 * therefore logged even when that last call throws. The alert routines share this order through
 * showAlert, which returns the pressed caption. MessageBox and the two Prompt forms repeat the
 * order inline because they log different data. ErrorToString reduces a captured exception to one
 * of a fixed set of kind names, and ExceptionDialog builds its message from that name.
 */
#include "platform/DialogTools.h"

#include <array>
#include <string_view>

#include "platform/AutomationLog.h"
#include "platform/DialogSeam.h"
#include "platform/QuitRequest.h"
#include "support/Errors.h"

namespace qm::DialogTools {

namespace {

// Shows the alert through the seam and logs it under the given kind.
std::string showAlert(std::string_view kind, const AlertRequest& request) {
  const std::string answer = Dialogs().alert(request);
  // Logging comes before the quit check so that a dialog closed by a quit request still leaves its
  // line, including the detail that only FatalVerbose fills.
  Log().dialog(kind, request.message, request.explanation, answer, request.detail);
  ThrowIfQuitting();
  return answer;
}

// Fills only the fields every alert shares. Captions and detail stay as AlertRequest
// default-constructs them unless the caller sets them afterwards.
AlertRequest makeAlert(AlertIcon icon, const std::string& message, const std::string& explanation,
                       bool beep) {
  AlertRequest s;
  s.icon = icon;
  s.message = message;
  s.explanation = explanation;
  s.beep = beep;
  return s;
}

}  // namespace

std::string QuickMessageDialog(int64_t icon, const std::string& message,
                               const std::string& explanation, const std::string& okCaption,
                               const std::string& cancelCaption, const std::string& altCaption,
                               bool beep) {
  // Any icon other than 0 picks caution. For example, icon 2 or -1 gives AlertIcon::Caution and
  // the log kind "caution".
  AlertRequest s =
      makeAlert(icon == 0 ? AlertIcon::Note : AlertIcon::Caution, message, explanation, beep);
  s.okCaption = okCaption;
  s.cancelCaption = cancelCaption;
  s.altCaption = altCaption;
  return showAlert(icon == 0 ? "note" : "caution", s);
}

// Passes an empty explanation, so the short and verbose forms reach the seam and the log the same
// way.
void Note(const std::string& message, bool beep) {
  NoteVerbose(message, "", beep);
}

void NoteVerbose(const std::string& message, const std::string& explanation, bool beep) {
  showAlert("note", makeAlert(AlertIcon::Note, message, explanation, beep));
}

// Same as Note: an empty explanation, with the log kind "caution".
void Caution(const std::string& message, bool beep) {
  CautionVerbose(message, "", beep);
}

void CautionVerbose(const std::string& message, const std::string& explanation, bool beep) {
  showAlert("caution", makeAlert(AlertIcon::Caution, message, explanation, beep));
}

void Fatal(const std::string& message) {
  FatalVerbose(message, "");
}

void FatalVerbose(const std::string& message, const std::string& explanation,
                  const std::string& detail) {
  // Fatal alerts always use the caution icon with the sound on, but log under "fatal" so they can
  // be told apart from ordinary cautions.
  AlertRequest alert = makeAlert(AlertIcon::Caution, message, explanation, true);
  alert.detail = detail;
  showAlert("fatal", alert);
}

// For example, ("NilObjectException", "the timer") gives: Sorry, an unexpected
// "NilObjectException" has occurred in the timer.
std::string ExceptionMessage(const std::string& errorName, const std::string& place) {
  return "Sorry, an unexpected \"" + errorName + "\" has occurred in " + place + ".";
}

void ExceptionDialog(std::exception_ptr error, const std::string& place) {
  const std::string name = ErrorToString(error);
  // EndException is not reported: it is rethrown unchanged, so the caller's quit handling sees it.
  // AtEventEdge turns it into RequestQuit. Every other kind, unknown ones included, gets the
  // caution alert with sound.
  if (name == "EndException") std::rethrow_exception(error);
  showAlert("exception", makeAlert(AlertIcon::Caution, ExceptionMessage(name, place),
                                   kExceptionExplanation, true));
}

std::string ErrorToString(const std::exception& error) {
  // The names the report knows, in the order they are tested; other kinds are unknown.
  static constexpr std::array<std::string_view, 8> known = {
      "NilObjectException",         "IllegalCastException",  "StackOverflowException",
      "OutOfBoundsException",       "TypeMismatchException", "OutOfMemoryException",
      "UnsupportedFormatException", "KeyNotFoundException"};
  // Kinds are compared as exact strings against the list, and the first match is returned as it
  // is. Any other kind collapses to "UnknownException".
  const std::string kind = ExceptionType(error);
  for (std::string_view name : known)
    if (kind == name) return kind;
  return "UnknownException";
}

std::string ErrorToString(std::exception_ptr error) {
  // Calling std::rethrow_exception on a null pointer is undefined behavior, so the null case is
  // answered before it.
  if (!error) return "UnknownException";
  try {
    std::rethrow_exception(error);
  } catch (const EndException&) {
    return "EndException";
  } catch (const std::exception& e) {
    return ErrorToString(e);
  } catch (...) {
    return "UnknownException";
  }
}

std::string ScriptErrorExplanation(const std::string& location, const std::string& message) {
  // For example, ("Card 3", "Bad index") gives "Event: Card 3", a newline, then "Error: Bad
  // index".
  return "Event: " + location + kLineEnd + "Error: " + message;
}

void ScriptErrorReport(const std::string& location, const std::string& message) {
  AlertRequest s = makeAlert(AlertIcon::Caution, kScriptErrorMessage,
                             ScriptErrorExplanation(location, message), true);
  // Only the OK caption is set; cancel and alternate stay empty, so the alert shows the single
  // "Quit" button.
  s.okCaption = "Quit";
  showAlert("error", s);
}

// The seam's message() returns no answer, so the log records a fixed "OK" and an empty
// explanation.
void MessageBox(const std::string& text) {
  Dialogs().message(text);
  Log().dialog("message", text, "", "OK");
  ThrowIfQuitting();
}

bool Prompt(const std::string& question, const std::string& defaultText, int64_t maxLength,
            std::string& result, bool numbersOnly, QWidget* parent) {
  PromptRequest request;
  request.kind = numbersOnly ? PromptKind::Number : PromptKind::Text;
  request.question = question;
  request.defaultText = defaultText;
  request.maxLength = maxLength;
  request.parent = parent;
  const bool ok = Dialogs().prompt(request);
  // On Cancel, result is cleared rather than left as it was. The request text is moved out because
  // the request is discarded afterwards.
  result = ok ? std::move(request.text) : std::string();
  const char* kind = numbersOnly ? "number" : "text";
  // Cancel is logged with nullptr instead of an answer, so it can be told apart in the log from OK
  // on an empty text.
  if (ok)
    Log().prompt(kind, question, result);
  else
    Log().prompt(kind, question, nullptr);
  ThrowIfQuitting();
  return ok;
}

bool Prompt(const std::string& question, const std::string& title,
            const std::vector<std::string>& choices, int64_t& chosen, int64_t defaultIndex,
            QWidget* parent) {
  PromptRequest request;
  request.kind = PromptKind::Choice;
  request.question = question;
  request.title = title;
  request.choices = choices;
  request.defaultIndex = defaultIndex;
  request.parent = parent;
  const bool ok = Dialogs().prompt(request);
  // On Cancel, chosen keeps the caller's value, and the log records no index.
  if (ok) chosen = request.chosen;
  if (ok)
    Log().prompt("choice", question, chosen);
  else
    Log().prompt("choice", question, nullptr);
  ThrowIfQuitting();
  return ok;
}

}  // namespace qm::DialogTools
