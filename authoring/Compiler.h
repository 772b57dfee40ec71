#pragma once
// The compiler of the game language: source text in, quillmark.dat bytes out.
//
// The game file it writes depends only on the game the source describes, never on the order of
// the declarations or on how a script is written (in place or as a named SCRIPT): the pools are
// laid out by one fixed walk over the game (settings and declarations, the game's event scripts,
// the cards, the methods, the menu items, then every script in the order it was first named, one
// at a time). That is what makes the round trip of qmdump --source byte-identical.
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/Diagnostics.h"

namespace qm::authoring {

struct CompileOptions {
  // Read INCLUDE and TEXT FILE files, and check that the pictures and sounds named exist. Off:
  // nothing outside the source is touched (tests, the fuzz target).
  bool useFiles = true;
  // Replaces the game's FirstCard (live editing restarts the game on the card that showed).
  std::optional<uint16_t> firstCard;
};

// A picture or sound the game names: copied into the game folder under its name.
struct CompanionFile {
  std::string name;    // as the game file names it, relative to the game folder
  QString source;      // the file to copy
};

struct Compiled {
  std::string bytes;  // quillmark.dat; empty when there were errors
  std::vector<CompanionFile> files;
  std::vector<QString> readFiles;  // the sources and text files read (live editing watches them)
};

// Compiles the source file with this number in diagnostics (and what it includes).
Compiled compile(Diagnostics& diagnostics, uint32_t mainFile, const CompileOptions& options);
// Reads the source file from disk and compiles it; a file that cannot be read is an error.
Compiled compileFile(Diagnostics& diagnostics, const QString& path, const CompileOptions& options);
// Compiles text held in memory without touching any file.
Compiled compileText(Diagnostics& diagnostics, std::string_view text,
                     const std::string& name = "game.qms");

// Writes quillmark.dat and copies the companion files into folder (created when missing).
bool writeGame(const Compiled& game, const QString& folder, std::string& error);

}  // namespace qm::authoring
