#include "core/color32.h"

#include <cmath>

namespace FW51 {
namespace {

// A float channel as a byte: times 255, truncated toward zero. Clamped, since converting an
// out-of-range float to an integer is undefined and would spill into the next channel.
uint32_t ChannelByte(float channel) {
  const double scaled = static_cast<double>(channel) * 255.0;
  if (!(scaled > 0.0)) return 0;  // also NaN
  if (scaled >= 255.0) return 255;
  return static_cast<uint32_t>(scaled);
}

}  // namespace

TColor32 TColor32::TColor32FromColor(const TColor& color) {
  return TColor32(ChannelByte(color.a) << 24 | ChannelByte(color.r) << 16 |
                  ChannelByte(color.g) << 8 | ChannelByte(color.b));
}

TColor TColor32::ColorFromTColor32(TColor32 color) {
  auto channel = [](int byte) { return static_cast<float>(byte / 255.0); };
  return TColor(channel(color.GetRed()), channel(color.GetGreen()), channel(color.GetBlue()),
                channel(color.GetAlpha()));
}

}  // namespace FW51
