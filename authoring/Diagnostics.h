#pragma once
// Source files and the messages a compile produces about them. A message is reported as
// "file:line:column: error: message", the source line and a caret under the column, as compilers
// do; columns count characters (UTF-8), tabs as one.
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::authoring {

// A place in a source file: the file's number and a byte offset into its text.
struct Location {
  uint32_t file = 0;
  uint32_t offset = 0;
};

struct SourceFile {
  std::string path;  // as the user named it; shown in messages
  std::string text;
  std::vector<uint32_t> lineStarts;  // byte offset of each line's first character
};

enum class Severity : uint8_t { Error, Warning };

struct Diagnostic {
  Severity severity = Severity::Error;
  Location where;
  std::string message;
};

struct LineColumn {
  uint32_t line = 1;    // from 1
  uint32_t column = 1;  // from 1, in characters
};

class Diagnostics {
 public:
  // Past this many errors a compile stops: what follows is most likely their echo.
  static constexpr size_t kMaxErrors = 50;

  // Keeps the text; returns the file's number.
  uint32_t addFile(std::string path, std::string text);
  const SourceFile& file(uint32_t index) const { return files_.at(index); }
  size_t fileCount() const { return files_.size(); }

  void error(Location where, std::string message);
  void warning(Location where, std::string message);
  bool hasErrors() const { return errors_ > 0; }
  size_t errorCount() const { return errors_; }
  bool tooManyErrors() const { return errors_ >= kMaxErrors; }
  std::span<const Diagnostic> all() const { return list_; }

  LineColumn lineColumn(Location where) const;
  // "path:line:column: error: message" with the source line and the caret, ending in a newline.
  std::string format(const Diagnostic& d) const;
  // Every message in the order reported, then a count line when there were errors.
  std::string formatAll() const;

 private:
  std::deque<SourceFile> files_;  // stable: names and tokens point into the texts
  std::vector<Diagnostic> list_;
  size_t errors_ = 0;
};

// Letter case is ignored in every name of the language.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// Hash and equality of names with letter case ignored, for tables of names.
struct CaseInsensitiveHash {
  size_t operator()(std::string_view s) const;
};
struct CaseInsensitiveEqual {
  bool operator()(std::string_view a, std::string_view b) const { return equalsIgnoringCase(a, b); }
};
// The candidate closest to name by edit distance (letter case ignored), or "" when none is close
// enough to be a likely misspelling.
std::string closestName(std::string_view name, std::span<const std::string_view> candidates);
// " (did you mean X?)" for a close candidate, else "".
std::string didYouMean(std::string_view name, std::span<const std::string_view> candidates);

}  // namespace qm::authoring
