#pragma once
// The script side of networking: the socket commands and the
// functions SocketConnected, SocketExists, ListenSocket, OpenSocketGroup and FetchURL, with their
// order of evaluation, their checks of the running flag and their messages. The interpreter
// hands each of them its arguments through NetScript::Args (see docs/network.md for the wiring).
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/CommandParams.h"

namespace qm {

class GameNetwork;

namespace NetScript {

// A command's or a function call's arguments, evaluated on demand, and the error report.
using Args = CommandParams;

// One function per socket command, named as the command.
using SocketCommandFunction = void(Args& args, GameNetwork& network);
SocketCommandFunction SocketCreate, SocketConnectCmd, SocketSendCommand, SocketClose, SocketFree,
    SocketWriteCmd, SocketGroupClose;

// Number functions (single-argument form): 1 or 0.
double SocketConnected(Args& args, GameNetwork& network);
double SocketExists(Args& args, GameNetwork& network);

// Text functions (argument lists).
std::string ListenSocket(Args& args, GameNetwork& network);
std::string OpenSocketGroup(Args& args, GameNetwork& network);
// Both forms: the URL, then in the list form the time limit in seconds (10 without it).
// A host the network does not allow gives URLError = kNotAllowedError and an empty text.
std::string FetchURL(Args& args, int64_t& UrlContentsErr, const GameNetwork* network = nullptr);

} // namespace NetScript
} // namespace qm
