#pragma once
// The files scripts open: five output files (FILEOUT) and five input files (FILEIN), numbered 1
// to 5 each way, and the type and creator codes of files. One instance per game, owned by the
// interpreter (which the game window owns); files stay open until a script closes them or the
// game window goes away.
//
// Output files take the script's bytes unchanged. Input files are read through a buffer of our
// own, so that reading a line costs a scan for the line end per chunk instead of a call per
// byte; a line ends at byte 13 or at the end of the file.
//
// Type and creator codes: this host keeps no such metadata, so the codes live in a table of this
// run (keyed by the file's canonical path): new output files get "TEXT" and "ttxt", SetFileType
// and SetFileCreator store theirs, DeleteFile forgets them. Any other file has empty codes.
#include <QFile>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class ScriptFiles {
 public:
  static constexpr int64_t kFirst = 1;
  static constexpr int64_t kLast = 5;
  // Codes given to every output file a script creates.
  static constexpr const char* kNewFileType = "TEXT";
  static constexpr const char* kNewFileCreator = "ttxt";

  ScriptFiles();
  ~ScriptFiles();
  ScriptFiles(const ScriptFiles&) = delete;
  ScriptFiles& operator=(const ScriptFiles&) = delete;

  static bool ValidNumber(int64_t f) { return f >= kFirst && f <= kLast; }

  // ---- Output files (f must be valid) ----
  // Creates the file at path (emptied if it exists) as output file f. A file held under f is
  // closed first, so its bytes reach the disk. False when the file cannot be created; the entry
  // is then empty.
  bool CreateOutput(int64_t f, const QString& path);
  bool OutputOpen(int64_t f) const { return out_[size_t(f)] != nullptr; }
  void Write(int64_t f, std::string_view bytes);
  void CloseOutput(int64_t f);
  // Hands every output file's buffered bytes to the system, so that the scripts' own reads and
  // file tests see what was written.
  void FlushOutputs();

  // ---- Input files (f must be valid) ----
  // Opens path for reading as input file f. A file that cannot be opened leaves the entry
  // empty.
  void OpenInput(int64_t f, const QString& path);
  bool InputOpen(int64_t f) const { return in_[size_t(f)] != nullptr; }
  void CloseInput(int64_t f);
  // Appends to line the bytes up to the next byte 13 (consumed, not appended) or to the end of
  // the buffered chunk. True when the line has ended: at byte 13, or when the end of the file
  // has been reached. The caller yields between chunks; the file may be closed meanwhile.
  bool ReadLineChunk(int64_t f, std::string& line);
  // The next count bytes, fewer at the end of the file; none for a count below 1.
  std::string ReadBytes(int64_t f, int64_t count);

  // ---- Type and creator codes of existing files ----
  std::string TypeCode(const QString& path) const;
  std::string CreatorCode(const QString& path) const;
  void SetTypeCode(const QString& path, std::string_view code);
  void SetCreatorCode(const QString& path, std::string_view code);
  void ForgetCodes(const QString& path);

 private:
  struct Input {
    QFile file;
    std::vector<char> buffer;
    size_t pos = 0;
    size_t end = 0;
    bool refill();
  };
  struct Codes {
    std::string type;
    std::string creator;
  };
  static QString key(const QString& path);

  std::array<std::unique_ptr<QFile>, kLast + 1> out_;
  std::array<std::unique_ptr<Input>, kLast + 1> in_;
  std::map<QString, Codes> codes_;
};

}  // namespace qm
