#include "interpreter/commands/ScriptFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "support/PlainFiles.h"

namespace qm {

namespace {
constexpr size_t kChunk = 64 * 1024;
// A four-character code: longer texts keep their first four bytes.
std::string fourBytes(std::string_view code) {
  return std::string(code.substr(0, 4));
}
}  // namespace

ScriptFiles::ScriptFiles() = default;
ScriptFiles::~ScriptFiles() = default;

bool ScriptFiles::CreateOutput(int64_t f, const QString& path) {
  std::unique_ptr<QFile>& slot = out_[size_t(f)];
  slot.reset();
  auto file = std::make_unique<QFile>();
  if (!OpenPlainFile(*file, path, QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  slot = std::move(file);
  const QString k = key(path);
  codes_[k] = {kNewFileType, kNewFileCreator};
  return true;
}

void ScriptFiles::Write(int64_t f, std::string_view bytes) {
  if (QFile* file = out_[size_t(f)].get()) file->write(bytes.data(), qint64(bytes.size()));
}

void ScriptFiles::CloseOutput(int64_t f) {
  out_[size_t(f)].reset();
}

void ScriptFiles::FlushOutputs() {
  for (const std::unique_ptr<QFile>& file : out_)
    if (file) file->flush();
}

void ScriptFiles::OpenInput(int64_t f, const QString& path) {
  std::unique_ptr<Input>& slot = in_[size_t(f)];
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
  pos = end = 0;
  const qint64 n = file.read(buffer.data(), qint64(buffer.size()));
  if (n <= 0) return false;
  end = size_t(n);
  return true;
}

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
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

std::string ScriptFiles::TypeCode(const QString& path) const {
  const auto it = codes_.find(key(path));
  return it == codes_.end() ? std::string() : it->second.type;
}

std::string ScriptFiles::CreatorCode(const QString& path) const {
  const auto it = codes_.find(key(path));
  return it == codes_.end() ? std::string() : it->second.creator;
}

void ScriptFiles::SetTypeCode(const QString& path, std::string_view code) {
  codes_[key(path)].type = fourBytes(code);
}

void ScriptFiles::SetCreatorCode(const QString& path, std::string_view code) {
  codes_[key(path)].creator = fourBytes(code);
}

void ScriptFiles::ForgetCodes(const QString& path) {
  codes_.erase(key(path));
}

}  // namespace qm
