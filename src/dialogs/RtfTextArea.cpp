/*
 * Replaces the text area's contents with the RTF reader's output while undo is off, then restores
 * the earlier undo setting, so neither the clear nor the fill is undoable.
 */
#include "dialogs/RtfTextArea.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "support/RtfReader.h"

namespace qm {

void InhabitTextArea(QTextEdit& area, const std::string& rtf) {
  QTextDocument& document = *area.document();
  const bool undo = document.isUndoRedoEnabled();
  document.setUndoRedoEnabled(false);
  area.clear();
  QTextCursor cursor(&document);
  readRtf(rtf, cursor);
  document.setUndoRedoEnabled(undo);
}

}  // namespace qm
