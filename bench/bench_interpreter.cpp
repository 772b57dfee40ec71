// Interpreter workloads: each is a game built with the game writer and loaded by the real reader;
// only the script run is timed (best of several runs). `--list` names the workloads; a name
// runs only that one. One line per workload:
//   NAME SECONDS RESULT
// the same format as the Lua equivalents in bench/lua, so run_interpreter_bench.sh can put them
// side by side.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "authoring/GameWriter.h"
#include "data/GameLoader.h"
#include "interpreter/Interpreter.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "support/Conversions.h"

namespace {

using namespace qm;
using namespace qm::test;

// Only the run of the game: errors end the benchmark, yields serve nothing.
class BenchRun : public RunControl {
 public:
  // Exits with status 1 on the first script error. A failing workload therefore never prints a
  // time line, and later workloads do not run.
  void ShowError(const std::string& location, int64_t, const std::string& message) override {
    std::fprintf(stderr, "script error in %s: %s\n", location.c_str(), message.c_str());
    std::exit(1);
  }
  // The script has no events to serve, so this does nothing.
  void ServeEvents() override {}
};

// build runs once per workload. result runs after every timed run, and the value from the last run
// is the one printed.
struct Workload {
  const char* name;
  // Fills the writer and returns the script to run.
  std::function<uint32_t(GameWriter&)> build;
  // The value to print after the run, to check the work was done.
  std::function<std::string(GameWriter&, GameGlobals&)> result;
};

// Finds the variable by the index the writer gave it. at() throws if the index is past the game's
// number variables, as it would be for a name never used in the script.
std::string numberResult(GameWriter& w, GameGlobals& g, const char* var,
                         const char* format = "%.0f") {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, g.NumberVariables.at(w.numVarIndex(var)));
  return buf;
}

// var = var + amount
void addTo(Script& s, const char* var, Operand amount) {
  GameWriter& w = s.writer();
  s.SetNumberVariable(var, w.expr(w.numVar(var), '+', amount));
}

// Each entry's name is what --list prints and what a command-line argument must match to run only
// that entry.
const Workload kWorkloads[] = {
    {"for_loop",
     [](GameWriter& w) {
       return w.script([&](Script& s) {
         s.SetNumberVariable("x", w.num(3));
         s.For("i", w.num(1), w.num(10000000), [&](Script& body) {
           // The expression runs left to right as (i * 2) + x. After the last pass, with i =
           // 10000000 and x = 3, r = 20000003, which is the printed result.
           body.SetNumberVariable("r", w.expr(w.numVar("i"), '*', w.num(2), '+', w.numVar("x")));
         });
       });
     },
     [](GameWriter& w, GameGlobals& g) { return numberResult(w, g, "r"); }},
    {"concat",
     [](GameWriter& w) {
       return w.script([&](Script& s) {
         s.For("i", w.num(1), w.num(1000000), [&](Script& body) {
           // The text is rebuilt on each of the million passes, so after the loop s holds the text
           // made from the last i.
           body.SetString(w.textVar("s"),
                          w.concat({w.text("Item "), w.textFn(StrFn::Str, w.numVar("i"))}));
         });
       });
     },
     [](GameWriter& w, GameGlobals& g) { return g.StringVariables.at(w.textVarIndex("s")); }},
    {"method_calls",
     [](GameWriter& w) {
       // The method takes n as its one parameter and returns n + 1. Summing over i = 1..1000000
       // gives 500000500000 + 1000000 = 500001500000.
       const MethodRef addOne = w.addMethod("AddOne", {w.numVar("n")}, [&](Script& s) {
         s.Return(w.expr(w.numVar("n"), '+', w.num(1)));
       });
       return w.script([&](Script& s) {
         s.SetNumberVariable("sum", w.num(0));
         s.For("i", w.num(1), w.num(1000000), [&](Script& body) {
           body.SetNumberVariable("sum",
                                  w.expr(w.numVar("sum"), '+', w.numMethod(addOne, w.numVar("i"))));
         });
       });
     },
     [](GameWriter& w, GameGlobals& g) { return numberResult(w, g, "sum"); }},
    {"array",
     [](GameWriter& w) {
       return w.script([&](Script& s) {
         s.SetNumberVariable("sum", w.num(0));
         // The array is dimensioned to one million before the fill loop writes a(i) = i. The
         // second loop then reads them back, for a sum of 500000500000.
         s.cmd(Cmd::DimNumberArray, {raw(w.numArrayIndex("a")), w.num(1000000)});
         s.For("i", w.num(1), w.num(1000000),
               [&](Script& body) { body.SetNumber(w.numElem("a", w.numVar("i")), w.numVar("i")); });
         s.For("i", w.num(1), w.num(1000000), [&](Script& body) {
           body.SetNumberVariable("sum",
                                  w.expr(w.numVar("sum"), '+', w.numElem("a", w.numVar("i"))));
         });
       });
     },
     [](GameWriter& w, GameGlobals& g) { return numberResult(w, g, "sum"); }},
    {"math_funcs",
     [](GameWriter& w) {
       return w.script([&](Script& s) {
         s.cmd(Cmd::DimNumberArray, {raw(w.numArrayIndex("a")), w.num(1000)});
         s.For("i", w.num(1), w.num(1000), [&](Script& body) {
           body.SetNumber(w.numElem("a", w.numVar("i")), w.expr(w.numVar("i"), '/', w.num(7)));
         });
         s.SetNumberVariable("sum", w.num(0));
         // sum = sum + Abs(Sin(a(i))) * 3 + Floor(a(i) * 2.5); expressions run left to right,
         // so the products are expressions of their own.
         s.For("k", w.num(1), w.num(1000), [&](Script& outer) {
           // The outer k loop repeats the same thousand-element pass a thousand times, giving a
           // million function evaluations while the array stays small.
           outer.For("i", w.num(1), w.num(1000), [&](Script& body) {
             const Operand ai = w.numElem("a", w.numVar("i"));
             const Operand sine = w.expr(w.numFn(NumFn::Abs, w.numFn(NumFn::Sin, ai)), '*', w.num(3));
             const Operand floor = w.numFn(NumFn::Floor, w.expr(ai, '*', w.num(2.5)));
             body.SetNumberVariable("sum", w.expr(w.numVar("sum"), '+', sine, '+', floor));
           });
         });
       });
     },
     [](GameWriter& w, GameGlobals& g) { return numberResult(w, g, "sum", "%.3f"); }},
    {"if_select",
     [](GameWriter& w) {
       return w.script([&](Script& s) {
         for (const char* v : {"a", "b", "c", "d", "e"}) s.SetNumberVariable(v, w.num(0));
         s.For("i", w.num(1), w.num(1000000), [&](Script& body) {
           const Operand i = w.numVar("i"), m = w.numVar("m");
           // m = i - (i \ 7) * 7
           body.SetNumberVariable(
               "m", w.expr(i, '-', w.expr(w.expr(i, '\\', w.num(7)), '*', w.num(7))));
           body.If(m, "=", w.num(0), [&](Script& t) { addTo(t, "a", w.num(1)); },
                   Block([&](Script& e1) {
                     e1.If(m, "<", w.num(3), [&](Script& t) { addTo(t, "b", m); },
                           Block([&](Script& e2) {
                             e2.If(m, ">=", w.num(5), [&](Script& t) { addTo(t, "c", w.num(1)); },
                                   Block([&](Script& e3) { addTo(e3, "d", w.num(1)); }));
                           }));
                   }));
           // Each i also takes one branch here. m = 1, 3, 5 and 6 change e by 1, 3, -2 and 6; m =
           // 0, 2 and 4 fall to the default and add 0.5.
           body.Select(m,
                       {{w.num(1), [&](Script& c) { addTo(c, "e", w.num(1)); }},
                        {w.num(3), [&](Script& c) { addTo(c, "e", w.num(3)); }},
                        {w.num(5), [&](Script& c) { addTo(c, "e", w.num(-2)); }},
                        {w.num(6), [&](Script& c) { addTo(c, "e", m); }}},
                       Block([&](Script& c) { addTo(c, "e", w.num(0.5)); }));
         });
         s.SetNumberVariable("total", w.expr(w.numVar("a"), '+', w.numVar("b"), '+',
                                             w.numVar("c"), '+', w.numVar("d"), '+',
                                             w.numVar("e")));
       });
     },
     [](GameWriter& w, GameGlobals& g) { return numberResult(w, g, "total", "%.1f"); }},
    {"read_lines",
     [](GameWriter& w) {
       // 10 MiB of 40-byte lines, each ended by byte 13, read back line by line.
       constexpr int kLines = 262144;
       const QString path = QDir::tempPath() + "/qm-bench-lines.txt";
       QFile f(path);
       if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::exit(1);
       // Each line is 39 'x' bytes plus byte 13, 40 bytes in all, so 262144 lines make 10485760
       // bytes. The file is written during build, before any timing starts.
       const QByteArray line = QByteArray(39, 'x') + '\r';
       for (int i = 0; i < kLines; ++i) f.write(line);
       f.close();
       return w.script([&](Script& s) {
         s.cmd(Cmd::OpenInputFile, {w.num(1), w.text(path.toStdString())});
         s.SetNumberVariable("bytes", w.num(0));
         s.For("i", w.num(1), w.num(kLines), [&](Script& body) {
           // The + 1 counts the line ending that Len of the read line does not include, so the
           // printed total can be compared with the file size.
           body.SetNumberVariable(
               "bytes", w.expr(w.numVar("bytes"), '+',
                               w.numFn(NumFn::Len, w.textFn(StrFn::ReadLine, w.num(1))), '+',
                               w.num(1)));
         });
         s.cmd(Cmd::CloseInputFile, {w.num(1)});
       });
     },
     [](GameWriter& w, GameGlobals& g) { return numberResult(w, g, "bytes"); }},
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  const char* only = nullptr;
  for (int i = 1; i < argc; ++i) {
    // --runs takes the next argument. A value atoi reads as zero or less, including text that is
    // not a number, still gives one run.
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--list") == 0) {
      for (const Workload& wl : kWorkloads) std::printf("%s\n", wl.name);
      return 0;
    } else {
      // Any other argument picks one workload by name, and a later one replaces an earlier one. A
      // name that matches nothing runs no workload and prints nothing, as does a final "--runs"
      // with no value after it.
      only = argv[i];
    }
  }
  for (const Workload& wl : kWorkloads) {
    if (only && std::strcmp(only, wl.name) != 0) continue;
    GameWriter w;
    w.addCard();
    // The game is built and loaded once per workload, so neither writing nor loading is part of
    // the timed runs.
    const uint32_t script = wl.build(w);
    auto game = LoadGameFromBytes(w.bytes(), QString());
    BenchRun run;
    ScriptHost host = ScriptHost::Of(run);
    double best = 1e300;
    std::string result;
    for (int r = 0; r < runs; ++r) {
      // Each run gets a fresh Interpreter but shares game->globals. Values left by the previous
      // run stay, which is why every workload sets its accumulator or result variable again as it
      // runs.
      Interpreter in(game->globals, host);
      in.Running = true;
      const auto t0 = std::chrono::steady_clock::now();
      in.ExecuteScript(script, "Bench", nullptr);
      const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
      // best starts at 1e300, so the first run always replaces it; the minimum over all runs is
      // what gets printed.
      best = std::min(best, dt.count());
      result = wl.result(w, game->globals);
    }
    std::printf("%s %.4f %s\n", wl.name, best, result.c_str());
  }
  return 0;
}
