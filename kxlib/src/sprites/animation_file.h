#pragma once
// The binary forms of 2D animation files and where an animation file may come from. Every
// number is little-endian.
//
// ".ani": magic 0x46696e61 ("aniF"); strings are an int16 byte count and the bytes. Name,
// source, reg x, reg y, width, height (int32), image, mask, int16 frame count, frames, int16
// timeline count, timelines, then the script string (read only with "animreadoldscript").
//   frame: x, y, w, h (int32), name, alpha (float32), reg x, reg y (int32), transform (six
//          float32), int16 point count, points (name, x, y).
//   timeline: name, default frame time (int32), uint16 keyframe count, keyframes (frame int32,
//          command int8, name, argument, time int32).
// ".anm" (older, no timelines): strings are an int32 byte count and the bytes. "ANIM", an
// unused int32, version, name, source, "IMGN", reg x, reg y, width, height, four skipped int32
// in version 1 only, image, mask, "FRMS", int32 frame count, frames, then "SCRP" and the
// script, or any other tag to end.
//   frame: reg x, reg y, x, y, w, h (int32), alpha (float32, from version 2 on), transform,
//          name, int32 point count, points (x, y, name).
//
// The readers are TAnimatedTexture::ReadXml, ReadAni and ReadAnm.
#include <cstdint>
#include <string>

#include "core/str.h"

namespace FW51 {

struct TAnimatedTextureData;

inline constexpr uint32_t kAniMagic = 0x46696e61;
// Chunk tags of ".anm": four characters read as one little-endian value.
inline constexpr uint32_t AnmTag(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}
inline constexpr uint32_t kAnmTagAnim = AnmTag("ANIM");
inline constexpr uint32_t kAnmTagImage = AnmTag("IMGN");
inline constexpr uint32_t kAnmTagFrames = AnmTag("FRMS");
inline constexpr uint32_t kAnmTagScript = AnmTag("SCRP");

// Animation files larger than this are refused unread.
inline constexpr int kMaxAnimationFileBytes = 64 << 20;

// The ".ani" bytes of the data: names, image, frames, its timelines in name order and the
// script. False (out unspecified) when a text, a count or a keyframe field does not fit its
// field.
bool BuildAni(const TAnimatedTextureData& data, std::string& out);
// The ".anm" bytes of the data in that version (1 or 2 and later: alpha stored); the
// timelines are left out, the script is written when not empty. False when version < 1.
bool BuildAnm(const TAnimatedTextureData& data, int32_t version, std::string& out);

// True when the virtual path is a file of the game's own assets: a disk file under the asset
// root (and not under the user, common or cache folders), a pack entry (packs mount from the
// asset root only) or a file the program registered in memory. Lua keyframes of other files
// (downloads in "cache:", anything in "user:") never run.
bool IsGameAssetFile(const str& path);

}  // namespace FW51
