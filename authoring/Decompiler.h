#pragma once
// The decompiler: any loaded game back into the game language. Compiling its text gives a game
// with the same records, scripts and operands (the pools' order and sharing aside), and for a
// game that qmc wrote, the same bytes; printing that game again gives the same text.
//
// What the language cannot say directly is written in its explicit forms (OPERAND, EXPR, JOIN,
// ARGS, COMMAND, PARAM, #n; docs/authoring.md), never dropped.
#include <string>

#include "data/GameData.h"

namespace qm::authoring {

std::string decompile(const GameData& game);

}  // namespace qm::authoring
