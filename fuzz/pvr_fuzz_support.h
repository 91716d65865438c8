#pragma once
// Shared by the PVR fuzz targets: reads PVR bytes as the texture loader does, every level
// decoded on the CPU (no GL).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "render/pvr_texture.h"

inline void FuzzPVRBytes(const std::optional<std::vector<uint8_t>>& bytes) {
  if (!bytes) return;
  std::optional<FW51::TPVRHeader> header = FW51::ParsePVRHeader(*bytes, "fuzz");
  if (!header) return;
  if (header->imageWidth > static_cast<int>(header->width)) __builtin_trap();
  FW51::ForEachPVRLevel(*bytes, *header, [](const FW51::TPVRLevel& level) {
    volatile uint8_t sink = 0;
    for (size_t i = 0; i < level.size; i += 61) sink = sink ^ level.data[i];
    return true;
  });
}
