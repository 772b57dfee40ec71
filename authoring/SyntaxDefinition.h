#pragma once
// A syntax-highlighting definition of the game language for KSyntaxHighlighting (Kate, KWrite,
// Qt Creator), generated from the same tables as the language, so that it names every command,
// function and event the player has. packaging/quillmark-game.xml is its output (a test keeps
// them equal; scripts/authoring-reference rewrites it).
#include <string>

namespace qm::authoring {

std::string kateSyntaxDefinition();

}  // namespace qm::authoring
