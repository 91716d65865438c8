/*
 * Checks the three animation readers of TAnimatedTexture, the two binary writers and the rule that
 * decides which files may run Lua. XML cases are written as text, while binary cases take the
 * shared sample, turn it into bytes with BuildAni or BuildAnm, and often cut or patch those bytes
 * before reading them back. A test stores its file first, reads it into a new texture, then
 * compares the texture's data and the collected trace lines. The old-script setting has to be
 * chosen before a read, because it decides whether the reader takes the script at all. Trace lines
 * pile up over a test, so loops clear them before each read.
 */
#include "sprites/animation_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sprites/animated_texture.h"
#include "sprites/key_framed_animation.h"
#include "sprites/sprites_test_support.h"

namespace FW51 {
namespace {

using Reader = bool (*)(TAnimatedTexture&, const str&);

// Fixture that adds reading, sample data and in-memory files to the shared sprite test support.
// The inherited list of trace lines is what the tests compare to learn what a reader reported.
class AnimationFileTest : public testing::SpritesTest {
 protected:
  // Reads a file of the test's folders with the reader into a new texture of that name.
  std::shared_ptr<TAnimatedTexture> Read(const str& path, Reader reader, bool* ok = nullptr) {
    // The texture belongs to a shared_ptr before the reader runs, and tests later compare this
    // same pointer with what a timeline returns from GetTexture.
    auto texture = std::make_shared<TAnimatedTexture>(path);
    const bool read = reader(*texture, path);
    // The flag is overwritten on each call, so one variable can serve several reads. Tests that
    // pass none judge the read by the texture's data alone.
    if (ok) *ok = read;
    return texture;
  }

  // Two frames with points and a transform, a timeline with every command, a script.
  static std::shared_ptr<TAnimatedTexture> Sample() {
    auto texture = std::make_shared<TAnimatedTexture>("anims/sample.ani");
    TAnimatedTextureData& data = texture->GetData();
    data.name = "sample";
    data.source = "sample.psd";
    data.imageName = "sheet.png";
    data.maskName = "mask.png";
    data.regX = 4;
    // Negative here and in the points below, so a round trip also shows that signs survive the
    // int32 fields.
    data.regY = -5;
    data.width = 64;
    data.height = 32;
    TAnimationFrame first;
    first.name = "one";
    first.x = 1;
    first.y = 2;
    first.w = 16;
    first.h = 32;
    first.regX = 8;
    first.regY = 30;
    first.points = {{"hand", 3, -12}, {"foot", -1, 0}};
    TAnimationFrame second = first;
    second.name = "two";
    second.x = 17;
    // One half is exact in binary floating point, so the tests can compare it with plain equality.
    // It also differs from the default 1, which exposes a format that drops alpha.
    second.alpha = 0.5f;
    // The copy of the first frame brought two points along. Clearing them gives one frame with
    // points and one with a point count of zero.
    second.points.clear();
    const float transform[6] = {1, 0.5f, 0, 1, 2, 3};
    std::copy(std::begin(transform), std::end(transform), second.transform);
    data.frames = {first, second};
    // The keyframe initialisers below run in the order time, frame, command, name, argument. The
    // jump argument "0;start" is already in the index and name form that the XML test expects
    // after loading, so it can be compared unchanged after a binary round trip.
    auto timeline = std::make_shared<TKeyFramedAnimation>("walk", 80);
    for (const T2dKeyFrame& keyFrame :
         {T2dKeyFrame{kTimeDefault, 0, T2dKeyFrame::kShowFrame, "start", ""},
          T2dKeyFrame{kTimePause, 1, T2dKeyFrame::kShowFrame, "", ""},
          T2dKeyFrame{120, 0, T2dKeyFrame::kWait, "", ""},
          T2dKeyFrame{kTimeDefault, 0, T2dKeyFrame::kRunLua, "", "thisAnim.delay = 5"},
          T2dKeyFrame{kTimeDefault, 0, T2dKeyFrame::kComment, "", "note"},
          T2dKeyFrame{kTimeDefault, 0, T2dKeyFrame::kSwitchToTimeline, "", "other"},
          T2dKeyFrame{kTimeDefault, 0, T2dKeyFrame::kJumpTo, "", "0;start"}}) {
      timeline->GetKeyFrames().Add(keyFrame);
    }
    data.timelines["walk"] = timeline;
    data.script = "print('sample')";
    return texture;
  }

  // A file in memory under the name (faster than a disk file for many small variants).
  void Memory(const str& name, const std::string& bytes) {
    // The bytes are held by the fixture, so the pointer handed over stays valid after the call.
    // There is only one buffer: the next call replaces its content, so two names registered this
    // way cannot be used side by side.
    memoryFile = bytes;
    AddMemoryFile(name, memoryFile.data(), static_cast<unsigned>(memoryFile.size()));
  }
  // Runs while memoryFile still exists, so both names are given a null pointer and size zero
  // before the buffer they were registered with is destroyed.
  void TearDown() override {
    AddMemoryFile("anims/cut.ani", nullptr, 0);
    AddMemoryFile("anims/cut.anm", nullptr, 0);
    SpritesTest::TearDown();
  }

  static std::string Ani(const TAnimatedTexture& texture) {
    std::string bytes;
    // A non-fatal check, since the fatal ones need a function that returns void. After a failure
    // the returned bytes are unspecified and later checks in the test may fail too.
    EXPECT_TRUE(BuildAni(texture.GetData(), bytes));
    return bytes;
  }

  // Compares frame by frame and field by field, with the frame index in the message. Pass false
  // for alpha when the format does not store it: the sample's 0.5 must then come back as 1. The
  // fatal size checks guard the indexing, but they leave only this helper, and the calling test
  // goes on.
  static void ExpectSameFrames(const TAnimatedTextureData& actual,
                               const TAnimatedTextureData& expected, bool alpha = true) {
    ASSERT_EQ(actual.frames.size(), expected.frames.size());
    for (size_t i = 0; i < expected.frames.size(); ++i) {
      const TAnimationFrame& a = actual.frames[i];
      const TAnimationFrame& e = expected.frames[i];
      EXPECT_EQ(a.name, e.name) << i;
      EXPECT_EQ(TRect(a.x, a.y, a.w, a.h), TRect(e.x, e.y, e.w, e.h)) << i;
      EXPECT_EQ(TPoint(a.regX, a.regY), TPoint(e.regX, e.regY)) << i;
      EXPECT_EQ(a.alpha, alpha ? e.alpha : 1.0f) << i;
      EXPECT_TRUE(
          std::equal(std::begin(a.transform), std::end(a.transform), std::begin(e.transform)))
          << i;
      ASSERT_EQ(a.points.size(), e.points.size()) << i;
      for (size_t p = 0; p < e.points.size(); ++p) {
        EXPECT_EQ(a.points[p].name, e.points[p].name);
        EXPECT_EQ(TPoint(a.points[p].x, a.points[p].y), TPoint(e.points[p].x, e.points[p].y));
      }
    }
  }

  std::string memoryFile;
};

// Shows which frame attributes carry over from the frame before and which start afresh.
// Registration is inherited per coordinate and the transform as a whole, while position, size and
// alpha fall back to their defaults.
TEST_F(AnimationFileTest, XmlFramesInheritRegistrationAndTransform) {
  Write("anims/walk.xml", R"(<sequence name="walk" source="walk.psd">
    <img name="walk.png" mask="walkmask.png" regx="3" w="64" h="32"/>
    <framelist>
      <frame name="a" x="0" y="0" w="16" h="32"><anchor name="hand" x="3" y="-12"/></frame>
      <frame name="b" x="16" w="16" h="32" regx="8" regy="30" xform="1 0 0 1 2" alpha="0.5"/>
      <frame name="c" x="32" regx="7"/>
      <frame name="d" xform=""/>
    </framelist></sequence>)");
  bool ok = false;
  auto texture = Read("anims/walk.xml", TAnimatedTexture::ReadXml, &ok);
  ASSERT_TRUE(ok);
  const TAnimatedTextureData& data = texture->GetData();
  EXPECT_EQ(data.name, str("walk"));
  EXPECT_EQ(data.source, str("walk.psd"));
  EXPECT_EQ(data.imageName, str("walk.png"));
  EXPECT_EQ(data.maskName, str("walkmask.png"));
  EXPECT_EQ(TPoint(data.regX, data.regY), TPoint(3, 0));
  EXPECT_EQ(TPoint(data.width, data.height), TPoint(64, 32));
  ASSERT_EQ(data.frames.size(), 4u);
  const auto& f = data.frames;
  // The img node has regx 3, yet the first frame starts at 0: the animation's registration is not
  // handed down to the frames.
  EXPECT_EQ(TPoint(f[0].regX, f[0].regY), TPoint(0, 0));
  EXPECT_FALSE(f[0].HasTransform());
  ASSERT_EQ(f[0].points.size(), 1u);
  EXPECT_EQ(f[0].points[0].name, str("hand"));
  EXPECT_EQ(TPoint(f[0].points[0].x, f[0].points[0].y), TPoint(3, -12));
  EXPECT_EQ(TPoint(f[1].regX, f[1].regY), TPoint(8, 30));
  EXPECT_EQ(f[1].alpha, 0.5f);
  const float expected[6] = {1, 0, 0, 1, 2, 0};  // the missing sixth number is 0
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(f[1].transform)));
  // regx without regy keeps the previous frame's regy; no xform keeps its transform.
  EXPECT_EQ(TPoint(f[2].regX, f[2].regY), TPoint(7, 30));
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(f[2].transform)));
  // Frame "b" had alpha 0.5 and a size of 16 by 32. Neither is inherited, so "c" is opaque with an
  // empty size.
  EXPECT_EQ(f[2].alpha, 1.0f);
  EXPECT_EQ(TRect(f[2].x, f[2].y, f[2].w, f[2].h), TRect(32, 0, 0, 0));
  // An empty xform is six zeros.
  EXPECT_TRUE(f[3].HasTransform());
  EXPECT_EQ(f[3].transform[0], 0.0f);
  EXPECT_TRUE(lines.empty());
}

// Covers how the attributes of a keyframe choose its command. A time without a frame is a wait,
// and a keyframe with both jumpto and comment becomes a comment.
TEST_F(AnimationFileTest, XmlKeyframesBecomeCommands) {
  Write("anims/keys.xml", R"(<s><img name="k.png"/><framelist><frame/></framelist>
    <timeline name="t" frametime="40">
      <keyframe frame="1"/>
      <keyframe frame="3" time="pause" name="stop"/>
      <keyframe time="250"/>
      <keyframe frame="2" jumpto="stop"/>
      <keyframe frame="2" switchtotimeline="other"/>
      <keyframe frame="2" lua="x = 1"/>
      <keyframe frame="2" comment="hello"/>
      <keyframe jumpto="" comment="second wins"/>
      <keyframe jumpto="7" time=""/>
    </timeline></s>)");
  bool ok = false;
  auto texture = Read("anims/keys.xml", TAnimatedTexture::ReadXml, &ok);
  ASSERT_TRUE(ok);
  // Indexing a map adds an empty entry for a missing name, so the null check below is what catches
  // a timeline that was not loaded.
  const std::shared_ptr<TKeyFramedAnimation> timeline = texture->GetData().timelines["t"];
  ASSERT_NE(timeline, nullptr);
  EXPECT_EQ(timeline->GetDefaultFrameTime(), 40);
  EXPECT_EQ(timeline->GetTexture(), texture);
  // Expected keyframes in file order. XML counts frames from 1 and the data from 0, so frame="3"
  // is stored as 2 even though the list has a single frame. A missing frame gives 0. Jumps and
  // timeline switches store 0 despite their frame="2", while Lua and comment keyframes keep it as
  // 1. "stop" is the name of the keyframe at index 1, hence "1;stop"; the numeric target "7" stays
  // as written. An empty time counts as the default.
  const struct {
    int32_t command;
    int32_t frame;
    int32_t time;
    const char* argument;
    const char* name;
  } expected[] = {
      {T2dKeyFrame::kShowFrame, 0, kTimeDefault, "", ""},
      {T2dKeyFrame::kShowFrame, 2, kTimePause, "", "stop"},
      {T2dKeyFrame::kWait, 0, 250, "", ""},
      {T2dKeyFrame::kJumpTo, 0, kTimeDefault, "1;stop", ""},  // names resolved at load
      {T2dKeyFrame::kSwitchToTimeline, 0, kTimeDefault, "other", ""},
      {T2dKeyFrame::kRunLua, 1, kTimeDefault, "x = 1", ""},
      {T2dKeyFrame::kComment, 1, kTimeDefault, "hello", ""},
      {T2dKeyFrame::kComment, 0, kTimeDefault, "second wins", ""},
      {T2dKeyFrame::kJumpTo, 0, kTimeDefault, "7", ""},
  };
  ASSERT_EQ(timeline->KeyFrameCount(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < timeline->KeyFrameCount(); ++i) {
    const T2dKeyFrame& k = timeline->KeyFrameAt(i);
    EXPECT_EQ(k.command, expected[i].command) << i;
    EXPECT_EQ(k.frame, expected[i].frame) << i;
    EXPECT_EQ(k.time, expected[i].time) << i;
    EXPECT_EQ(k.argument, str(expected[i].argument)) << i;
    EXPECT_EQ(k.name, str(expected[i].name)) << i;
  }
  // 40 + 0 (pause) + 250 ms of showing and waiting.
  EXPECT_FLOAT_EQ(timeline->GetLength(), 0.29f);
}

// A timeline without a name becomes "main" and one without a frame time gets 0, so its length is 0
// too. The 50 ms default belongs only to the timeline made up for a file that has none: three
// frames give 150 ms.
TEST_F(AnimationFileTest, XmlTimelineDefaults) {
  Write("anims/unnamed.xml", R"(<s><img name="k.png"/><framelist><frame/><frame/></framelist>
    <timeline><keyframe frame="1"/><keyframe frame="2"/></timeline></s>)");
  auto texture = Read("anims/unnamed.xml", TAnimatedTexture::ReadXml);
  // The count is checked before the lookup by name, because that lookup would itself add an entry
  // if "main" were missing.
  ASSERT_EQ(texture->GetData().timelines.size(), 1u);
  const std::shared_ptr<TKeyFramedAnimation> main = texture->GetData().timelines["main"];
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->GetDefaultFrameTime(), 0);
  EXPECT_EQ(main->GetLength(), 0.0f);

  // Without any timeline: "main" shows every frame for 50 ms.
  Write("anims/plain.xml", R"(<s><img name="k.png"/><framelist><frame/><frame/><frame/>
    </framelist></s>)");
  texture = Read("anims/plain.xml", TAnimatedTexture::ReadXml);
  const std::shared_ptr<TKeyFramedAnimation> plain = texture->GetData().timelines["main"];
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetDefaultFrameTime(), 50);
  ASSERT_EQ(plain->KeyFrameCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(plain->KeyFrameAt(i).command, T2dKeyFrame::kShowFrame);
    EXPECT_EQ(plain->KeyFrameAt(i).frame, i);
    EXPECT_EQ(plain->KeyFrameAt(i).time, kTimeDefault);
  }
  EXPECT_FLOAT_EQ(plain->GetLength(), 0.15f);
  EXPECT_EQ(plain->GetTexture(), texture);
}

TEST_F(AnimationFileTest, XmlWithoutItsNodesIsTraced) {
  // Each case gets one step further than the one before, so the traces also fix the order of the
  // checks. The root node may have any name, as "s" shows, and in the last case the framelist
  // comes before the img node and is still found.
  const struct {
    const char* text;
    const char* trace;
  } cases[] = {
      {"", "Animation anims/bad.xml does not contain a sequence node"},
      {"<s/>", "Animation anims/bad.xml does not contain an img node"},
      {"<s><img/></s>", "Animation anims/bad.xml does not contain a framelist node"},
      {"<s><framelist/><img/></s>", "Animation anims/bad.xml does not contain any frames!"},
  };
  for (const auto& c : cases) {
    Write("anims/bad.xml", c.text);
    lines.clear();
    bool ok = true;
    Read("anims/bad.xml", TAnimatedTexture::ReadXml, &ok);
    EXPECT_FALSE(ok) << c.text;
    EXPECT_EQ(lines, std::vector<std::string>{c.trace}) << c.text;
  }
}

// The script may stand in the luascript attribute or as the text of the node. Until the setting is
// on, the reader leaves it empty without failing.
TEST_F(AnimationFileTest, XmlScriptIsReadWithTheSetting) {
  Write("anims/s.xml", R"(<s><img/><framelist><frame/></framelist>
    <script luascript="a = 1"/></s>)");
  EXPECT_EQ(Read("anims/s.xml", TAnimatedTexture::ReadXml)->GetData().script, str());
  SetOldScript(true);
  EXPECT_EQ(Read("anims/s.xml", TAnimatedTexture::ReadXml)->GetData().script, str("a = 1"));
  Write("anims/s.xml", R"(<s><img/><framelist><frame/></framelist><script>b = 2</script></s>)");
  EXPECT_EQ(Read("anims/s.xml", TAnimatedTexture::ReadXml)->GetData().script, str("b = 2"));
}

TEST_F(AnimationFileTest, AniRoundTrip) {
  const std::shared_ptr<TAnimatedTexture> sample = Sample();
  Write("anims/sample.ani", Ani(*sample));
  // Without this the reader would leave the script empty and the comparison with the sample's
  // script would fail.
  SetOldScript(true);
  bool ok = false;
  auto texture = Read("anims/sample.ani", TAnimatedTexture::ReadAni, &ok);
  ASSERT_TRUE(ok);
  const TAnimatedTextureData& data = texture->GetData();
  const TAnimatedTextureData& expected = sample->GetData();
  EXPECT_EQ(data.name, expected.name);
  EXPECT_EQ(data.source, expected.source);
  EXPECT_EQ(data.imageName, expected.imageName);
  EXPECT_EQ(data.maskName, expected.maskName);
  // The rectangle is only a short way to compare four numbers at once: registration x and y, then
  // width and height.
  EXPECT_EQ(TRect(data.regX, data.regY, data.width, data.height), TRect(4, -5, 64, 32));
  EXPECT_EQ(data.script, expected.script);
  ExpectSameFrames(data, expected);
  ASSERT_EQ(data.timelines.size(), 1u);
  const auto timeline = data.timelines.at("walk");
  const auto original = expected.timelines.at("walk");
  EXPECT_EQ(timeline->GetDefaultFrameTime(), 80);
  EXPECT_EQ(timeline->GetTexture(), texture);
  ASSERT_EQ(timeline->KeyFrameCount(), original->KeyFrameCount());
  for (int i = 0; i < timeline->KeyFrameCount(); ++i) {
    const T2dKeyFrame& a = timeline->KeyFrameAt(i);
    const T2dKeyFrame& e = original->KeyFrameAt(i);
    EXPECT_EQ(a.time, e.time) << i;
    EXPECT_EQ(a.frame, e.frame) << i;
    EXPECT_EQ(a.command, e.command) << i;
    EXPECT_EQ(a.name, e.name) << i;
    EXPECT_EQ(a.argument, e.argument) << i;
  }
  EXPECT_TRUE(lines.empty());
}

TEST_F(AnimationFileTest, AniWithAWrongMagicIsTraced) {
  std::string bytes = Ani(*Sample());
  // Byte 3 is the highest byte of the little-endian magic, so 0x46 turns into 0x58 and the trace
  // must show 0x58696e61.
  bytes[3] = 'X';
  Write("anims/bad.ani", bytes);
  bool ok = true;
  Read("anims/bad.ani", TAnimatedTexture::ReadAni, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(lines, std::vector<std::string>{
                       "ERROR: Invalid .ani file anims/bad.ani -- header (expected 0x46696e61, "
                       "found 0x58696e61)"});
  // A file that cannot be opened fails without a word.
  lines.clear();
  Read("anims/none.ani", TAnimatedTexture::ReadAni, &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(lines.empty());
}

// Tries each possible shorter length, so each field of the format is cut off at least once. The
// script setting is on because otherwise cuts inside the script at the end would not be noticed.
TEST_F(AnimationFileTest, AniCutShortAnywhereFailsWithATrace) {
  SetOldScript(true);
  const std::string bytes = Ani(*Sample());
  for (size_t length = 0; length < bytes.size(); ++length) {
    // Length 0 is included: a file that exists but is empty must be traced as damaged, unlike a
    // file that cannot be opened, which fails silently.
    Memory("anims/cut.ani", bytes.substr(0, length));
    lines.clear();
    bool ok = true;
    Read("anims/cut.ani", TAnimatedTexture::ReadAni, &ok);
    EXPECT_FALSE(ok) << length;
    // Fatal, because the next check reads the first line. It also demands a single trace per
    // failed read, so the reader has to stop at the first bad field.
    ASSERT_EQ(lines.size(), 1u) << length;
    EXPECT_EQ(lines[0].rfind("ERROR: Invalid .ani file anims/cut.ani -- bad ", 0), 0u) << lines[0];
  }
  // Without the setting the script at the end is not read, so a file without it reads.
  SetOldScript(false);
  // An int16 length and 15 characters, 17 bytes in all.
  const size_t scriptBytes = 2 + std::strlen("print('sample')");
  Memory("anims/cut.ani", bytes.substr(0, bytes.size() - scriptBytes));
  bool ok = false;
  Read("anims/cut.ani", TAnimatedTexture::ReadAni, &ok);
  EXPECT_TRUE(ok);
}

TEST_F(AnimationFileTest, AniCountsAreCheckedAgainstTheFile) {
  // The frame count sits after the magic, two strings, four ints and two more strings.
  const std::shared_ptr<TAnimatedTexture> sample = Sample();
  const std::string bytes = Ani(*sample);
  // Each string takes 2 bytes of length plus its text: "sample" 6, "sample.psd" 10, "sheet.png" 9,
  // "mask.png" 8. With the 4-byte magic and four int32 fields the offset is 61. The check below,
  // which expects the low byte of the count to be 2, catches a change to the sample that moves it.
  const size_t frameCountAt = 4 + (2 + 6) + (2 + 10) + 16 + (2 + 9) + (2 + 8);
  ASSERT_EQ(bytes[frameCountAt], 2);
  // As little-endian int16 values these are 32767, -1 and 3. The last is just one more than the
  // two frames in the file, so the reader takes the bytes of the timelines for a frame and has to
  // fail on them.
  const struct {
    uint8_t low;
    uint8_t high;
  } counts[] = {{0xFF, 0x7F}, {0xFF, 0xFF}, {3, 0}};
  for (const auto& count : counts) {
    std::string bad = bytes;
    bad[frameCountAt] = static_cast<char>(count.low);
    bad[frameCountAt + 1] = static_cast<char>(count.high);
    Write("anims/count.ani", bad);
    lines.clear();
    bool ok = true;
    Read("anims/count.ani", TAnimatedTexture::ReadAni, &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("anims/count.ani -- bad "), std::string::npos) << lines[0];
  }
  // A negative string length.
  std::string bad = bytes;
  // The name's length sits in bytes 4 and 5. Setting the high byte to 0x80 makes it 0x8006, which
  // is negative as an int16. The trace gives byte 4, where the field starts.
  bad[5] = static_cast<char>(0x80);
  Write("anims/count.ani", bad);
  lines.clear();
  bool ok = true;
  Read("anims/count.ani", TAnimatedTexture::ReadAni, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(lines, std::vector<std::string>{
                       "ERROR: Invalid .ani file anims/count.ani -- bad animation name at byte 4"});
}

// The timeline count is then 0 and the reader makes up "main" as it does for XML: two frames of 50
// ms give 0.1 seconds.
TEST_F(AnimationFileTest, AniWithoutTimelinesPlaysEveryFrame) {
  std::shared_ptr<TAnimatedTexture> sample = Sample();
  sample->GetData().timelines.clear();
  Write("anims/frames.ani", Ani(*sample));
  auto texture = Read("anims/frames.ani", TAnimatedTexture::ReadAni);
  ASSERT_EQ(texture->GetData().timelines.size(), 1u);
  const auto main = texture->GetData().timelines.at("main");
  EXPECT_EQ(main->GetDefaultFrameTime(), 50);
  EXPECT_EQ(main->KeyFrameCount(), 2);
  EXPECT_FLOAT_EQ(main->GetLength(), 0.1f);
}

TEST_F(AnimationFileTest, AnmVersionsRoundTrip) {
  SetOldScript(true);
  const std::shared_ptr<TAnimatedTexture> sample = Sample();
  // Version 1 differs in two ways: it has four extra int32 fields in the header and no alpha in
  // its frames. A reader that mixed up the versions would misplace the fields that follow.
  for (int version : {1, 2}) {
    std::string bytes;
    ASSERT_TRUE(BuildAnm(sample->GetData(), version, bytes));
    Write("anims/old.anm", bytes);
    bool ok = false;
    auto texture = Read("anims/old.anm", TAnimatedTexture::ReadAnm, &ok);
    ASSERT_TRUE(ok) << version;
    const TAnimatedTextureData& data = texture->GetData();
    EXPECT_EQ(data.name, str("sample"));
    EXPECT_EQ(data.imageName, str("sheet.png"));
    EXPECT_EQ(TRect(data.regX, data.regY, data.width, data.height), TRect(4, -5, 64, 32));
    ExpectSameFrames(data, sample->GetData(), version >= 2);
    // A script ends the file: no timeline at all.
    EXPECT_EQ(data.script, str("print('sample')"));
    EXPECT_TRUE(data.timelines.empty());
  }
  // Without a script the frames play under "main".
  std::shared_ptr<TAnimatedTexture> plain = Sample();
  // With no script to write, the file closes with a bare 4-byte end tag. The cut further down
  // removes just that tag.
  plain->GetData().script = str();
  std::string bytes;
  ASSERT_TRUE(BuildAnm(plain->GetData(), 2, bytes));
  Write("anims/old.anm", bytes);
  auto texture = Read("anims/old.anm", TAnimatedTexture::ReadAnm);
  ASSERT_EQ(texture->GetData().timelines.size(), 1u);
  EXPECT_EQ(texture->GetData().timelines.at("main")->KeyFrameCount(), 2);
  // The end tag may be left out.
  Write("anims/old.anm", bytes.substr(0, bytes.size() - 4));
  bool ok = false;
  Read("anims/old.anm", TAnimatedTexture::ReadAnm, &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(lines.empty());
}

TEST_F(AnimationFileTest, AnmDamageIsTraced) {
  SetOldScript(true);
  std::string bytes;
  ASSERT_TRUE(BuildAnm(Sample()->GetData(), 2, bytes));
  // Every cut but the one just before the end tag, which leaves a file without it.
  const size_t endTagAt = bytes.size() - 4 - (4 + std::strlen("print('sample')"));
  for (size_t length = 0; length < bytes.size(); ++length) {
    if (length == endTagAt) continue;
    Memory("anims/cut.anm", bytes.substr(0, length));
    lines.clear();
    bool ok = true;
    Read("anims/cut.anm", TAnimatedTexture::ReadAnm, &ok);
    EXPECT_FALSE(ok) << length;
    ASSERT_EQ(lines.size(), 1u) << length;
    EXPECT_EQ(lines[0].rfind("ERROR: Invalid .anm file anims/cut.anm -- bad ", 0), 0u) << lines[0];
  }
  // The second offset is 36: the ANIM tag, the unused int32 and the version take 12 bytes, then
  // "sample" and "sample.psd" follow with 4 bytes of length each. Replacing the first letter is
  // enough to make a tag unknown.
  const struct {
    size_t at;
    const char* trace;
  } tags[] = {
      {0, "ERROR: Invalid .anm file anims/tag.anm -- bad ANIM tag at byte 0"},
      {12 + 4 + 6 + 4 + 10, "ERROR: Invalid .anm file anims/tag.anm -- bad IMGN tag at byte 36"}};
  for (const auto& tag : tags) {
    std::string bad = bytes;
    bad[tag.at] = 'x';
    Write("anims/tag.anm", bad);
    lines.clear();
    bool ok = true;
    Read("anims/tag.anm", TAnimatedTexture::ReadAnm, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(lines, std::vector<std::string>{tag.trace});
  }
}

TEST_F(AnimationFileTest, WritersRefuseWhatTheirFieldsCannotHold) {
  std::shared_ptr<TAnimatedTexture> sample = Sample();
  // The .ani frame count is an int16 with a maximum of 32767, so 40000 must be refused rather than
  // wrapped to a negative number.
  sample->GetData().frames.resize(40000);
  std::string bytes;
  EXPECT_FALSE(BuildAni(sample->GetData(), bytes));
  // A fresh sample, so that the long name is the only thing that does not fit.
  sample = Sample();
  sample->GetData().name = str(std::string(40000, 'n').c_str());
  EXPECT_FALSE(BuildAni(sample->GetData(), bytes));
  // The same data is accepted as version 1 on the next line, so the refusal here comes from the
  // version. It also shows that .anm, with its int32 lengths, can hold the name that .ani cannot.
  EXPECT_FALSE(BuildAnm(sample->GetData(), 0, bytes));
  EXPECT_TRUE(BuildAnm(sample->GetData(), 1, bytes));
}

TEST_F(AnimationFileTest, GameAssetFiles) {
  Write("anims/a.xml", "x");
  Write("user:anims/a.xml", "x");
  Write("cache:anims/a.xml", "x");
  // This file really exists, so the answer false expected for it below comes from its place
  // outside the asset folder and not from its absence.
  ASSERT_TRUE(kxtest::WriteFile(kxtest::TempRoot() + "/elsewhere.xml", "x"));
  static const char kMemory[] = "m";
  AddMemoryFile("built/in.xml", kMemory, 1);
  // Covers the same asset file under several spellings, as well as other folders, memory and a
  // missing file. The path with "/../cache/" begins with the asset folder but leaves it again, so
  // comparing the start of the unresolved text would give the wrong answer.
  const struct {
    std::string path;
    bool fromAssets;
  } cases[] = {
      {"anims/a.xml", true},
      {"assets/anims/a.xml", true},
      {"user:anims/a.xml", false},
      {"cache:anims/a.xml", false},
      {"::" + kxtest::AssetDir() + "/anims/a.xml", true},
      {"::" + kxtest::AssetDir() + "/../cache/anims/a.xml", false},
      {"::" + kxtest::TempRoot() + "/elsewhere.xml", false},
      {"built/in.xml", true},
      {"anims/missing.xml", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsGameAssetFile(c.path.c_str()), c.fromAssets) << c.path;
  // TearDown handles only the two "cut" names, so this one is reset here.
  AddMemoryFile("built/in.xml", nullptr, 0);
}

TEST_F(AnimationFileTest, LuaKeyframesOfDownloadedFilesDoNotRun) {
  const char* xml = R"(<s><img/><framelist><frame/></framelist>
    <timeline><keyframe lua="x = 1"/></timeline></s>)";
  // Both files hold the same text, so only their location can explain a different result. The
  // download still loads with its timeline; what changes is that Lua is not allowed on it and that
  // the read leaves one trace.
  Write("cache:anims/a.xml", xml);
  Write("anims/a.xml", xml);
  auto downloaded = Read("cache:anims/a.xml", TAnimatedTexture::ReadXml);
  EXPECT_FALSE(downloaded->GetData().timelines.at("main")->IsLuaAllowed());
  EXPECT_EQ(lines, std::vector<std::string>{"Animation cache:anims/a.xml is not from the game's "
                                            "own assets: its Lua keyframes will not run"});
  lines.clear();
  auto own = Read("anims/a.xml", TAnimatedTexture::ReadXml);
  EXPECT_TRUE(own->GetData().timelines.at("main")->IsLuaAllowed());
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace FW51
