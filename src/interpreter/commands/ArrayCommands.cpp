// The array commands: sizing, appending, inserting and removing elements, and the two
// whole-array commands.
#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <type_traits>

#include "interpreter/CommandHandlers.h"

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

// Dim and resize: the count of entry 1, checked; dim empties the array first.
void sizeArray(CommandArgs& a, bool numbers, bool dim) {
  const int64_t n = a.integer(1);
  if (a.stopped()) return;
  if (n > kMaxArrayElements) {
    a.Report("Too many elements (maximum 1,000,000).");
    return;
  }
  if (n < 0) {
    a.Report("Too few elements (minimum zero).");
    return;
  }
  const auto count = static_cast<size_t>(n);
  GameGlobals& g = a.in.globals();
  if (numbers) {
    std::vector<double>& v = fastAt(g.NumberArrays, a.raw(0)).thearray;
    if (dim) v.clear();
    v.resize(count, 0.0);
  } else {
    std::vector<std::string>& v = fastAt(g.StringArrays, a.raw(0)).thearray;
    if (dim) v.clear();
    v.resize(count);
  }
}

template <typename T>
std::vector<T>& arrayOf(GameGlobals& g, uint32_t index) {
  if constexpr (std::is_same_v<T, double>)
    return fastAt(g.NumberArrays, index).thearray;
  else
    return fastAt(g.StringArrays, index).thearray;
}

template <typename T>
T valueOf(CommandArgs& a, size_t k) {
  if constexpr (std::is_same_v<T, double>)
    return a.number(k);
  else
    return a.text(k);
}

template <typename T>
void append(CommandArgs& a) {
  T x = valueOf<T>(a, 1);
  if (a.stopped()) return;
  arrayOf<T>(a.in.globals(), a.raw(0)).push_back(std::move(x));
}

template <typename T>
void insert(CommandArgs& a) {
  GameGlobals& g = a.in.globals();
  const uint32_t array = a.raw(0);
  const auto size = [&] { return int64_t(arrayOf<T>(g, array).size()); };
  const int64_t p = a.integer(1);
  // A failed evaluation has already been reported; a second report would follow it.
  if (a.stopped()) return;
  if (p < 1 || p > size() + 1) {
    a.Report(kOutOfBounds);
    return;
  }
  T x = valueOf<T>(a, 2);
  if (a.stopped()) return;
  // The value's evaluation may have resized the array (a method call).
  if (p > size() + 1) {
    a.Report(kOutOfBounds);
    return;
  }
  std::vector<T>& v = arrayOf<T>(g, array);
  v.insert(v.begin() + (p - 1), std::move(x));
}

template <typename T>
void remove(CommandArgs& a) {
  const int64_t p = a.integer(1);
  if (a.stopped()) return;
  std::vector<T>& v = arrayOf<T>(a.in.globals(), a.raw(0));
  if (p < 1 || p > int64_t(v.size())) {
    a.Report(kOutOfBounds);
    return;
  }
  v.erase(v.begin() + (p - 1));
}

// The whole-array operand of entry 0: a number array (kind 17), else a text array.
bool wholeNumberArray(CommandArgs& a) {
  return a.in.operandKind(a.raw(0)) == static_cast<uint8_t>(OperandKind::NumArrayRef);
}

}  // namespace

namespace commands {

void dimNumberArray(CommandArgs& a) {
  sizeArray(a, true, true);
}
void dimStringArray(CommandArgs& a) {
  sizeArray(a, false, true);
}
void resizeNumberArray(CommandArgs& a) {
  sizeArray(a, true, false);
}
void resizeStringArray(CommandArgs& a) {
  sizeArray(a, false, false);
}
void appendNumber(CommandArgs& a) {
  append<double>(a);
}
void appendString(CommandArgs& a) {
  append<std::string>(a);
}
void insertNumber(CommandArgs& a) {
  insert<double>(a);
}
void insertString(CommandArgs& a) {
  insert<std::string>(a);
}
void removeNumber(CommandArgs& a) {
  remove<double>(a);
}
void removeString(CommandArgs& a) {
  remove<std::string>(a);
}

void sortArray(CommandArgs& a) {
  const uint32_t array = a.in.operandValue(a.raw(0));
  if (wholeNumberArray(a))
    sortNumbers(fastAt(a.in.globals().NumberArrays, array).thearray);
  else
    sortTexts(fastAt(a.in.globals().StringArrays, array).thearray);
}

void shuffleArray(CommandArgs& a) {
  const uint32_t array = a.in.operandValue(a.raw(0));
  if (wholeNumberArray(a))
    shuffle(fastAt(a.in.globals().NumberArrays, array).thearray);
  else
    shuffle(fastAt(a.in.globals().StringArrays, array).thearray);
}

}  // namespace commands

}  // namespace qm
