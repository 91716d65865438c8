/*
 * Reads 2D animations from XML, .ani and .anm files into a texture's data, and builds the two
 * binary forms as byte strings. XML and .ani timelines go through AddTimelines, which asks
 * IsGameAssetFile whether their Lua may run; a file without timelines gets one made from its
 * frames, except an .anm with a script. The binary readers share TByteReader, whose first failure
 * sticks, so one check covers a run of fields. BuildAni and BuildAnm must keep the field order of
 * ReadAni and ReadAnm. A reader that returns false can leave the texture partly overwritten.
 */
#include "sprites/animation_file.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

#include "core/file.h"
#include "core/format.h"
#include "core/system.h"
#include "core/xml_document.h"
#include "sprites/animated_texture.h"
#include "sprites/key_framed_animation.h"

namespace FW51 {
namespace {

// XML reader traces; %s is the texture name.
constexpr const char* kNoSequenceNode = "Animation %s does not contain a sequence node";
constexpr const char* kNoImgNode = "Animation %s does not contain an img node";
constexpr const char* kNoFramelistNode = "Animation %s does not contain a framelist node";
constexpr const char* kNoFrames = "Animation %s does not contain any frames!";
// Binary reader traces; %s is the path.
constexpr const char* kBadAniHeader =
    "ERROR: Invalid .ani file %s -- header (expected 0x%08x, found 0x%08x)";
constexpr const char* kDamagedFile = "ERROR: Invalid %s file %s -- bad %s at byte %d";
constexpr const char* kFileTooLarge = "ERROR: Animation file %s is larger than %d bytes";
constexpr const char* kLuaNotRun =
    "Animation %s is not from the game's own assets: its Lua keyframes will not run";

// XML names.
constexpr const char* kElementImg = "img";
constexpr const char* kElementFramelist = "framelist";
constexpr const char* kElementFrame = "frame";
constexpr const char* kElementAnchor = "anchor";
constexpr const char* kElementTimeline = "timeline";
constexpr const char* kElementKeyframe = "keyframe";
constexpr const char* kElementScript = "script";
constexpr const char* kAttrName = "name";
constexpr const char* kAttrSource = "source";
constexpr const char* kAttrMask = "mask";
constexpr const char* kAttrRegX = "regx";
constexpr const char* kAttrRegY = "regy";
constexpr const char* kAttrX = "x";
constexpr const char* kAttrY = "y";
constexpr const char* kAttrW = "w";
constexpr const char* kAttrH = "h";
constexpr const char* kAttrAlpha = "alpha";
constexpr const char* kAttrXform = "xform";
constexpr const char* kAttrFrameTime = "frametime";
constexpr const char* kAttrFrame = "frame";
constexpr const char* kAttrJumpTo = "jumpto";
constexpr const char* kAttrSwitchToTimeline = "switchtotimeline";
constexpr const char* kAttrLua = "lua";
constexpr const char* kAttrComment = "comment";
constexpr const char* kAttrTime = "time";
constexpr const char* kAttrLuaScript = "luascript";
constexpr const char* kTimePauseText = "pause";

constexpr const char* kMainTimeline = "main";
constexpr int32_t kDefaultTimelineFrameTime = 50;

// Smallest records of the binary forms, to check a count against the bytes left.
constexpr size_t kAniFrameMinBytes = 16 + 2 + 4 + 8 + 24 + 2;
constexpr size_t kAniPointMinBytes = 2 + 8;
constexpr size_t kAniTimelineMinBytes = 2 + 4 + 2;
// Frame, command, two empty strings and time: 4 + 1 + 2 + 2 + 4 = 13 bytes.
constexpr size_t kAniKeyFrameMinBytes = 4 + 1 + 2 + 2 + 4;
// Registration and rectangle, transform, empty name, point count: 56 bytes. Alpha is left out
// because version 1 files do not store it, and counting it would reject valid ones.
constexpr size_t kAnmFrameMinBytes = 24 + 24 + 4 + 4;
constexpr size_t kAnmPointMinBytes = 8 + 4;

// Reads little-endian fields of a file's bytes; a read past the end, or a count the bytes left
// cannot hold, fails the reader, and every later read gives 0.
class TByteReader {
 public:
  // Keeps a reference, so the string must outlive the reader and keep its size while it is read.
  explicit TByteReader(const std::string& bytes) : bytes(bytes) {}

  bool Ok() const { return failedField == nullptr; }
  const char* FailedField() const { return failedField; }
  int FailedOffset() const { return static_cast<int>(failedOffset); }

  uint32_t U32(const char* field) { return Read<uint32_t>(field); }
  int32_t I32(const char* field) { return Read<int32_t>(field); }
  int16_t I16(const char* field) { return Read<int16_t>(field); }
  uint16_t U16(const char* field) { return Read<uint16_t>(field); }
  int8_t I8(const char* field) { return Read<int8_t>(field); }
  float F32(const char* field) { return Read<float>(field); }

  // A string of a signed 16-bit byte count; a negative count fails.
  str String16(const char* field) {
    // The count's own position is kept, so a negative count is reported where it starts and not
    // two bytes later.
    const size_t start = offset;
    const int16_t length = I16(field);
    if (length < 0) {
      Fail(field, start);
      return str();
    }
    return Text(static_cast<size_t>(length), field);
  }
  // A four-character tag; another value fails.
  void Tag(uint32_t expected, const char* field) {
    const size_t start = offset;
    // When the read itself ran past the end, this second Fail changes nothing, since the first
    // failure is kept.
    if (U32(field) != expected) Fail(field, start);
  }
  // A string of a 32-bit byte count; a count below 1 is the empty string.
  str String32(const char* field) {
    const int32_t length = I32(field);
    return length < 1 ? str() : Text(static_cast<size_t>(length), field);
  }
  void Skip(size_t count, const char* field) {
    if (!Has(count, field)) return;
    offset += count;
  }
  // count records of at least recordBytes each fit in the bytes left; else fails.
  bool Fits(int64_t count, size_t recordBytes, const char* field) {
    if (!Ok()) return false;
    // The product is taken in 64 bits, so a 32-bit count times these small record sizes cannot
    // wrap. For example, 100 .ani frames need 100 * 56 = 5600 bytes left. Callers test this before
    // they allocate, so a damaged count cannot ask for a huge vector. A count of 0 passes.
    if (count < 0 || static_cast<uint64_t>(count) * recordBytes > bytes.size() - offset) {
      Fail(field);
      return false;
    }
    return true;
  }
  bool AtEnd() const { return offset >= bytes.size(); }
  // Marks the field that starts at the offset bad (the first failure is the one reported).
  void Fail(const char* field) { Fail(field, offset); }
  void Fail(const char* field, size_t at) {
    if (!Ok()) return;
    failedField = field;
    failedOffset = at;
  }

 private:
  // Copies the bytes instead of casting the pointer, because fields follow strings of any length
  // and need not be aligned. The bytes are taken in the host's order, so the little-endian format
  // relies on a little-endian host.
  template <class T>
  T Read(const char* field) {
    T value{};
    if (!Has(sizeof value, field)) return value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    offset += sizeof value;
    return value;
  }
  str Text(size_t length, const char* field) {
    if (!Has(length, field)) return str();
    const str text(bytes.data() + offset, static_cast<int>(length));
    offset += length;
    return text;
  }
  bool Has(size_t count, const char* field) {
    if (!Ok()) return false;
    // Compares with the bytes left instead of adding count to offset, where a large count could
    // wrap. The subtraction cannot go below zero, as offset only moves forward after this test has
    // passed.
    if (count > bytes.size() - offset) {
      Fail(field);
      return false;
    }
    return true;
  }
  const std::string& bytes;
  size_t offset = 0;
  // Doubles as the failure flag: null means no failure, so a field name passed in must never be
  // null.
  const char* failedField = nullptr;
  size_t failedOffset = 0;
};

// Appends little-endian fields; a value that does not fit its field fails the writer.
class TByteWriter {
 public:
  // Empties the target first, so earlier content is lost even if the writer fails later.
  explicit TByteWriter(std::string& out) : out(out) { out.clear(); }

  bool Ok() const { return ok; }
  template <class T>
  void Put(T value) {
    char raw[sizeof value];
    std::memcpy(raw, &value, sizeof value);
    out.append(raw, sizeof value);
  }
  void U32(uint32_t value) { Put(value); }
  void I32(int32_t value) { Put(value); }
  void F32(float value) { Put(value); }
  void I8(int32_t value) { Put(Narrow<int8_t>(value)); }
  void I16(int64_t value) { Put(Narrow<int16_t>(value)); }
  void U16(int64_t value) { Put(Narrow<uint16_t>(value)); }
  void String16(const str& text) {
    // A text over 32767 bytes fails the writer here, yet its bytes are still appended. The output
    // is only usable when Ok() holds at the end.
    I16(text.ByteLength());
    out.append(text.c_str(), static_cast<size_t>(text.ByteLength()));
  }
  void String32(const str& text) {
    I32(text.ByteLength());
    out.append(text.c_str(), static_cast<size_t>(text.ByteLength()));
  }

 private:
  template <class T>
  T Narrow(int64_t value) {
    // Both limits are compared in 64 bits before the cast, so a value such as 40000 fails as
    // int16_t but passes as uint16_t. A 0 takes the place of a value that does not fit.
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
      ok = false;
      return T{};
    }
    return static_cast<T>(value);
  }

  std::string& out;
  bool ok = true;
};

// The whole file; false without a trace when it cannot be opened, with one when it is too
// large to be an animation.
bool ReadWholeFile(const str& path, std::string& bytes) {
  TFile file;
  if (!file.Open(path, kFileModeRead)) return false;
  const int length = file.GetLength();
  // Tested before the buffer is allocated, so the limit also bounds the memory taken.
  if (length > kMaxAnimationFileBytes) {
    TSystem::DebugOut(Format(kFileTooLarge, path, kMaxAnimationFileBytes));
    return false;
  }
  bytes.assign(static_cast<size_t>(std::max(length, 0)), '\0');
  // Cuts the buffer to the bytes really read. A short read leaves no zero padding that could pass
  // for fields, and a negative result leaves an empty string, which the binary readers then report
  // as a damaged file.
  bytes.resize(static_cast<size_t>(std::max(0, file.Read(bytes.data(), bytes.size()))));
  return true;
}

// Call only after the reader has failed, as the field name is null before that. Returns false so a
// caller can leave with it in one statement.
bool FailDamaged(const TByteReader& reader, const char* form, const str& path) {
  TSystem::DebugOut(Format(kDamagedFile, form, path, reader.FailedField(), reader.FailedOffset()));
  return false;
}

// Registers read timelines with the texture: owner set, jump targets resolved, Lua allowed
// only for files of the game's own assets (traced once per file that has Lua keyframes).
void AddTimelines(TAnimatedTexture& texture, const str& path,
                  std::vector<std::shared_ptr<TKeyFramedAnimation>>& timelines) {
  const bool luaAllowed = IsGameAssetFile(path);
  bool hasLua = false;
  // Null when no shared_ptr owns the texture, so the texture must already be held by one for its
  // timelines to get an owner.
  const std::shared_ptr<TAnimatedTexture> owner =
      std::static_pointer_cast<TAnimatedTexture>(texture.weak_from_this().lock());
  for (const std::shared_ptr<TKeyFramedAnimation>& timeline : timelines) {
    timeline->SetOwner(owner);
    timeline->SetLuaAllowed(luaAllowed);
    // Runs once the timeline has all its keyframes, which both callers have added by then.
    timeline->ResolveJumpTargets();
    for (int i = 0; i < timeline->KeyFrameCount(); ++i) {
      hasLua = hasLua || timeline->KeyFrameAt(i).command == T2dKeyFrame::kRunLua;
    }
    // Timelines are keyed by name, so of two with the same name the later one in the file stays.
    texture.GetData().timelines[timeline->GetName()] = timeline;
  }
  if (hasLua && !luaAllowed) TSystem::DebugOut(Format(kLuaNotRun, path));
}

// XML attribute readers.

const char* Text(const TiXmlElement* element, const char* name) { return element->Attribute(name); }

// The fallback stands in only for an absent attribute; one that is present but empty gives the
// empty string.
str TextOr(const TiXmlElement* element, const char* name, const char* fallback) {
  const char* text = element->Attribute(name);
  return str(text ? text : fallback);
}

// The leading decimal integer of an attribute (0 when it has none); fallback when absent.
int32_t IntOr(const TiXmlElement* element, const char* name, int32_t fallback) {
  const char* text = element->Attribute(name);
  return text ? str(text).ToInt() : fallback;
}

float FloatOr(const TiXmlElement* element, const char* name, float fallback) {
  const char* text = element->Attribute(name);
  return text ? str(text).ToFloat() : fallback;
}

// regx and regy: regy is read only when regx is there; absent values stay.
void ReadRegistration(const TiXmlElement* element, int32_t& x, int32_t& y) {
  if (!Text(element, kAttrRegX)) return;
  x = IntOr(element, kAttrRegX, x);
  y = IntOr(element, kAttrRegY, y);
}

// Up to six numbers separated by spaces; the missing ones are 0.
void ReadTransform(const char* text, float transform[6]) {
  for (int i = 0; i < 6; ++i) transform[i] = 0.0f;
  const char* at = text;
  for (int i = 0; i < 6; ++i) {
    char* end = nullptr;
    const float value = std::strtof(at, &end);
    // Stops at the first thing that is not a number. "1 0 0 1" gives 1 0 0 1 0 0, while text such
    // as "2;3" gives 2 and five zeros, because the semicolon is not skipped.
    if (end == at) break;
    transform[i] = value;
    at = end;
  }
}

// Starts from a plain wait, turns it into a frame display if there is a frame attribute, then lets
// one of the command attributes override that. Name and time are read in each case.
T2dKeyFrame ReadKeyFrame(const TiXmlElement* element) {
  T2dKeyFrame keyFrame;
  keyFrame.command = T2dKeyFrame::kWait;
  keyFrame.frame = 0;
  if (Text(element, kAttrFrame)) {
    keyFrame.command = T2dKeyFrame::kShowFrame;
    // Frames count from 1 in the XML and from 0 in memory: "3" becomes 2, and "0" becomes -1. The
    // subtraction is done in 64 bits and clamped, since taking 1 from INT32_MIN would overflow.
    const int64_t counted = IntOr(element, kAttrFrame, 0);
    keyFrame.frame = static_cast<int32_t>(std::max<int64_t>(counted - 1, INT32_MIN));
  }
  // The order is the precedence: the first attribute with non-empty text wins and the rest are
  // ignored. Jumps and timeline switches reset the frame to 0, while Lua and comment keyframes
  // keep it, so frame="4" with a lua text gives kRunLua with frame 3.
  const struct {
    const char* attribute;
    int32_t command;
    bool framesToZero;
  } commands[] = {{kAttrJumpTo, T2dKeyFrame::kJumpTo, true},
                  {kAttrSwitchToTimeline, T2dKeyFrame::kSwitchToTimeline, true},
                  {kAttrLua, T2dKeyFrame::kRunLua, false},
                  {kAttrComment, T2dKeyFrame::kComment, false}};
  for (const auto& c : commands) {
    const char* text = Text(element, c.attribute);
    if (!text || !*text) continue;
    keyFrame.command = c.command;
    keyFrame.argument = text;
    if (c.framesToZero) keyFrame.frame = 0;
    break;
  }
  keyFrame.name = TextOr(element, kAttrName, "");
  const char* time = Text(element, kAttrTime);
  // An absent and an empty time both mean the default time; only the exact word "pause" gives a
  // pause, and other text goes through the integer parser.
  if (!time || !*time) {
    keyFrame.time = kTimeDefault;
  } else if (std::strcmp(time, kTimePauseText) == 0) {
    keyFrame.time = kTimePause;
  } else {
    keyFrame.time = str(time).ToInt();
  }
  return keyFrame;
}

}  // namespace

// Decides whether a timeline's Lua may run. A path that is empty, or that cannot be resolved,
// counts as not belonging to the game.
bool IsGameAssetFile(const str& path) {
  const str native = GetNativePath(path, 1);
  if (native.IsEmpty()) return false;
  // Pack entries ("@") and memory files of the program ("&").
  const char first = native.c_str()[0];
  if (first == '@' || first == '&') return true;

  namespace fs = std::filesystem;
  std::error_code error;
  // Resolves links and ".." parts before comparing, so a path that starts in the asset folder but
  // leads out of it is judged by where it ends. The weak form also accepts a path whose last parts
  // do not exist.
  const fs::path file = fs::weakly_canonical(fs::absolute(native.c_str(), error), error);
  if (error) return false;
  const auto inside = [&](const str& root) {
    if (root.IsEmpty()) return false;
    std::error_code rootError;
    const fs::path folder = fs::weakly_canonical(fs::absolute(root.c_str(), rootError), rootError);
    if (rootError) return false;
    // With the folder /g/assets, the file /g/assets/a/b.ani gives a/b.ani and is inside, while
    // /g/save/b.ani gives ../save/b.ani and is not. The result is empty when the two have no
    // common root, such as different drives.
    const fs::path relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
  };
  const TFolderRoots roots = GetFolderRoots();
  // These folders are tested before the asset folder, so one that lies within the asset folder
  // still does not count as game assets.
  for (const str* outside : {&roots.user, &roots.common, &roots.cache, &roots.desktop}) {
    if (inside(*outside)) return false;
  }
  return inside(roots.assets);
}

// Returns false when a value did not fit its field; out then still holds bytes, which must not be
// used as a file.
bool BuildAni(const TAnimatedTextureData& data, std::string& out) {
  TByteWriter w(out);
  w.U32(kAniMagic);
  w.String16(data.name);
  w.String16(data.source);
  w.I32(data.regX);
  w.I32(data.regY);
  w.I32(data.width);
  w.I32(data.height);
  w.String16(data.imageName);
  w.String16(data.maskName);
  // Signed 16 bits, as ReadAni reads it, so more than 32767 frames make the build fail.
  w.I16(static_cast<int64_t>(data.frames.size()));
  for (const TAnimationFrame& frame : data.frames) {
    w.I32(frame.x);
    w.I32(frame.y);
    w.I32(frame.w);
    w.I32(frame.h);
    w.String16(frame.name);
    w.F32(frame.alpha);
    w.I32(frame.regX);
    w.I32(frame.regY);
    for (float t : frame.transform) w.F32(t);
    w.I16(static_cast<int64_t>(frame.points.size()));
    for (const TFramePoint& point : frame.points) {
      w.String16(point.name);
      w.I32(point.x);
      w.I32(point.y);
    }
  }
  w.I16(static_cast<int64_t>(data.timelines.size()));
  // Writes the name the timeline is registered under, which becomes the timeline's own name when
  // the file is read back.
  for (const auto& [name, timeline] : data.timelines) {
    w.String16(name);
    w.I32(timeline->GetDefaultFrameTime());
    // Unsigned, unlike the other counts of this form, so a timeline can hold up to 65535
    // keyframes.
    w.U16(timeline->KeyFrameCount());
    for (int i = 0; i < timeline->KeyFrameCount(); ++i) {
      const T2dKeyFrame& keyFrame = timeline->KeyFrameAt(i);
      w.I32(keyFrame.frame);
      w.I8(keyFrame.command);
      w.String16(keyFrame.name);
      w.String16(keyFrame.argument);
      w.I32(keyFrame.time);
    }
  }
  w.String16(data.script);
  return w.Ok();
}

// Writes no timelines, as the form has no place for them: a reader rebuilds the default one, or
// none if there is a script. Versions below 1 are refused before out is touched.
bool BuildAnm(const TAnimatedTextureData& data, int32_t version, std::string& out) {
  if (version < 1) return false;
  TByteWriter w(out);
  w.U32(kAnmTagAnim);
  w.I32(0);
  w.I32(version);
  w.String32(data.name);
  w.String32(data.source);
  w.U32(kAnmTagImage);
  w.I32(data.regX);
  w.I32(data.regY);
  w.I32(data.width);
  w.I32(data.height);
  if (version == 1) {
    // Sixteen bytes that only version 1 has; ReadAnm skips them for that version, so both sides
    // must agree on the length.
    for (int i = 0; i < 4; ++i) w.I32(0);
  }
  w.String32(data.imageName);
  w.String32(data.maskName);
  w.U32(kAnmTagFrames);
  // Capped so that a larger size does not turn into a negative count, which ReadAnm would take as
  // no frames.
  w.I32(static_cast<int32_t>(std::min<size_t>(data.frames.size(), INT32_MAX)));
  for (const TAnimationFrame& frame : data.frames) {
    w.I32(frame.regX);
    w.I32(frame.regY);
    w.I32(frame.x);
    w.I32(frame.y);
    w.I32(frame.w);
    w.I32(frame.h);
    // Version 1 drops the alpha, and ReadAnm then gives each frame 1.
    if (version >= 2) w.F32(frame.alpha);
    for (float t : frame.transform) w.F32(t);
    w.String32(frame.name);
    w.I32(static_cast<int32_t>(std::min<size_t>(frame.points.size(), INT32_MAX)));
    for (const TFramePoint& point : frame.points) {
      w.I32(point.x);
      w.I32(point.y);
      w.String32(point.name);
    }
  }
  if (!data.script.IsEmpty()) {
    w.U32(kAnmTagScript);
    w.String32(data.script);
  } else {
    // Ends the file with a tag that is not the script tag, which ReadAnm takes as the end.
    w.U32(0);
  }
  return w.Ok();
}

// Makes the "main" timeline that shows each frame once in file order: three frames give keyframes
// for frames 0, 1 and 2, each with the default time. The frames must be in the data before the
// call.
void TAnimatedTexture::AddDefaultTimeline(TAnimatedTexture& texture) {
  auto timeline = std::make_shared<TKeyFramedAnimation>(kMainTimeline, kDefaultTimelineFrameTime);
  TAnimatedTextureData& data = texture.GetData();
  for (size_t i = 0; i < data.frames.size(); ++i) {
    timeline->GetKeyFrames().Add(
        T2dKeyFrame{kTimeDefault, static_cast<int32_t>(i), T2dKeyFrame::kShowFrame, str(), str()});
  }
  timeline->SetOwner(std::static_pointer_cast<TAnimatedTexture>(texture.weak_from_this().lock()));
  // Comes after the keyframes are added, since the length is derived from them.
  timeline->ComputeLength();
  data.timelines[kMainTimeline] = timeline;
}

bool TAnimatedTexture::ReadXml(TAnimatedTexture& texture, const str& path) {
  TAnimatedTextureData& data = texture.GetData();
  const str& name = data.textureName;
  // Cleared before anything can fail, so a failed read leaves no timelines that refer to frames of
  // earlier content.
  data.timelines.clear();
  TXmlDocument document;
  document.LoadFileByName(path);
  const TiXmlElement* root = document.FirstChildElement();
  const auto fail = [&](const char* trace) {
    TSystem::DebugOut(Format(trace, name));
    return false;
  };
  // A file that could not be loaded shows up here as well, as a document without a root element.
  if (!root) return fail(kNoSequenceNode);
  data.name = TextOr(root, kAttrName, "");
  data.source = TextOr(root, kAttrSource, "");

  const TiXmlElement* img = root->FirstChildElement(kElementImg);
  if (!img) return fail(kNoImgNode);
  data.imageName = TextOr(img, kAttrName, "");
  data.maskName = TextOr(img, kAttrMask, "");
  data.regX = 0;
  data.regY = 0;
  ReadRegistration(img, data.regX, data.regY);
  data.width = IntOr(img, kAttrW, 0);
  data.height = IntOr(img, kAttrH, 0);

  const TiXmlElement* framelist = root->FirstChildElement(kElementFramelist);
  if (!framelist) return fail(kNoFramelistNode);
  const TiXmlElement* frameElement = framelist->FirstChildElement(kElementFrame);
  if (!frameElement) return fail(kNoFrames);
  data.frames.clear();
  // Carries registration and transform from frame to frame, so the XML need only state them where
  // they change. The first frame inherits the defaults of TAnimationFrame. Position, size, alpha
  // and anchors are not carried over.
  TAnimationFrame previous;
  for (; frameElement; frameElement = frameElement->NextSiblingElement(kElementFrame)) {
    TAnimationFrame frame;
    frame.name = TextOr(frameElement, kAttrName, "");
    frame.x = IntOr(frameElement, kAttrX, 0);
    frame.y = IntOr(frameElement, kAttrY, 0);
    frame.w = IntOr(frameElement, kAttrW, 0);
    frame.h = IntOr(frameElement, kAttrH, 0);
    frame.alpha = FloatOr(frameElement, kAttrAlpha, 1.0f);
    frame.regX = previous.regX;
    frame.regY = previous.regY;
    ReadRegistration(frameElement, frame.regX, frame.regY);
    std::copy(std::begin(previous.transform), std::end(previous.transform), frame.transform);
    // Replaces the whole inherited transform: numbers missing from the attribute become 0 and do
    // not keep the previous frame's values.
    if (const char* xform = Text(frameElement, kAttrXform)) ReadTransform(xform, frame.transform);
    for (const TiXmlElement* anchor = frameElement->FirstChildElement(kElementAnchor); anchor;
         anchor = anchor->NextSiblingElement(kElementAnchor)) {
      frame.points.push_back(TFramePoint{TextOr(anchor, kAttrName, ""), IntOr(anchor, kAttrX, 0),
                                         IntOr(anchor, kAttrY, 0)});
    }
    data.frames.push_back(frame);
    // Must follow the push_back, because the move empties the frame's name and points.
    previous = std::move(frame);
  }

  std::vector<std::shared_ptr<TKeyFramedAnimation>> timelines;
  for (const TiXmlElement* element = root->FirstChildElement(kElementTimeline); element;
       element = element->NextSiblingElement(kElementTimeline)) {
    // A timeline without a name becomes "main", so two unnamed ones share a key and the later one
    // stays.
    auto timeline = std::make_shared<TKeyFramedAnimation>(TextOr(element, kAttrName, kMainTimeline),
                                                          IntOr(element, kAttrFrameTime, 0));
    for (const TiXmlElement* keyFrame = element->FirstChildElement(kElementKeyframe); keyFrame;
         keyFrame = keyFrame->NextSiblingElement(kElementKeyframe)) {
      timeline->GetKeyFrames().Add(ReadKeyFrame(keyFrame));
    }
    timelines.push_back(timeline);
  }
  if (timelines.empty()) {
    AddDefaultTimeline(texture);
  } else {
    AddTimelines(texture, path, timelines);
  }

  if (const TiXmlElement* script = root->FirstChildElement(kElementScript);
      script && ReadsOldScript()) {
    // The attribute wins whenever it is present, even when empty; the element's text is used only
    // without it.
    const char* text = Text(script, kAttrLuaScript);
    if (!text) text = script->GetText();
    data.script = text ? text : "";
  }
  return true;
}

bool TAnimatedTexture::ReadAni(TAnimatedTexture& texture, const str& path) {
  static constexpr const char* kForm = ".ani";
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  TByteReader r(bytes);
  const uint32_t magic = r.U32("header");
  // A file too short for the header is reported as damaged, and a full header with another value
  // gets its own trace below. Up to this point the texture is unchanged.
  if (!r.Ok()) return FailDamaged(r, kForm, path);
  if (magic != kAniMagic) {
    TSystem::DebugOut(Format(kBadAniHeader, path, kAniMagic, magic));
    return false;
  }
  TAnimatedTextureData& data = texture.GetData();
  data.timelines.clear();
  data.name = r.String16("animation name");
  data.source = r.String16("source text");
  data.regX = r.I32("registration");
  data.regY = r.I32("registration");
  data.width = r.I32("image size");
  data.height = r.I32("image size");
  data.imageName = r.String16("image name");
  data.maskName = r.String16("mask name");

  const int16_t frameCount = r.I16("frame count");
  // Also covers the fields above: after an earlier failure Fits returns false and the trace names
  // the first bad field. A negative count fails, while 0 is allowed.
  if (!r.Fits(frameCount, kAniFrameMinBytes, "frame count")) return FailDamaged(r, kForm, path);
  // Filled aside and moved into the data only when all are read, so a damaged frame does not
  // replace the frames already there.
  std::vector<TAnimationFrame> frames(static_cast<size_t>(frameCount));
  for (TAnimationFrame& frame : frames) {
    frame.x = r.I32("frame");
    frame.y = r.I32("frame");
    frame.w = r.I32("frame");
    frame.h = r.I32("frame");
    frame.name = r.String16("frame name");
    frame.alpha = r.F32("frame");
    frame.regX = r.I32("frame");
    frame.regY = r.I32("frame");
    for (float& t : frame.transform) t = r.F32("frame transform");
    const int16_t pointCount = r.I16("point count");
    // A negative point count is taken as no points here, unlike a negative frame count, which
    // fails the file.
    if (pointCount > 0 && r.Fits(pointCount, kAniPointMinBytes, "point count")) {
      frame.points.resize(static_cast<size_t>(pointCount));
      for (TFramePoint& point : frame.points) {
        point.name = r.String16("point name");
        point.x = r.I32("point");
        point.y = r.I32("point");
      }
    }
    if (!r.Ok()) return FailDamaged(r, kForm, path);
  }
  data.frames = std::move(frames);

  const int16_t timelineCount = r.I16("timeline count");
  if (!r.Fits(timelineCount, kAniTimelineMinBytes, "timeline count")) {
    return FailDamaged(r, kForm, path);
  }
  std::vector<std::shared_ptr<TKeyFramedAnimation>> timelines;
  for (int t = 0; t < timelineCount; ++t) {
    const str name = r.String16("timeline name");
    const int32_t frameTime = r.I32("timeline");
    auto timeline = std::make_shared<TKeyFramedAnimation>(name, frameTime);
    const uint16_t keyFrameCount = r.U16("keyframe count");
    if (!r.Fits(keyFrameCount, kAniKeyFrameMinBytes, "keyframe count")) {
      return FailDamaged(r, kForm, path);
    }
    for (int k = 0; k < keyFrameCount; ++k) {
      T2dKeyFrame keyFrame;
      keyFrame.frame = r.I32("keyframe");
      keyFrame.command = r.I8("keyframe");
      keyFrame.name = r.String16("keyframe name");
      keyFrame.argument = r.String16("keyframe argument");
      keyFrame.time = r.I32("keyframe");
      timeline->GetKeyFrames().Add(keyFrame);
    }
    // Checked before the timeline is kept, since after a failure the remaining keyframes are all
    // zeros.
    if (!r.Ok()) return FailDamaged(r, kForm, path);
    timelines.push_back(timeline);
  }
  // The script is the last field, so leaving it unread does not shift anything else.
  if (ReadsOldScript()) {
    data.script = r.String16("script");
    if (!r.Ok()) return FailDamaged(r, kForm, path);
  }
  if (timelines.empty()) {
    AddDefaultTimeline(texture);
  } else {
    AddTimelines(texture, path, timelines);
  }
  return true;
}

bool TAnimatedTexture::ReadAnm(TAnimatedTexture& texture, const str& path) {
  static constexpr const char* kForm = ".anm";
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  TByteReader r(bytes);
  TAnimatedTextureData& data = texture.GetData();
  // A wrong tag is a bad file like any other.
  r.Tag(kAnmTagAnim, "ANIM tag");
  // Read only to step over it; BuildAnm writes 0 here.
  r.I32("header");
  const int32_t version = r.I32("version");
  data.name = r.String32("animation name");
  data.source = r.String32("source text");
  r.Tag(kAnmTagImage, "IMGN tag");
  data.regX = r.I32("registration");
  data.regY = r.I32("registration");
  data.width = r.I32("image size");
  data.height = r.I32("image size");
  if (version == 1) r.Skip(16, "version 1 fields");
  data.imageName = r.String32("image name");
  data.maskName = r.String32("mask name");
  r.Tag(kAnmTagFrames, "FRMS tag");
  const int32_t frameCount = r.I32("frame count");
  // One check for all fields so far. It must come before frameCount is used, because a failed read
  // gives 0 and would pass for a file without frames.
  if (!r.Ok()) return FailDamaged(r, kForm, path);

  std::vector<TAnimationFrame> frames;
  // Zero and negative counts both give an animation without frames, so only a positive one is
  // checked against the bytes left.
  if (frameCount > 0) {
    if (!r.Fits(frameCount, kAnmFrameMinBytes, "frame count")) return FailDamaged(r, kForm, path);
    frames.resize(static_cast<size_t>(frameCount));
  }
  for (TAnimationFrame& frame : frames) {
    frame.regX = r.I32("frame");
    frame.regY = r.I32("frame");
    frame.x = r.I32("frame");
    frame.y = r.I32("frame");
    frame.w = r.I32("frame");
    frame.h = r.I32("frame");
    frame.alpha = version >= 2 ? r.F32("frame") : 1.0f;
    for (float& t : frame.transform) t = r.F32("frame transform");
    frame.name = r.String32("frame name");
    const int32_t pointCount = r.I32("point count");
    if (pointCount > 0 && r.Fits(pointCount, kAnmPointMinBytes, "point count")) {
      frame.points.resize(static_cast<size_t>(pointCount));
      for (TFramePoint& point : frame.points) {
        point.x = r.I32("point");
        point.y = r.I32("point");
        point.name = r.String32("point name");
      }
    }
    if (!r.Ok()) return FailDamaged(r, kForm, path);
  }
  data.frames = std::move(frames);

  // The last tag: "SCRP" and the script, or anything else (or nothing) to end.
  data.timelines.clear();
  // AtEnd is asked first so that a file ending right after its frames is valid. One to three
  // leftover bytes are not: the tag read fails and the check below reports it.
  if (!r.AtEnd() && r.U32("last tag") == kAnmTagScript) {
    data.script = r.String32("script");
    if (!r.Ok()) return FailDamaged(r, kForm, path);
    // Leaves the timelines empty, as a file with a script gets no default timeline.
    return true;
  }
  if (!r.Ok()) return FailDamaged(r, kForm, path);
  AddDefaultTimeline(texture);
  return true;
}

}  // namespace FW51
