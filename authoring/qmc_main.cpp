// qmc: compiles a game written in the Quillmark game language into a game folder.
//   qmc SOURCE -o GAME_DIR    writes GAME_DIR/quillmark.dat and copies the files the game names
//   qmc --check SOURCE        reports errors and warnings, writes nothing
//   qmc --reference           prints the reference part of docs/authoring.md
//   qmc --kate-syntax         prints a syntax-highlighting definition (KSyntaxHighlighting)
#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <string>

#include "authoring/Compiler.h"
#include "authoring/Reference.h"
#include "authoring/SyntaxDefinition.h"

namespace {

// These are the exit statuses listed in kUsage; a successful run returns 0.
constexpr int kCompileErrors = 1;
constexpr int kBadArguments = 2;

const char* const kUsage =
    "Usage: qmc SOURCE -o GAME_DIR\n"
    "       qmc --check SOURCE\n"
    "       qmc --reference | --kate-syntax\n"
    "Compiles a game written in the Quillmark game language (docs/authoring.md): writes\n"
    "GAME_DIR/quillmark.dat and copies the pictures and sounds the game names (paths relative\n"
    "to SOURCE) into GAME_DIR. Errors are reported as file:line:column: message.\n"
    "\n"
    "  -o GAME_DIR   the game folder to write (created when missing)\n"
    "  --check       compile and report, write nothing\n"
    "  --reference   print the reference of commands, functions and events\n"
    "  --kate-syntax print a syntax-highlighting definition for Kate and Qt Creator\n"
    "  --help        show this help\n"
    "\n"
    "Exit status: 0 compiled, 1 errors in the source, 2 bad arguments or a folder that cannot be\n"
    "written.\n";

// Writes the specific problem and then the whole usage text to stderr, and returns status 2 so
// that each caller can return the result directly.
int usage(const std::string& problem) {
  std::fprintf(stderr, "qmc: %s\n\n%s", problem.c_str(), kUsage);
  return kBadArguments;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString source, output;
  bool check = false;
  // Arguments are handled in order, and the first decisive one ends the loop. So "qmc a b --help"
  // fails with "more than one source file" before --help is reached, while "qmc --help a b" prints
  // help and returns 0. --reference and --kate-syntax also return at once, ignoring any later
  // arguments.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--reference") {
      std::fputs(qm::authoring::referenceText().c_str(), stdout);
      return 0;
    }
    if (arg == "--kate-syntax") {
      std::fputs(qm::authoring::kateSyntaxDefinition().c_str(), stdout);
      return 0;
    }
    if (arg == "--check") {
      check = true;
    } else if (arg == "-o") {
      if (i + 1 >= argc) return usage("-o needs a game folder");
      output = QString::fromLocal8Bit(argv[++i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage("unknown option " + arg);
    } else {
      if (!source.isEmpty()) return usage("more than one source file");
      source = QString::fromLocal8Bit(argv[i]);
    }
  }
  if (source.isEmpty()) return usage("no source file");
  // --check needs no -o. If both are given, check still returns before writeGame, so nothing is
  // written.
  if (output.isEmpty() && !check) return usage("no game folder: give -o GAME_DIR (or --check)");

  qm::authoring::Diagnostics diagnostics;
  const qm::authoring::Compiled game =
      qm::authoring::compileFile(diagnostics, source, qm::authoring::CompileOptions{});
  // Diagnostics are printed before the error check, so warnings appear on a successful compile
  // too.
  std::fputs(diagnostics.formatAll().c_str(), stderr);
  if (diagnostics.hasErrors()) return kCompileErrors;
  if (check) return 0;
  std::string error;
  // A folder that cannot be written shares status 2 with bad arguments, as the usage text says.
  if (!qm::authoring::writeGame(game, output, error)) {
    std::fprintf(stderr, "qmc: %s\n", error.c_str());
    return kBadArguments;
  }
  return 0;
}
