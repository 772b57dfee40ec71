#pragma once
// Compares two loaded games the way the player sees them: settings, libraries, cards and their
// records, methods, menu items, and every script, command, operand, list and expression reached
// from them, as the interpreter reads them (raw list positions as values, operand positions as
// operands). Where the pools keep them and which parts they share may differ.
#include <string>

#include "data/GameData.h"

namespace qm::test {

// "" when the games are the same, else where they first differ.
std::string gameDifference(const GameData& a, const GameData& b);

}  // namespace qm::test
