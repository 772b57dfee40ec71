#pragma once
// The card text into the text field: the RTF reader (support/RtfReader.h) works on a
// QTextDocument, which Qt Gui holds; this is its one use of a widget, so it lives with the shell.
#include <string>

class QTextEdit;

namespace qm {

// Replaces the whole styled contents of the text area by the card text. The fill is not an undo
// step; where the insertion point goes afterwards is the caller's business.
void InhabitTextArea(QTextEdit& area, const std::string& rtf);

}  // namespace qm
