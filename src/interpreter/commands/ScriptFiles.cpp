/*
 * Keeps the script's numbered output and input files and a table of four-character type and
 * creator codes per path. Writes collect in each output's buffer and reach its descriptor at
 * kChunk bytes, on FlushOutputs, on CloseOutput or by EmergencyFlush; outputs_ guards the output
 * table so the emergency flush never works on an entry the main thread is changing. The first
 * write or close error of an output is kept, so OutputFailure can name its path and errno later.
 * Input files are read through their own buffer; a line ends at byte 13 or at the end of the file.
 */
#include "interpreter/commands/ScriptFiles.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "support/EmergencyFlush.h"
#include "support/PlainFiles.h"

namespace qm {

namespace {
// The buffer size at which Write flushes, and the size of each input buffer.
constexpr size_t kChunk = 64 * 1024;
// A four-character code: longer texts keep their first four bytes.
std::string fourBytes(std::string_view code) {
  // substr clamps: "ab" stays "ab", "abcdef" becomes "abcd".
  return std::string(code.substr(0, 4));
}
}  // namespace

ScriptFiles::ScriptFiles() {
  RegisterEmergencyFlush(this, [this] { EmergencyFlush(); });
}

ScriptFiles::~ScriptFiles() {
  UnregisterEmergencyFlush(this);
  // The game has ended: a failure can only be told on standard error.
  for (int64_t f = kFirst; f <= kLast; ++f)
    if (OutputOpen(f) && !CloseOutput(f))
      std::fprintf(stderr, "quillmark-player: %s\n", OutputFailure(f).c_str());
}

// Loops until the buffer is out or an error is set; EINTR is retried, and a write of zero bytes
// counts as EIO so the loop cannot spin. Example: 100 bytes, 60 written, then ENOSPC: the 60 go,
// the other 40 are dropped.
bool ScriptFiles::Output::flush() {
  size_t done = 0;
  while (error == 0 && done < buffer.size()) {
    const ssize_t n = ::write(fd, buffer.data() + done, buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      error = n < 0 ? errno : EIO;
    else
      done += size_t(n);
  }
  buffer.erase(0, done);
  if (error != 0) buffer.clear();
  return error == 0;
}

bool ScriptFiles::CreateOutput(int64_t f, const QString& path) {
  auto output = std::make_unique<Output>();
  output->fd = OpenPlainDescriptor(path, true, true);
  if (output->fd < 0) return false;
  output->path = path;
  {
    std::lock_guard lock(outputs_);
    // Only the table swap is locked; the file was opened outside it.
    out_[size_t(f)] = std::move(output);
  }
  const QString k = key(path);
  // A new file starts with the new-file codes, replacing any codes kept for the same path.
  codes_[k] = {kNewFileType, kNewFileCreator};
  return true;
}

bool ScriptFiles::Write(int64_t f, std::string_view bytes) {
  std::lock_guard lock(outputs_);
  Output* out = out_[size_t(f)].get();
  // A missing entry counts as success; an entry with an earlier error fails at once and buffers
  // nothing.
  if (!out || out->error != 0) return out == nullptr;
  out->buffer.append(bytes);
  return out->buffer.size() < kChunk || out->flush();
}

bool ScriptFiles::CloseOutput(int64_t f) {
  std::unique_ptr<Output> out;
  {
    std::lock_guard lock(outputs_);
    // Taken out under the lock, so an emergency flush no longer sees the entry; flush and close
    // run unlocked.
    out = std::move(out_[size_t(f)]);
  }
  if (!out) return true;
  bool ok = out->flush();
  // A file system may tell of a failed write only when the file closes.
  if (::close(out->fd) != 0 && ok) {
    out->error = errno;
    ok = false;
  }
  if (!ok) {
    // The entry stays empty; the failure is told once, by OutputFailure for this number.
    std::lock_guard lock(outputs_);
    failedClose_[size_t(f)] = {out->path, out->error};
  }
  return ok;
}

std::string ScriptFiles::OutputFailure(int64_t f) const {
  std::lock_guard lock(outputs_);
  QString path;
  int error = 0;
  // An open entry tells its own write error; otherwise the failure recorded at its close is told.
  if (const Output* out = out_[size_t(f)].get()) {
    path = out->path;
    error = out->error;
  } else {
    path = failedClose_[size_t(f)].first;
    error = failedClose_[size_t(f)].second;
  }
  return "IOException: the file \"" + path.toStdString() + "\" could not be written (" +
         std::strerror(error) + ")";
}

void ScriptFiles::FlushOutputs() {
  std::lock_guard lock(outputs_);
  for (const std::unique_ptr<Output>& out : out_)
    if (out) out->flush();
}

void ScriptFiles::EmergencyFlush() {
  // The main thread may be stuck inside a write of its own: it is not waited for long.
  if (!outputs_.try_lock_for(std::chrono::milliseconds(500))) return;
  for (const std::unique_ptr<Output>& out : out_)
    if (out) out->flush();
  outputs_.unlock();
}

void ScriptFiles::OpenInput(int64_t f, const QString& path) {
  std::unique_ptr<Input>& slot = in_[size_t(f)];
  // The old input goes first, so a failed open leaves the entry empty. Outputs are flushed so a
  // file the game just wrote is read with all its bytes.
  slot.reset();
  FlushOutputs();
  // Only plain files: a device or a pipe could block the game or never end a line.
  auto input = std::make_unique<Input>();
  // Our own buffer does the buffering.
  if (!OpenPlainFile(input->file, path, QIODevice::ReadOnly | QIODevice::Unbuffered)) return;
  input->buffer.resize(kChunk);
  slot = std::move(input);
}

void ScriptFiles::CloseInput(int64_t f) {
  in_[size_t(f)].reset();
}

bool ScriptFiles::Input::refill() {
  // pos and end are reset even when the read fails, so an input at its end keeps reading as empty.
  pos = end = 0;
  const qint64 n = file.read(buffer.data(), qint64(buffer.size()));
  if (n <= 0) return false;
  end = size_t(n);
  return true;
}

// True when the line is complete; false asks the caller for another chunk. Example: "ab\rcd"
// appends "ab" and leaves pos at 3, past the byte 13.
bool ScriptFiles::ReadLineChunk(int64_t f, std::string& line) {
  Input* in = in_[size_t(f)].get();
  if (!in) return true;
  if (in->pos == in->end && !in->refill()) return true;
  const char* begin = in->buffer.data() + in->pos;
  const size_t available = in->end - in->pos;
  if (const void* cr = std::memchr(begin, 13, available)) {
    const size_t n = size_t(static_cast<const char*>(cr) - begin);
    line.append(begin, n);
    in->pos += n + 1;
    return true;
  }
  line.append(begin, available);
  in->pos = in->end;
  // The last byte of the file ends the line.
  return !in->refill();
}

// Reads across refills and stops early at the end: 5 wanted with 3 left gives 3 bytes; a count
// below 1 gives none.
std::string ScriptFiles::ReadBytes(int64_t f, int64_t count) {
  std::string out;
  Input* in = in_[size_t(f)].get();
  if (!in || count < 1) return out;
  uint64_t wanted = uint64_t(count);
  while (wanted > 0) {
    if (in->pos == in->end && !in->refill()) break;
    const size_t take = size_t(std::min<uint64_t>(wanted, in->end - in->pos));
    out.append(in->buffer.data() + in->pos, take);
    in->pos += take;
    wanted -= take;
  }
  return out;
}

QString ScriptFiles::key(const QString& path) {
  // An existing path resolves to its canonical form; one that does not exist falls back to the
  // cleaned path, so "a/./b" and "a/b" share a key.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

std::string ScriptFiles::TypeCode(const QString& path) const {
  const auto it = codes_.find(key(path));
  // An unknown path has empty codes.
  return it == codes_.end() ? std::string() : it->second.type;
}

std::string ScriptFiles::CreatorCode(const QString& path) const {
  const auto it = codes_.find(key(path));
  return it == codes_.end() ? std::string() : it->second.creator;
}

void ScriptFiles::SetTypeCode(const QString& path, std::string_view code) {
  // operator[] creates the entry, its other code left empty.
  codes_[key(path)].type = fourBytes(code);
}

void ScriptFiles::SetCreatorCode(const QString& path, std::string_view code) {
  codes_[key(path)].creator = fourBytes(code);
}

void ScriptFiles::ForgetCodes(const QString& path) {
  codes_.erase(key(path));
}

}  // namespace qm
