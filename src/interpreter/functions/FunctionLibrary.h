#pragma once
// The number and text functions that the interpreter answers itself (the sprite, sound, socket
// and file families answer theirs through the hooks in Functions.cpp first).
#include <cstdint>
#include <string>

#include "interpreter/CommandHandlers.h"
#include "interpreter/Interpreter.h"
#include "script/Numbers.h"

namespace qm::functions {

// A function's own check failed: report the message under the running script's location, and
// first set the exit marker when the function's rules say so.
void Report(Interpreter& in, const std::string& message, bool markExit);

// A call's arguments, read as commands read theirs: each evaluated in order, once, when the
// function asks for it; after an evaluation that leaves the game stopped nothing further is
// evaluated (stopped() is then true and the function yields 0 or the empty text).
class Args final : public ScriptArgs {
 public:
  using ScriptArgs::ScriptArgs;
  void ReportError(const std::string& message, bool markExit) override {
    functions::Report(in, message, markExit);
  }
};

// AskNumber and AskText: asks a[0] in the prompt with the length limit a[1] (none when missing
// or negative) and keeps the cancel for the scripts. False when the game stopped while the
// arguments were evaluated or the prompt was cancelled (or cannot be shown).
bool AskPrompt(Interpreter& in, Args& a, std::string& answer);

// The entry points' remaining work; the form of a call has been checked by the caller.
double NumberFunction0(Interpreter& in, uint32_t id);
double NumberFunction(Interpreter& in, uint32_t id, const uint32_t& argument);
std::string TextFunction0(Interpreter& in, uint32_t id);
std::string TextFunction(Interpreter& in, uint32_t id, const uint32_t& argument);

// The pure functions of one number (Sin, Abs, Floor, ...): the function applied to the
// evaluated argument; nullptr for any other ID.
using UnaryMath = double (*)(double);
UnaryMath unaryMath(uint32_t id);

// NumberArrayCount and StringArrayCount take an array index in the argument slot, not an operand.
bool TakesRawArgument(uint32_t id);
double ArrayCount(Interpreter& in, uint32_t id, uint32_t arrayIndex);

}  // namespace qm::functions
