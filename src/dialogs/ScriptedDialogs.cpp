/*
 * Answers every dialog from a queue of scripted answers, and each dialog takes at most one through
 * next. Alerts compare the answer's text with the button captions; prompts run the real Prompter
 * through AnswerPrompt and enter text or pick a choice in it. An answer that fits no button or
 * choice goes to warn_, and the dialog falls back to OK for alerts or cancel for prompts.
 */
#include "dialogs/ScriptedDialogs.h"

#include <QString>
#include <cstdio>

#include "dialogs/Prompter.h"

namespace qm {

namespace {
bool sameCaption(const std::string& a, const std::string& b) {
  // An empty caption never matches, so a missing cancel or alternative button cannot be pressed.
  return !b.empty() &&
         QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}
}  // namespace

ScriptedDialogs::ScriptedDialogs()
    : warn_([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }) {}

bool ScriptedDialogs::next(QueuedAnswer& answer) {
  if (answers_.empty()) return false;
  answer = std::move(answers_.front());
  answers_.pop_front();
  return true;
}

std::string ScriptedDialogs::alert(const AlertRequest& request) {
  QueuedAnswer a;
  // With nothing queued, the OK caption is pressed.
  if (!next(a)) return request.okCaption;
  switch (a.kind) {
    case QueuedAnswer::Kind::Answer:
      // Captions are tried in the order OK, cancel, alternative, and the first match wins.
      for (const std::string* caption :
           {&request.okCaption, &request.cancelCaption, &request.altCaption})
        if (sameCaption(a.text, *caption)) return *caption;
      warn_("answer \"" + a.text + "\" names no button of the alert \"" + request.message +
            "\": pressed " + request.okCaption);
      return request.okCaption;
    case QueuedAnswer::Kind::Cancel:
      if (!request.cancelCaption.empty()) return request.cancelCaption;
      warn_("cancel: the alert \"" + request.message + "\" has no cancel button: pressed " +
            request.okCaption);
      return request.okCaption;
    case QueuedAnswer::Kind::Choose:
      warn_("choose: the alert \"" + request.message + "\" is not a choice: pressed " +
            request.okCaption);
      return request.okCaption;
  }
  return request.okCaption;
}

void ScriptedDialogs::message(const std::string& text) {
  AlertRequest request;
  request.message = text;
  // The message still consumes one queued answer, and the pressed caption is discarded.
  alert(request);
}

bool ScriptedDialogs::prompt(PromptRequest& request) {
  return AnswerPrompt(request,
                      [this, kind = request.kind](Prompter& p) { return answer(p, kind); });
}

bool ScriptedDialogs::answer(Prompter& prompter, PromptKind kind) {
  QueuedAnswer a;
  // With nothing queued, the prompt is cancelled.
  if (!next(a)) return false;
  switch (a.kind) {
    case QueuedAnswer::Kind::Cancel: return false;
    case QueuedAnswer::Kind::Answer:
      if (kind != PromptKind::Choice) {
        // A text or number prompt always accepts the answer; the field filters and cuts it as
        // typing would.
        prompter.enterText(QString::fromStdString(a.text));
        return true;
      }
      if (prompter.chooseText(QString::fromStdString(a.text))) return true;
      warn_("answer \"" + a.text + "\" is none of the choices: cancelled");
      return false;
    case QueuedAnswer::Kind::Choose:
      if (kind != PromptKind::Choice) {
        warn_("choose " + std::to_string(a.choice) + ": the prompt is not a choice: cancelled");
        return false;
      }
      if (prompter.chooseIndex(a.choice)) return true;
      warn_("choose " + std::to_string(a.choice) + ": no such choice: cancelled");
      return false;
  }
  return false;
}

}  // namespace qm
