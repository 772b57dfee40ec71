#pragma once
// The one route of fatal messages (load failures, unhandled start-up errors): the fatal dialog
// with its explanation, through the dialog seam and into the automation log.
#include <QString>
#include <string>

namespace qm {

// gameFolder, when given, is named below the explanation: the folder the game was read from.
void ReportFatal(const std::string& message, const std::string& explanation,
                 const QString& gameFolder = {});

}  // namespace qm
