// Times the game language's compiler on a generated game of 100,000 script lines (500 cards,
// each with an event script of assignments, IF and SELECT blocks, a FOR loop, method calls and
// commands with texts, plus 100 methods), from source text to the bytes of quillmark.dat.
// Goal: under one second.
//   bench_qmc                 the timing (median of 7 compiles)
//   bench_qmc --source FILE   writes the source, to time the qmc program itself, e.g.
//                             hyperfine 'build/bin/qmc FILE --check'
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/Compiler.h"

namespace {

constexpr int kCards = 500;
constexpr int kMethods = 100;
constexpr int kScriptLines = 100000;

// One card's event script; adds to lines the number of script lines written.
void cardScript(std::string& out, int card, int& lines) {
  const std::string c = std::to_string(card);
  const auto line = [&](const std::string& text) {
    out += "    " + text + "\n";
    ++lines;
  };
  line("ON Open");
  --lines;  // the ON line is the script's header, not one of its lines
  for (int k = 0; lines < kScriptLines * (card + 1) / kCards - 12; ++k) {
    const std::string n = std::to_string(k);
    switch (k % 6) {
      case 0: line("score" + c + " = score" + c + " + " + n + " * (bonus" + n + " - 2) / 3"); break;
      case 1: line("name$ = \"Card " + c + "\" & \" line " + n + ": \" & Str(score" + c + ")"); break;
      case 2:
        line("IF score" + c + " > " + n + " THEN");
        line("  PrintText name$ & \" is ahead\"");
        line("ELSE");
        line("  SpriteMoveTo 7, score" + c + " + " + n + ", Sin(tick / 4) * 2 + 170, 1");
        line("END IF");
        break;
      case 3: line("Visit" + std::to_string(k % kMethods) + " " + n + ", \"place " + n + "\""); break;
      case 4:
        line("FOR i = 1 TO " + std::to_string(k % 9 + 1));
        line("  ships(i) = ships(i) + Random(9) + " + n);
        line("NEXT");
        break;
      default:
        line("SELECT CASE CurrentCard");
        line("CASE " + c);
        line("  Note \"here " + n + "\", \"card " + c + "\"");
        line("CASE ELSE");
        line("  GoCard " + std::to_string(card % kCards + 1));
        line("END SELECT");
        break;
    }
  }
  out += "  END ON\n";
}

std::string largeSource(int& lines) {
  std::string out = "GAME \"Large\"\n  WindowSize 1\nEND GAME\nARRAY ships\n";
  for (int card = 0; card < kCards; ++card) {
    out += "CARD\n";
    out += "  BUTTON \"Next\" GOTO " + std::to_string(card % kCards + 1) + "\n";
    cardScript(out, card, lines);
    out += "END CARD\n";
  }
  for (int m = 0; m < kMethods; ++m) {
    const std::string name = "Visit" + std::to_string(m);
    out += "METHOD " + name + "(place, message$)\n  PrintText message$ & Str(place)\n";
    out += "  RETURN place + " + std::to_string(m) + "\nEND METHOD\n";
    lines += 2;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int lines = 0;
  const std::string source = largeSource(lines);
  if (argc == 3 && std::string(argv[1]) == "--source") {
    std::ofstream(argv[2], std::ios::binary) << source;
    std::printf("wrote %s: %d script lines, %.1f MB\n", argv[2], lines, double(source.size()) / 1e6);
    return 0;
  }
  std::printf("source: %d script lines, %zu lines in all, %.1f MB\n", lines,
              size_t(std::count(source.begin(), source.end(), '\n')), double(source.size()) / 1e6);
  const int runs = 7;
  std::vector<double> times;
  size_t bytes = 0;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    qm::authoring::Diagnostics diagnostics;
    const qm::authoring::Compiled game = qm::authoring::compileText(diagnostics, source);
    times.push_back(double(t.nsecsElapsed()) / 1e6);
    if (diagnostics.hasErrors()) {
      std::fputs(diagnostics.formatAll().c_str(), stderr);
      return 1;
    }
    bytes = game.bytes.size();
  }
  std::sort(times.begin(), times.end());
  std::printf("game file: %.1f MB\n", double(bytes) / 1e6);
  std::printf("compile (median of %d): %8.1f ms (best %.1f ms; goal: under 1000 ms)\n", runs,
              times[runs / 2], times[0]);
  return 0;
}
