#pragma once
// The compiled script records: scripts, parameter lists, arithmetic expressions and the array
// records that scripts size and fill.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/LargeTable.h"

namespace qm {

class ByteReader;

// The operand kinds of the parameter pools.
enum class OperandKind : uint8_t {
  NumLiteral = 0,
  NumVariable = 1,
  NumFunction = 2,
  NumFunctionCall = 3,
  NumArrayElement = 4,
  NumMethodCall = 5,
  MathExpression = 6,
  NumMethod = 7,
  ArgumentList = 8,
  StrLiteral = 9,
  StrVariable = 10,
  StrConcatenation = 11,
  StrFunction = 12,
  StrFunctionCall = 13,
  StrMethodCall = 14,
  StrMethod = 15,
  StrArrayElement = 16,
  NumArrayRef = 17,
};
const char* operandKindName(uint8_t kind); // "?" outside the table

// Scripts, lists and expressions never change after loading, so their arrays are views into
// a few flat pools instead of one allocation each: a large game loads in a fraction of the time.
struct QMScript {
  std::span<const uint16_t> commands;
  std::span<const uint32_t> params; // index in ParameterLists of each command's list
};

struct QMParameters {
  std::span<const uint32_t> list;
};

struct QMMathExpression {
  std::span<const uint8_t> signs;
  std::span<const uint32_t> vars; // always one more than signs
};

// The element pools behind the parameter lists' views. Filled while loading, never resized.
struct ScriptStore {
  LargeArray<uint32_t> listElements;
};

// A table whose record i is made on access from offsets into its pools: one offset per record
// where two stored views took 32 bytes (a large game has a hundred thousand scripts and as many
// expressions). Records are handed out by value.
template <class Table, class Record>
class MadeRecords {
public:
  class iterator {
  public:
    iterator(const Table* t, size_t i) : t_(t), i_(i) {}
    Record operator*() const { return (*t_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

  private:
    const Table* t_;
    size_t i_;
  };
  size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  bool empty() const { return size() == 0; }
  iterator begin() const { return {static_cast<const Table*>(this), 0}; }
  iterator end() const { return {static_cast<const Table*>(this), size()}; }

protected:
  // Record i begins at starts_[i] and ends where i + 1 begins.
  LargeArray<size_t> starts_;
};

// GameScripts: element 0 is the empty script.
class ScriptTable : public MadeRecords<ScriptTable, QMScript> {
public:
  QMScript operator[](size_t i) const {
    const size_t at = starts_[i], n = starts_[i + 1] - at;
    return {{codes_.data() + at, n}, {lists_.data() + at, n}};
  }

private:
  friend void ImportScripts(ByteReader&, uint32_t, int, ScriptTable&);
  LargeArray<uint16_t> codes_;
  LargeArray<uint32_t> lists_;
};

// MathExpressions: expression i has its signs from starts_[i] and, one more each, its terms from
// starts_[i] + i.
class ExpressionTable : public MadeRecords<ExpressionTable, QMMathExpression> {
public:
  QMMathExpression operator[](size_t i) const {
    const size_t at = starts_[i], n = starts_[i + 1] - at;
    return {{signs_.data() + at, n}, {terms_.data() + at + i, n + 1}};
  }

private:
  friend void ImportMathExpressions(ByteReader&, uint32_t, int, ExpressionTable&);
  LargeArray<uint8_t> signs_;
  LargeArray<uint32_t> terms_;
};

// The record readers: each reads `count` records from the stream into the store and the table.
// elementWidth is the parameter-index width, listIndexWidth the parameter-list-index width,
// countWidth the list-count width byte (2: 16-bit counts, else 8-bit).
void ImportParameterLists(ByteReader& in, uint32_t count, int elementWidth, int countWidth,
                          ScriptStore& store, std::vector<QMParameters>& lists);
void ImportScripts(ByteReader& in, uint32_t count, int listIndexWidth, ScriptTable& scripts);
void ImportMathExpressions(ByteReader& in, uint32_t count, int elementWidth,
                           ExpressionTable& expressions);

struct QMNumArray {
  std::vector<double> thearray;
};

struct QMStrArray {
  std::vector<std::string> thearray;
};

// Width of parameter indexes in lists and expressions, from the upper bound of the parameter
// pool taken as a signed number.
int parameterIndexWidth(int64_t paramUpperBound);
// Width of list indexes in scripts, from the upper bound of the list table taken as an unsigned
// 32-bit number (so an empty table gives 4).
int listIndexWidth(int64_t listUpperBound);

} // namespace qm
