#include "data/ScriptRecords.h"

#include "support/ByteReader.h"

#include <cstring>

namespace qm {

const char* operandKindName(uint8_t kind) {
  static const char* const names[] = {
      "NumLiteral",    "NumVariable",      "NumFunction",   "NumFunctionCall", "NumArrayElement",
      "NumMethodCall", "MathExpression",   "NumMethod",     "ArgumentList",    "StrLiteral",
      "StrVariable",   "StrConcatenation", "StrFunction",   "StrFunctionCall", "StrMethodCall",
      "StrMethod",     "StrArrayElement",  "NumArrayRef"};
  return kind < std::size(names) ? names[kind] : "?";
}

int parameterIndexWidth(int64_t paramUpperBound) {
  if (paramUpperBound >= 65536) return 4;
  if (paramUpperBound >= 256) return 2;
  return 1;
}

int listIndexWidth(int64_t listUpperBound) {
  const uint32_t u = static_cast<uint32_t>(listUpperBound); // -1 becomes 0xFFFFFFFF
  if (u <= 255) return 1;
  if (u <= 65535) return 2;
  return 4;
}


// The element loops below decode from a pointer into a run whose length was checked once.

// Fills out[0..n) with elements of width w (1, 2 or 4) from p.
template <int W>
void loadRun(const uint8_t* p, uint32_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i, p += W) out[i] = ByteReader::load(p, W);
}

void loadRun(const uint8_t* p, int width, uint32_t* out, size_t n) {
  switch (width) {
  case 1: loadRun<1>(p, out, n); break;
  case 2: loadRun<2>(p, out, n); break;
  default: loadRun<4>(p, out, n); break;
  }
}

// Lists, scripts and expressions are read in two passes: the first checks the records and sums their sizes,
// so the pools are allocated once at their final size.

void ImportParameterLists(ByteReader& in, uint32_t count, int elementWidth, int countWidth,
                          ScriptStore& store, std::vector<QMParameters>& lists) {
  in.needRecords(count, countWidth == 2 ? 2 : 1);
  const size_t start = in.position();
  size_t total = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t c = countWidth == 2 ? in.u16() : in.u8();
    in.take(size_t(c) * size_t(elementWidth));
    total += c;
  }
  in.seek(start);

  store.listElements = LargeArray<uint32_t>(total);
  uint32_t* pool = store.listElements.data();
  // Reserved, then appended: a view is written once, not cleared first.
  lists.clear();
  lists.reserve(count);
  AdviseHugePages(lists.data(), count * sizeof(QMParameters));
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t c = countWidth == 2 ? in.u16() : in.u8();
    const uint8_t* run = in.take(size_t(c) * size_t(elementWidth));
    loadRun(run, elementWidth, pool, c);
    lists.push_back({{pool, c}});
    pool += c;
  }
}

void ImportScripts(ByteReader& in, uint32_t count, int listWidth, ScriptTable& scripts) {
  in.needRecords(count, 2);
  const size_t stride = 2 + size_t(listWidth);
  const size_t start = in.position();
  size_t total = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const uint16_t n = in.u16();
    in.take(n * stride);
    total += n;
  }
  in.seek(start);

  scripts.codes_ = LargeArray<uint16_t>(total);
  scripts.lists_ = LargeArray<uint32_t>(total);
  // Element 0 is the empty script.
  scripts.starts_ = LargeArray<size_t>(size_t(count) + 2);
  size_t* starts = scripts.starts_.data();
  starts[0] = starts[1] = 0;
  size_t at = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const uint16_t n = in.u16();
    const uint8_t* run = in.take(n * stride);
    // Codes and list indexes alternate in the file.
    for (size_t i = 0; i < n; ++i, run += stride) {
      scripts.codes_[at + i] = uint16_t(ByteReader::load(run, 2));
      scripts.lists_[at + i] = ByteReader::load(run + 2, listWidth);
    }
    at += n;
    starts[k + 2] = at;
  }
}

void ImportMathExpressions(ByteReader& in, uint32_t count, int elementWidth,
                           ExpressionTable& expressions) {
  in.needRecords(count, 2 + 2 * uint64_t(elementWidth));
  // The byte is the upper bound of the signs; there is always one more term than signs.
  const size_t start = in.position();
  size_t totalSigns = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const size_t b = in.u8();
    in.take((b + 1) + (b + 2) * size_t(elementWidth));
    totalSigns += b + 1;
  }
  in.seek(start);

  expressions.signs_ = LargeArray<uint8_t>(totalSigns);
  expressions.terms_ = LargeArray<uint32_t>(totalSigns + count);
  expressions.starts_ = LargeArray<size_t>(size_t(count) + 1);
  size_t* starts = expressions.starts_.data();
  starts[0] = 0;
  size_t signAt = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const size_t b = in.u8();
    const uint8_t* run = in.take((b + 1) + (b + 2) * size_t(elementWidth));
    std::memcpy(expressions.signs_.data() + signAt, run, b + 1);
    loadRun(run + b + 1, elementWidth, expressions.terms_.data() + signAt + k, b + 2);
    signAt += b + 1;
    starts[k + 1] = signAt;
  }
}

} // namespace qm
