/*
 * Keeps compile source files with the byte offset where each line starts, and collects errors
 * (capped at kMaxErrors) and warnings against byte locations in them. A location is turned into a
 * line and a character column by searching the line starts, and formatting adds the source line
 * and a caret under that column. Also provides the case-insensitive name comparison and hash used
 * for name tables, and a bounded edit distance that suggests a close name for a misspelled one.
 */
#include "authoring/Diagnostics.h"

#include <algorithm>

namespace qm::authoring {

namespace {

// ASCII letters only; every byte of a multi-byte UTF-8 character is 0x80 or above, so it passes
// through unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// UTF-8 continuation bytes have the top bits 10; skipping them counts each character once,
// whatever its byte length.
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Edit distance with letter case ignored, two neighbouring letters swapped counting as one edit
// (the commonest slip of a typist), giving up (returning limit + 1) once it exceeds limit.
size_t distance(std::string_view a, std::string_view b, size_t limit) {
  // The difference in length alone needs that many insertions, so the table need not be built.
  if (a.size() > b.size() + limit || b.size() > a.size() + limit) return limit + 1;
  const auto same = [&](size_t i, size_t j) { return lower(a[i]) == lower(b[j]); };
  // Three rolling rows: before is row i-2 (needed for swaps), previous is row i-1, row is the one
  // being filled.
  std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    size_t best = row[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (same(i - 1, j - 1) ? 0 : 1)});
      // A swap of neighbours costs one edit: for "ab" against "ba", at i = 2, j = 2 both cross
      // pairs match and before[0] + 1 gives 1 instead of 2.
      if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1))
        row[j] = std::min(row[j], before[j - 2] + 1);
      best = std::min(best, row[j]);
    }
    // A row's minimum never falls in later rows, so once it passes the limit the answer cannot
    // come back under it.
    if (best > limit) return limit + 1;
    // Rotates the rows: the old previous becomes before, and row becomes previous, its old
    // contents to be overwritten next pass.
    before.swap(previous);
    previous.swap(row);
  }
  // After the last rotation previous holds the final row, whose last cell is the distance.
  return previous[b.size()];
}

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

size_t CaseInsensitiveHash::operator()(std::string_view s) const {
  size_t h = 1469598103934665603ull;
  // XORs in each lowered byte, then multiplies, so names differing only in case hash alike, as
  // CaseInsensitiveEqual needs.
  for (char c : s) h = (h ^ static_cast<unsigned char>(lower(c))) * 1099511628211ull;
  return h;
}

std::string closestName(std::string_view name, std::span<const std::string_view> candidates) {
  // A third of the name's length, at least one and at most three edits.
  const size_t limit = std::clamp<size_t>(name.size() / 3, 1, 3);
  std::string_view best;
  size_t bestDistance = limit + 1;
  for (std::string_view c : candidates) {
    const size_t d = distance(name, c, limit);
    // Strictly less, so on a tie the earlier candidate wins; starting at limit + 1 accepts only
    // distances within the limit.
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  return std::string(best);
}

std::string didYouMean(std::string_view name, std::span<const std::string_view> candidates) {
  const std::string best = closestName(name, candidates);
  return best.empty() ? std::string() : " (did you mean " + best + "?)";
}

uint32_t Diagnostics::addFile(std::string path, std::string text) {
  SourceFile f;
  f.path = std::move(path);
  f.text = std::move(text);
  f.lineStarts.push_back(0);
  const std::string& t = f.text;
  for (uint32_t i = 0; i < t.size(); ++i) {
    // "\n", a lone "\r" and "\r\n" each end one line: in "a\r\nb" the '\r' at 1 is skipped because
    // '\n' follows, and the '\n' at 2 adds 3, giving {0, 3}.
    if (t[i] == '\n' || (t[i] == '\r' && (i + 1 >= t.size() || t[i + 1] != '\n')))
      f.lineStarts.push_back(i + 1);
  }
  files_.push_back(std::move(f));
  return uint32_t(files_.size() - 1);
}

void Diagnostics::error(Location where, std::string message) {
  // Once the cap is reached further errors are dropped uncounted; warnings are never capped.
  if (tooManyErrors()) return;
  list_.push_back({Severity::Error, where, std::move(message)});
  ++errors_;
}

void Diagnostics::warning(Location where, std::string message) {
  list_.push_back({Severity::Warning, where, std::move(message)});
}

LineColumn Diagnostics::lineColumn(Location where) const {
  if (where.file >= files_.size()) return {};
  const SourceFile& f = files_[where.file];
  const auto it = std::upper_bound(f.lineStarts.begin(), f.lineStarts.end(), where.offset);
  const size_t line = size_t(it - f.lineStarts.begin());  // lineStarts[0] = 0, so at least 1
  const uint32_t start = f.lineStarts[line - 1];
  uint32_t column = 1;
  // Counts lead bytes between the line start and the offset, stopping at the text's end for an
  // offset past it.
  for (uint32_t i = start; i < where.offset && i < f.text.size(); ++i)
    if (!continuationByte(f.text[i])) ++column;
  return {uint32_t(line), column};
}

std::string Diagnostics::format(const Diagnostic& d) const {
  const LineColumn lc = lineColumn(d.where);
  // An unknown file number prints "?" with the default 1:1 position and no source line.
  const SourceFile* f = d.where.file < files_.size() ? &files_[d.where.file] : nullptr;
  std::string out = (f ? f->path : std::string("?")) + ":" + std::to_string(lc.line) + ":" +
                    std::to_string(lc.column) + ": " +
                    (d.severity == Severity::Error ? "error: " : "warning: ") + d.message + "\n";
  if (!f) return out;
  const uint32_t start = f->lineStarts[lc.line - 1];
  uint32_t end = start;
  while (end < f->text.size() && f->text[end] != '\n' && f->text[end] != '\r') ++end;
  const std::string_view line(f->text.data() + start, end - start);
  out += "  ";
  out += line;
  out += "\n  ";
  // The caret keeps the line's tabs, so it stands under the column in any tab width.
  for (uint32_t i = start; i < d.where.offset && i < end; ++i) {
    if (continuationByte(f->text[i])) continue;
    out += f->text[i] == '\t' ? '\t' : ' ';
  }
  out += "^\n";
  return out;
}

std::string Diagnostics::formatAll() const {
  std::string out;
  for (const Diagnostic& d : list_) out += format(d);
  // The count line appears only when there were errors; warnings alone print just their messages.
  if (errors_ > 0) {
    out += std::to_string(errors_) + (errors_ == 1 ? " error" : " errors");
    // error() stops counting at the cap, so here errors_ equals kMaxErrors.
    if (tooManyErrors()) out += " (stopped after " + std::to_string(kMaxErrors) + ")";
    out += "\n";
  }
  return out;
}

}  // namespace qm::authoring
