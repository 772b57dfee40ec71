#include "data/GameLoader.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "sprites/PictureEffects.h"
#include "support/ByteReader.h"
#include "support/FilePaths.h"
#include "support/PlainFiles.h"

namespace qm {

namespace {

std::string quotedName(const std::string& name) { return "\"" + name + "\"."; }

// The parameter records, with both part widths fixed at compile time: the one loop over a
// million records then has no width test in it.
template <int V, int P>
void decodeParameters(const uint8_t* run, GameGlobals& g) {
  constexpr size_t stride = 1 + V + P;
  const size_t n = g.ParamType.size();
  uint8_t* type = g.ParamType.data();
  uint32_t* value = g.ParamValue.data();
  uint32_t* ptr = g.ParamPtr.data();
  for (size_t i = 0; i < n; ++i, run += stride) {
    type[i] = run[0];
    value[i] = ByteReader::load(run + 1, V);
    ptr[i] = ByteReader::load(run + 1 + V, P);
  }
}

template <int V>
void decodeParameters(const uint8_t* run, int pbytes, GameGlobals& g) {
  switch (pbytes) {
  case 1: decodeParameters<V, 1>(run, g); break;
  case 2: decodeParameters<V, 2>(run, g); break;
  case 4: decodeParameters<V, 4>(run, g); break;
  default: decodeParameters<V, 0>(run, g); break;
  }
}

// vbytes and pbytes are 0 (the part is absent), 1, 2 or 4; the pools are already sized.
void decodeParameters(const uint8_t* run, int vbytes, int pbytes, GameGlobals& g) {
  switch (vbytes) {
  case 1: decodeParameters<1>(run, pbytes, g); break;
  case 2: decodeParameters<2>(run, pbytes, g); break;
  case 4: decodeParameters<4>(run, pbytes, g); break;
  default: decodeParameters<0>(run, pbytes, g); break;
  }
}

// The open plain file read to its end in one block that nothing else writes first (in huge
// pages where large): the bytes are written once. Nothing when a read fails.
std::optional<LargeArray<char>> readWhole(int fd) {
  struct stat st {};
  const size_t expected = ::fstat(fd, &st) == 0 && st.st_size > 0 ? size_t(st.st_size) : 0;
  // One byte beyond the size the file gives, so that its end is seen without growing.
  LargeArray<char> buffer(expected + 1);
  size_t have = 0;
  for (;;) {
    if (have == buffer.size()) { // the file grew while it was read
      LargeArray<char> bigger(buffer.size() * 2);
      std::memcpy(bigger.data(), buffer.data(), have);
      buffer = std::move(bigger);
    }
    const ssize_t n = ::read(fd, buffer.data() + have, buffer.size() - have);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    have += size_t(n);
  }
  buffer.shrink(have);
  return buffer;
}

// The failure kind of an error nothing nearer handled, with what it was about.
FatalLoadError unhandled(const std::exception& e, const char* place) {
  std::string kind = ExceptionType(e);
  if (kind.empty()) kind = "UnknownException";
  return FatalLoadError("Unhandled " + kind + " in " + place, e.what());
}

class Reader {
public:
  Reader(std::string_view bytes, const QString& folder, const LoadHooks& hooks)
      : in_(bytes), folder_(folder), hooks_(hooks), game_(std::make_unique<GameData>()) {
    game_->dataFolder = folder;
    game_->dataFile = QDir(folder).filePath(kDataFileName);
  }

  std::unique_ptr<GameData> read() {
    GameGlobals& g = game_->globals;

    // 1-2: settings, then the desktop shield if the game asks for it.
    g.ImportGlobals(in_.bytes(in_.u16()));
    if (hooks_.settingsRead) hooks_.settingsRead(g);

    // 3: global script slots; the byte is the upper bound.
    {
      const unsigned upper = in_.u8();
      g.CompiledGlobalScripts.assign(upper + 1, 0);
      for (unsigned i = 0; i <= upper; ++i) g.CompiledGlobalScripts[i] = in_.u32();
    }

    // 4: sprite library; the game window comes into being here.
    {
      const unsigned n = in_.u16();
      if (hooks_.windowNeeded) hooks_.windowNeeded(*game_);
      game_->Sprites.clear();
      game_->Sprites.emplace_back();
      for (unsigned i = 1; i <= n; ++i) game_->Sprites.push_back(readSprite());
    }

    // 5: sound library; the files are only located here.
    {
      const unsigned n = in_.u16();
      game_->Sounds.clear();
      game_->Sounds.emplace_back();
      for (unsigned i = 1; i <= n; ++i) {
        auto sound = std::make_unique<QMSound>();
        sound->name = in_.pstr();
        sound->fileName = in_.pstr();
        sound->soundFolderItem = childPath(folder_, sound->fileName);
        if (!usable(sound->soundFolderItem))
          fatal("Can't find the sound file for " + quotedName(sound->name));
        game_->Sounds.push_back(std::move(sound));
      }
    }

    // 6: cards; their count comes from the settings.
    game_->Cards.clear();
    game_->Cards.emplace_back();
    in_.needRecords(uint64_t(g.numcards), 4);
    for (int64_t i = 1; i <= g.numcards; ++i) {
      const uint32_t length = in_.u32();
      const std::string record = in_.bytes(length);
      auto card = std::make_unique<QMCard>();
      try {
        card->ImportFromString(record, folder_, hooks_.mayUseFile);
      } catch (const EndException&) {
        throw;
      } catch (const std::exception& e) {
        throw unhandled(e, "QMCard.ImportFromString");
      }
      game_->Cards.push_back(std::move(card));
    }

    // 7: methods.
    {
      const unsigned n = in_.u16();
      in_.needRecords(n, 7);
      for (unsigned i = 1; i <= n; ++i) {
        auto m = std::make_unique<QMMethod>();
        m->Name = in_.pstr();
        m->NameMethod = m->Name + " Method";
        const unsigned k = in_.u8();
        m->ParamsArr.resize(k);
        for (unsigned j = 0; j < k; ++j) m->ParamsArr[j] = in_.u32();
        m->ReturnType = in_.u8();
        m->compiledScript = in_.u32();
        g.Methods.push_back(std::move(m));
      }
    }

    // 8: game menu items.
    {
      const unsigned n = in_.u8();
      g.GameMenuItems.clear();
      for (unsigned i = 0; i < n; ++i) {
        QMGameMenuItem item;
        item.text = in_.pstr();
        item.shortcut = in_.pstr();
        (void)in_.u32(); // reserved
        item.compiledScript = in_.u32();
        g.GameMenuItems.push_back(item);
        if (hooks_.menuItemRead) hooks_.menuItemRead(g.GameMenuItems.back());
      }
    }

    // 9: parameter pools.
    {
      const uint32_t p = in_.u32();
      const int vw = in_.u8(), pw = in_.u8();
      auto partWidth = [](int w) { return (w == 1 || w == 2 || w == 4) ? w : 0; };
      const int vbytes = partWidth(vw), pbytes = partWidth(pw);
      const size_t stride = 1 + size_t(vbytes) + size_t(pbytes);
      in_.needRecords(p, stride);
      const uint8_t* run = in_.take(size_t(p) * stride);
      SizeLargeTable(g.ParamType, p);
      SizeLargeTable(g.ParamValue, p);
      SizeLargeTable(g.ParamPtr, p);
      decodeParameters(run, vbytes, pbytes, g);
    }
    const int elementWidth = parameterIndexWidth(int64_t(g.ParamValue.size()) - 1);

    // 10: parameter lists.
    {
      const uint32_t l = in_.u32();
      const int countWidth = in_.u8();
      ImportParameterLists(in_, l, elementWidth, countWidth, g.store, g.ParameterLists);
    }

    // 11: scripts; element 0 is the empty script.
    {
      const uint32_t s = in_.u32();
      const int listWidth = listIndexWidth(int64_t(g.ParameterLists.size()) - 1);
      ImportScripts(in_, s, listWidth, g.GameScripts);
    }

    // 12-18: literals, variables, arrays, expressions.
    {
      const unsigned n = in_.u16();
      in_.needRecords(n, 8);
      g.NumberLiterals.resize(n);
      for (unsigned i = 0; i < n; ++i) g.NumberLiterals[i] = in_.f64();
    }
    g.NumberVariables.assign(in_.u16(), 0.0);
    g.NumberArrays.assign(in_.u16(), QMNumArray{});
    ImportMathExpressions(in_, in_.u32(), elementWidth, g.MathExpressions);
    {
      const unsigned n = in_.u16();
      in_.needRecords(n, 2);
      g.StringLiterals.resize(n);
      for (unsigned i = 0; i < n; ++i) g.StringLiterals[i] = in_.bytes(in_.u16());
    }
    g.StringVariables.assign(in_.u16(), std::string());
    g.StringArrays.assign(in_.u16(), QMStrArray{});
    // Nothing follows section 18; trailing bytes are not looked at.
    return std::move(game_);
  }

private:
  void fatal(const std::string& message) const {
    if (!hooks_.tolerateMissingFiles) throw FatalLoadError(message, kLoadExplanation);
  }

  std::unique_ptr<QMSprite> readSprite() {
    auto sprite = std::make_unique<QMSprite>();
    sprite->Name = in_.pstr();
    sprite->scrambled = in_.u8() != 0;
    const uint32_t key = in_.u16();
    sprite->ScrambleKey = uint16_t(key);
    sprite->PictureFile = in_.pstr();
    const QString picturePath = childPath(folder_, sprite->PictureFile);
    if (!usable(picturePath))
      fatal("Can't find the sprite picture file for " + quotedName(sprite->Name));
    else if ((sprite->MyPicture = LoadPicture(picturePath)).isNull())
      fatal("Can't open the sprite picture file for " + quotedName(sprite->Name));
    if (sprite->scrambled) sprite->MyPicture = DeScramblePicture(sprite->MyPicture, 2, {key});

    sprite->MaskFile = in_.pstr();
    if (!sprite->MaskFile.empty()) {
      const QString maskPath = childPath(folder_, sprite->MaskFile);
      if (!usable(maskPath))
        fatal("Can't find the sprite mask file for " + quotedName(sprite->Name));
      else if ((sprite->MyMask = LoadPicture(maskPath)).isNull())
        fatal("Can't open the sprite mask file for " + quotedName(sprite->Name));
    }
    sprite->GenerateAlpha();
    return sprite;
  }

  // A companion file that is there as a plain file and that the game may use.
  bool usable(const QString& path) const {
    return IsPlainFile(path) && (!hooks_.mayUseFile || hooks_.mayUseFile(path));
  }

  ByteReader in_;
  QString folder_;
  const LoadHooks& hooks_;
  std::unique_ptr<GameData> game_;
};

} // namespace

std::unique_ptr<GameData> LoadGameFromBytes(std::string_view bytes, const QString& dataFolder,
                                            const LoadHooks& hooks) {
  try {
    return Reader(bytes, dataFolder, hooks).read();
  } catch (const FatalLoadError&) {
    throw;
  } catch (const EndException&) {
    throw;
  } catch (const std::exception& e) {
    throw unhandled(e, "App.Open");
  }
}

std::unique_ptr<GameData> LoadGame(const QString& resourcesFolder, const LoadHooks& hooks) {
  // A missing resources folder is not one of the reader's own messages: it ends like any
  // other unexpected failure.
  if (resourcesFolder.isEmpty() || !QFileInfo(resourcesFolder).isDir())
    throw unhandled(NilObjectException("the resources folder " + resourcesFolder.toStdString() +
                                       " does not exist"),
                    "App.Open");
  const QString path = QDir(resourcesFolder).filePath(kDataFileName);
  // Anything but a plain file (a folder, a FIFO, a device) is no data file.
  if (!IsPlainFile(path)) throw FatalLoadError("Can't find quillmark.dat.", kLoadExplanation);
  const int fd = OpenPlainDescriptor(path, false, false);
  if (fd < 0) throw FatalLoadError("Can't open the game data.", kLoadExplanation);
  std::optional<LargeArray<char>> bytes;
  try {
    bytes = readWhole(fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  if (!bytes) throw FatalLoadError("Can't open the game data.", kLoadExplanation);
  return LoadGameFromBytes(std::string_view(bytes->data(), bytes->size()),
                           QFileInfo(path).absolutePath(), hooks);
}

} // namespace qm
