/*
 * Builds a Markdown reference of the game language from the tables in Language.h. The sections
 * come in a fixed order: game and card events, commands, four function tables, menu actions, paint
 * modes and reserved words. Small helpers write one table each. parameters turns a command's or
 * function's shape string into a list of words, statementForm adds the statement syntax of
 * commands that have one, and escaped keeps a '|' in a meaning from splitting a table cell. The
 * headings start at level three, so the text fits under higher headings of a larger document.
 */
#include "authoring/Reference.h"

#include <span>

#include "authoring/Language.h"

namespace qm::authoring {

namespace {

// Maps one shape character to the word shown for that position; any character not listed here,
// including letters the tables may add later, reads as "whole number".
const char* positionName(char c) {
  switch (c) {
    case 'n': return "number";
    case 't': return "text";
    case 'x': return "value";
    case '@': return "target";
    case 'a': return "array";
    case 'v': return "variable";
    case 's': return "script";
    case '#': return "number array";
    case '$': return "text array";
    default: return "whole number";
  }
}

// A shape as words: "number, text [, number, number]".
std::string parameters(std::string_view shape) {
  // Commas separate positions, but '[' does not set first, so a shape that starts with an optional
  // part gets no leading comma. For example, "nt[nn]" gives "number, text [, number, number]" and
  // "[n]" gives "[number]".
  std::string out;
  bool first = true;
  for (size_t i = 0; i < shape.size(); ++i) {
    const char c = shape[i];
    if (c == '[') {
      out += first ? "[" : " [";
      continue;
    }
    if (c == ']') {
      out += "]";
      continue;
    }
    // A parenthesised group is a repeating list. Its positions are written in braces followed by
    // "...", and the loop then stops, so nothing after the closing ')' is written. For example,
    // "n(tx)" gives "number, {text, value} ...".
    if (c == '(') {
      const size_t close = shape.find(')', i);
      out += std::string(first ? "" : ", ") + "{";
      bool inner = true;
      for (size_t k = i + 1; k < close; ++k) {
        out += std::string(inner ? "" : ", ") + positionName(shape[k]);
        inner = false;
      }
      out += "} ...";
      break;
    }
    out += std::string(first ? "" : ", ") + positionName(c);
    first = false;
  }
  // An empty shape gives "-", so the Parameters cell is never blank.
  return out.empty() ? "-" : out;
}

// How a command with its own statement is written.
const char* statementForm(const CommandInfo& c) {
  // The code is cast to Cmd to select the commands that have statement syntax of their own. Every
  // other command gets an empty Written cell; the text above the table says these are written as
  // COMMAND name.
  switch (Cmd(c.code)) {
    case Cmd::SetString: return "`target$ = text` (text variable or element, WindowTitle)";
    case Cmd::SetNumber: return "`target = number` (array element, window, card, sprite position)";
    case Cmd::SetNumberVariable: return "`variable = number`";
    case Cmd::Return: return "`RETURN [value]`";
    case Cmd::Select: return "`SELECT CASE` ... `END SELECT`";
    case Cmd::For: return "`FOR v = a TO b` ... `NEXT`";
    case Cmd::If: return "`IF a op b THEN` ... `END IF`";
    case Cmd::If2: return "`IF2 a op b THEN` ... `END IF`";
    case Cmd::ExitFor: return "`EXIT FOR`";
    case Cmd::DimNumberArray:
    case Cmd::DimStringArray: return "`DIM name(count)`";
    case Cmd::ResizeNumberArray:
    case Cmd::ResizeStringArray: return "`REDIM name(count)`";
    default: return "";
  }
}

// A backslash goes before each '|', so Markdown does not read it as a column break. Only the
// meaning texts are passed through this.
std::string escaped(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

void functionTable(std::string& out, const char* title, std::span<const FunctionInfo> list,
                   bool withArguments) {
  out += "#### " + std::string(title) + "\n\n";
  out += withArguments ? "| Function | Arguments | Form | ID | Result |\n|---|---|---|---|---|\n"
                       : "| Function | ID | Result |\n|---|---|---|\n";
  for (const FunctionInfo& f : list) {
    out += "| `" + std::string(f.name) + "` | ";
    if (withArguments) {
      // Any form that is neither Single nor List is shown as "one or list".
      const char* form = f.form == FunctionForm::Single ? "one"
                         : f.form == FunctionForm::List ? "list"
                                                        : "one or list";
      out += parameters(f.shape) + " | " + form + " | ";
    }
    out += std::to_string(f.id) + " | " + escaped(f.meaning) + " |\n";
  }
  out += "\n";
}

// Card events get "Card N" in front of their location, which shows the card number that error
// reports put before it; game events show the location alone.
void eventTable(std::string& out, std::span<const SlotInfo> slots, bool card) {
  out += "| Event | Slot | Runs when | Location in error reports |\n|---|---|---|---|\n";
  for (const SlotInfo& s : slots) {
    out += "| `" + std::string(s.name) + "` | " + std::to_string(s.slot) + " | " + s.event +
           " | " + (card ? "Card N" : "") + s.location + " |\n";
  }
  out += "\n";
}

void valueTable(std::string& out, std::span<const NamedValue> values) {
  out += "| Name | Value | Meaning |\n|---|---|---|\n";
  for (const NamedValue& v : values)
    out += "| `" + std::string(v.name) + "` | " + std::to_string(v.value) + " | " + v.meaning + " |\n";
  out += "\n";
}

}  // namespace

// Each table ends with a blank line, which separates it from the next heading.
std::string referenceText() {
  std::string out;
  out += "### Events\n\n";
  out += "Game events (`ON name` outside any card):\n\n";
  eventTable(out, globalSlots(), false);
  out += "Card events (`ON name` inside a `CARD`):\n\n";
  eventTable(out, cardSlots(), true);

  out += "### Commands\n\n";
  out += "Every command of the player, by its name; the code is the number the game file stores. "
         "A command that has a statement of its own is written that way (or as "
         "`COMMAND name ...`).\n\n";
  out += "| Command | Parameters | Code | What it does | Written |\n|---|---|---|---|---|\n";
  for (const CommandInfo& c : allCommands()) {
    out += "| `" + std::string(c.name) + "` | " + parameters(c.shape) + " | " +
           std::to_string(c.code) + " | " + escaped(c.meaning) + " | " + statementForm(c) + " |\n";
  }
  out += "\n";

  out += "### Functions\n\n";
  out += "A function without arguments is written by its name alone (`MouseX`); one with "
         "arguments with them in parentheses (`Round(x)`). Form: *one* functions take their "
         "argument directly, *list* functions an argument list, *one or list* either.\n\n";
  functionTable(out, "Number functions without arguments", numFunctionsNoParams(), false);
  functionTable(out, "Number functions with arguments", numFunctionsWithParams(), true);
  functionTable(out, "Text functions without arguments", strFunctionsNoParams(), false);
  functionTable(out, "Text functions with arguments", strFunctionsWithParams(), true);

  out += "### Menu actions\n\nThe `MENU` of a button or click area:\n\n";
  valueTable(out, menuActions());
  out += "### Paint modes\n\nA card's `PaintMode`:\n\n";
  valueTable(out, paintModes());

  out += "### Reserved words\n\n";
  // The reserved words are joined with commas on one line, each in code marks, with a single
  // newline after the last.
  bool first = true;
  for (std::string_view w : reservedWords()) {
    out += std::string(first ? "" : ", ") + "`" + std::string(w) + "`";
    first = false;
  }
  out += "\n";
  return out;
}

}  // namespace qm::authoring
