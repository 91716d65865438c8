// The whole-level replay: the command log of testdata/replay plays levels 3 and 4 of the fixture
// restaurant four ways (a step a frame; frames of 59, 1, 100 and 7 ms; the game screen drawn in
// a GL context in frames of 16 ms; a step a frame with another cosmetic seed), and every run
// must reach the level-over screen of level 4 with the saved statistics and the trace hash kept
// in testdata/replay/expected.txt. A run that differs leaves its trace, the expected run's and
// the first differing step in build/test/artifacts.
//
// KX_REPLAY_RECORD=1 plays the run with the recorder choosing the commands and writes the log
// and the expected values to build/test/artifacts/replay, to be reviewed and copied into the
// fixture when the game's rules change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/testing/replay_test_support.h"
#include "render/renderer.h"
#include "testing/gl_context.h"

namespace {

using replay_test::TLogCommand;
using replay_test::TRun;

// The expected values: "stats <hex>" per level, then "trace <hash>" and "steps <n>".
struct TExpected {
  std::vector<std::string> stats;
  std::string trace;
  int steps = 0;
};

TExpected ParseExpected(const std::string& text) {
  TExpected expected;
  std::istringstream lines(text);
  std::string key;
  std::string value;
  while (lines >> key >> value) {
    if (key == "stats") expected.stats.push_back(value);
    if (key == "trace") expected.trace = value;
    if (key == "steps") expected.steps = std::stoi(value);
  }
  return expected;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  EXPECT_TRUE(kxtest::WriteFile(path, text)) << path;
}

class LevelReplayTest : public replay_test::ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    ASSERT_TRUE(replay_test::ParseLog(FixtureText(replay_test::kLog), log));
    expected = ParseExpected(FixtureText(replay_test::kExpected));
  }

  // The run against the expected values; on a difference both traces and the first differing
  // step go to the artifacts.
  void Check(const std::string& name, const TRun& run, const TRun* reference) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run.endPhases, (std::vector<int>{ePhaseLevelOver, ePhaseLevelOver}));
    EXPECT_EQ(run.stats, expected.stats);
    EXPECT_EQ(static_cast<int>(run.trace.size()), expected.steps);
    const std::string hash = replay_test::TraceHash(run.trace);
    EXPECT_EQ(hash, expected.trace);
    if (hash == expected.trace) return;
    const std::string folder = kxtest::ArtifactDir() + "/replay/" + name;
    WriteLines(folder + "/trace.txt", run.trace);
    if (!reference) {
      ADD_FAILURE() << "the trace is in " << folder;
      return;
    }
    WriteLines(folder + "/expected_trace.txt", reference->trace);
    size_t step = 0;
    while (step < run.trace.size() && step < reference->trace.size() &&
           run.trace[step] == reference->trace[step])
      ++step;
    std::vector<std::string> difference{
        run.trace == reference->trace ? "the same trace as the first run, whose hash differs too"
                                      : "first differing step " + std::to_string(step + 1)};
    if (step < run.trace.size()) difference.push_back("run:      " + run.trace[step]);
    if (step < reference->trace.size())
      difference.push_back("expected: " + reference->trace[step]);
    WriteLines(folder + "/difference.txt", difference);
    ADD_FAILURE() << "traces and the first difference in " << folder;
  }

  // The game screen drawn as a frame of the game is, nothing read back.
  void DrawScreen() {
    FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
    renderer->SetViewport(FW51::TRect(0, 0, 1024, 768));
    renderer->PushClipRect(FW51::TRect(0, 0, 1024, 768));
    ASSERT_TRUE(renderer->BeginDraw());
    dialog->DrawTree();
    renderer->EndDraw();
    renderer->PopClipRect();
  }

  std::vector<TLogCommand> log;
  TExpected expected;
};

TEST_F(LevelReplayTest, TheLogPlaysBothLevelsAlikeHeadlessPacedDrawnAndWithAnotherCosmeticSeed) {
  if (std::getenv("KX_REPLAY_RECORD")) {
    const TRun recorded = Play({20}, replay_test::kCosmeticSeed, nullptr);
    std::vector<std::string> lines;
    for (const TLogCommand& command : recorded.recorded) lines.push_back(replay_test::LogLine(command));
    const std::string folder = kxtest::ArtifactDir() + "/replay";
    WriteLines(folder + "/" + replay_test::kLog, lines);
    std::vector<std::string> values;
    for (const std::string& stats : recorded.stats) values.push_back("stats " + stats);
    values.push_back("trace " + replay_test::TraceHash(recorded.trace));
    values.push_back("steps " + std::to_string(recorded.trace.size()));
    WriteLines(folder + "/" + replay_test::kExpected, values);
    WriteLines(folder + "/trace.txt", recorded.trace);
    GTEST_SKIP() << "recorded into " << folder;
  }

  const TRun stepped = Play({20}, replay_test::kCosmeticSeed, &log);
  Check("a_step_a_frame", stepped, nullptr);
  // What the log made of the game: parties sat, tickets reached the kitchen, both levels passed.
  ASSERT_FALSE(stepped.trace.empty());
  EXPECT_EQ(Session().GetCurrentLevel(), replay_test::kLastLevel);

  Check("b_paced", Play({59, 1, 100, 7}, replay_test::kCosmeticSeed, &log), &stepped);
  {
    kxtest::TScopedGLContext context{1024, 768};
    ASSERT_TRUE(context.IsValid());
    Check("c_drawn",
          Play({16}, replay_test::kCosmeticSeed, &log, [this] { DrawScreen(); }),
          &stepped);
  }
  Check("d_cosmetic_seed", Play({20}, replay_test::kCosmeticSeed + 1, &log), &stepped);
}

TEST_F(LevelReplayTest, TheLogReaderTakesCommandsAndRefusesOtherLines) {
  std::vector<TLogCommand> commands;
  ASSERT_TRUE(replay_test::ParseLog("# a comment\n12 seat 3 14 0\n\n40 goto 5 1\n", commands));
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(replay_test::LogLine(commands[0]), "12 seat 3 14 0");
  EXPECT_EQ(replay_test::LogLine(commands[1]), "40 goto 5 1");
  std::vector<TLogCommand> bad;
  EXPECT_FALSE(replay_test::ParseLog("12 jump 3\n", bad));
  EXPECT_FALSE(replay_test::ParseLog("12 seat 3\n", bad));
}

}  // namespace
