// Arrays and loops: sizing, appending, inserting and removing elements, the two whole-array
// commands, and the counted FOR loop.
#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "interpreter/CommandTable.h"
#include "interpreter/Interpreter.h"
#include "interpreter/Numbers.h"
#include "interpreter/TextCompare.h"

namespace qm {

namespace {

constexpr int64_t kMaxArrayElements = 1000000;
constexpr const char* kOutOfBounds = "Array out of bounds.";

// ---- The whole-array commands (codes 119 and 120) ----
// Each applies one argument-free operation to a whole number or text array:
//   119 SortArray    ascending: numbers by value (not-a-number last), texts ignoring letter case
//                    as every text comparison of scripts does; equal elements keep their order
//   120 ShuffleArray a uniformly random order (Fisher-Yates over the system's random source)
// Neither yields: a script served in between could resize the array under the operation.

void sortNumbers(std::vector<double>& a) {
  std::stable_sort(a.begin(), a.end(), [](double x, double y) {
    if (std::isnan(x)) return false;
    return std::isnan(y) || x < y;
  });
}

void sortTexts(std::vector<std::string>& a) {
  // One folded key per element, compared as UTF-16 code units.
  std::vector<QString> keys;
  keys.reserve(a.size());
  for (const std::string& s : a)
    keys.push_back(QString::fromUtf8(s.data(), qsizetype(s.size())).toCaseFolded());
  std::vector<size_t> order(a.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(),
                   [&keys](size_t x, size_t y) { return keys[x] < keys[y]; });
  std::vector<std::string> sorted;
  sorted.reserve(a.size());
  for (const size_t i : order) sorted.push_back(std::move(a[i]));
  a = std::move(sorted);
}

template <typename T>
void shuffle(std::vector<T>& a) {
  QRandomGenerator* random = QRandomGenerator::global();
  for (size_t i = a.size(); i > 1; --i) {
    const auto j = size_t(random->bounded(quint64(i)));
    std::swap(a[i - 1], a[j]);
  }
}

}  // namespace

void Interpreter::Execute_ArrayCommands(uint16_t code, List list, const std::string& location) {
  const auto report = [&](const char* message) { ShowError(location, 0, message); };
  const Cmd cmd = static_cast<Cmd>(code);
  switch (cmd) {
    case Cmd::DimNumberArray:
    case Cmd::DimStringArray:
    case Cmd::ResizeNumberArray:
    case Cmd::ResizeStringArray: {
      const int64_t n = truncToInt64(NewMath(At(list, 1)));
      if (!Running) return;
      if (n > kMaxArrayElements) {
        report("Too many elements (maximum 1,000,000).");
        return;
      }
      if (n < 0) {
        report("Too few elements (minimum zero).");
        return;
      }
      const auto count = static_cast<size_t>(n);
      const bool dim = cmd == Cmd::DimNumberArray || cmd == Cmd::DimStringArray;
      if (cmd == Cmd::DimNumberArray || cmd == Cmd::ResizeNumberArray) {
        std::vector<double>& a = fastAt(g_.NumberArrays, At(list, 0)).thearray;
        if (dim) a.clear();
        a.resize(count, 0.0);
      } else {
        std::vector<std::string>& a = fastAt(g_.StringArrays, At(list, 0)).thearray;
        if (dim) a.clear();
        a.resize(count);
      }
      return;
    }

    case Cmd::AppendNumber: {
      const double x = NewMath(At(list, 1));
      if (!Running) return;
      fastAt(g_.NumberArrays, At(list, 0)).thearray.push_back(x);
      return;
    }
    case Cmd::AppendString: {
      std::string s = NewProcessString(At(list, 1));
      if (!Running) return;
      fastAt(g_.StringArrays, At(list, 0)).thearray.push_back(std::move(s));
      return;
    }

    case Cmd::InsertNumber:
    case Cmd::InsertString: {
      const bool numbers = cmd == Cmd::InsertNumber;
      const uint32_t array = At(list, 0);
      const auto size = [&]() -> int64_t {
        return numbers ? int64_t(fastAt(g_.NumberArrays, array).thearray.size())
                       : int64_t(fastAt(g_.StringArrays, array).thearray.size());
      };
      const int64_t p = truncToInt64(NewMath(At(list, 1)));
      // A failed evaluation has already been reported; a second report would follow it.
      if (!Running) return;
      if (p < 1 || p > size() + 1) {
        report(kOutOfBounds);
        return;
      }
      if (numbers) {
        const double x = NewMath(At(list, 2));
        if (!Running) return;
        // The value's evaluation may have resized the array (a method call).
        if (p > size() + 1) {
          report(kOutOfBounds);
          return;
        }
        std::vector<double>& a = g_.NumberArrays[array].thearray;
        a.insert(a.begin() + (p - 1), x);
      } else {
        std::string s = NewProcessString(At(list, 2));
        if (!Running) return;
        if (p > size() + 1) {
          report(kOutOfBounds);
          return;
        }
        std::vector<std::string>& a = g_.StringArrays[array].thearray;
        a.insert(a.begin() + (p - 1), std::move(s));
      }
      return;
    }

    case Cmd::RemoveNumber:
    case Cmd::RemoveString: {
      const int64_t p = truncToInt64(NewMath(At(list, 1)));
      if (!Running) return;
      if (cmd == Cmd::RemoveNumber) {
        std::vector<double>& a = fastAt(g_.NumberArrays, At(list, 0)).thearray;
        if (p < 1 || p > int64_t(a.size())) {
          report(kOutOfBounds);
          return;
        }
        a.erase(a.begin() + (p - 1));
      } else {
        std::vector<std::string>& a = fastAt(g_.StringArrays, At(list, 0)).thearray;
        if (p < 1 || p > int64_t(a.size())) {
          report(kOutOfBounds);
          return;
        }
        a.erase(a.begin() + (p - 1));
      }
      return;
    }

    case Cmd::SortArray:
    case Cmd::ShuffleArray: {
      const OperandRec& whole = operand(At(list, 0));
      const bool sort = cmd == Cmd::SortArray;
      if (whole.kind == static_cast<uint8_t>(OperandKind::NumArrayRef)) {
        std::vector<double>& a = fastAt(g_.NumberArrays, whole.value).thearray;
        sort ? sortNumbers(a) : shuffle(a);
      } else {
        std::vector<std::string>& a = fastAt(g_.StringArrays, whole.value).thearray;
        sort ? sortTexts(a) : shuffle(a);
      }
      return;
    }

    default: return;
  }
}

ScriptResult Interpreter::Execute_FORStatement(List list, const std::string& location,
                                               QPainter* graphics) {
  const uint32_t var = At(list, 0);
  const int64_t start = truncToInt64(NewMath(At(list, 1)));
  if (!Running) return {};
  const int64_t end = truncToInt64(NewMath(At(list, 2)));
  if (!Running) return {};
  const uint32_t body = At(list, 3);
  // The counter lives here: a body that assigns to the loop variable changes nothing.
  const int64_t step = end < start ? -1 : 1;
  uint32_t passes = 0;
  for (int64_t v = start;; v += step) {
    fastAt(g_.NumberVariables, var) = static_cast<double>(v);
    ScriptResult r = runBlock(body, location, graphics);
    // Every 256th pass may serve pending events, so that a loop without end (an empty body
    // counts no commands) leaves the window responsive and the game can be quit.
    if ((++passes & 255) == 0) CooperativeYield();
    if (!Running) return r;
    if (StopFOR) {
      StopFOR = false;
      return {};
    }
    // A RETURN in the body: leave the marker set for the enclosing levels.
    if (!DeathLoc.empty() && textEqualsIgnoreCase(DeathLoc, location)) return r;
    if (v == end) return r;
  }
}

}  // namespace qm
