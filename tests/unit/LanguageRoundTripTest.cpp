// The round trip through the game language (qmdump --source, then qmc) of every game the tests
// build: each game the game writer writes anywhere in this test program is checked as it is
// written (a failure names the test that built it), and the rich game and the fuzz seeds here.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "testsupport/FuzzGame.h"
#include "authoring/GameWriter.h"
#include "testsupport/RichGame.h"
#include "testsupport/RoundTrip.h"

namespace qm {
namespace {

bool checking = false;  // the check's own compiles write games too

void checkWrittenGame(const std::string& bytes) {
  if (checking) return;
  checking = true;
  const test::RoundTrip r = test::roundTrip(bytes);
  checking = false;
  if (r.loaded && !r.problem.empty())
    ADD_FAILURE() << "the game this test wrote does not survive qmdump --source and qmc: "
                  << r.problem << "\n---- printed source ----\n"
                  << r.source.substr(0, 4000);
}

// Installed before any test runs.
const bool kObserverInstalled = [] {
  test::GameWriter::setBytesObserver(&checkWrittenGame);
  return true;
}();

TEST(LanguageRoundTrip, RichGameComesBackAsTheSameGame) {
  test::GameWriter w;
  test::buildRichGame(w);
  const test::RoundTrip r = test::roundTrip(w.bytes());
  ASSERT_TRUE(r.loaded);
  EXPECT_EQ(r.problem, "");
  // The text is the rich game's documented listing in the language.
  QFile golden(QM_TEST_DATA_DIR "/rich_game.qms");
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  EXPECT_EQ(r.source, golden.readAll().toStdString());
}

TEST(LanguageRoundTrip, TheSampleGameComesBackByteForByte) {
  QFile f(QM_SAMPLE_GAME_DIR "/quillmark.dat");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const test::RoundTrip r =
      test::roundTrip(std::string_view(bytes.constData(), size_t(bytes.size())), true);
  ASSERT_TRUE(r.loaded);
  EXPECT_EQ(r.problem, "");
}

TEST(LanguageRoundTrip, LoaderSeedsComeBackAsTheSameGames) {
  const QDir dir(QM_FUZZ_CORPUS_DIR "/loader");
  const QStringList seeds = dir.entryList(QDir::Files);
  ASSERT_FALSE(seeds.isEmpty());
  int loaded = 0;
  for (const QString& name : seeds) {
    SCOPED_TRACE(name.toStdString());
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const test::RoundTrip r = test::roundTrip(std::string_view(bytes.constData(), size_t(bytes.size())));
    loaded += r.loaded;
    EXPECT_EQ(r.problem, "") << r.source.substr(0, 3000);
  }
  EXPECT_GT(loaded, 0);
}

TEST(LanguageRoundTrip, GameSeedRecipesComeBackAsTheSameGames) {
  for (const auto& [name, recipe] : test::gameSeedRecipes()) {
    SCOPED_TRACE(name);
    test::GameWriter w;
    test::buildRecipeGame(recipe, w);
    const test::RoundTrip r = test::roundTrip(w.bytes());
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.problem, "") << r.source.substr(0, 3000);
  }
}

// Games from arbitrary recipes: raw operands of any kind, values and pointers out of range,
// operands and scripts that refer to themselves, lists and expressions shared between places.
TEST(LanguageRoundTrip, ArbitraryRecipeGamesComeBackAsTheSameGames) {
  std::mt19937 random(16);
  int loaded = 0;
  size_t printed = 0;
  for (int i = 0; i < 400; ++i) {
    std::string recipe(size_t(40 + random() % 400), '\0');
    for (char& c : recipe) c = char(random());
    test::GameWriter w;
    test::buildRecipeGame(recipe, w);
    const test::RoundTrip r = test::roundTrip(w.bytes());
    if (!r.loaded) continue;
    ++loaded;
    printed += r.source.size();
    ASSERT_EQ(r.problem, "") << "recipe " << i << "\n" << r.source.substr(0, 6000);
  }
  EXPECT_GT(loaded, 300);
  EXPECT_GT(printed, 100000u);
}

}  // namespace
}  // namespace qm
