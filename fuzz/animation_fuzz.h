#pragma once
// Shared body of the animation file fuzz targets: the input is read as an animation file by
// one reader, then every timeline it gave is played for a while on a driven clock and the
// frame accessors are asked about every frame. Reads must fail cleanly, and play must never
// hang (a cycle of keyframes that take no time ends each update at the step limit).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/asset_manager.h"
#include "core/file.h"
#include "core/system.h"
#include "script/clock.h"
#include "sprites/2d_animation_instance.h"
#include "sprites/animated_texture.h"
#include "sprites/key_framed_animation.h"

namespace animation_fuzz {

constexpr int kUpdates = 16;

inline void Play(const std::shared_ptr<FW51::TKeyFramedAnimation>& timeline) {
  FW51::TClock::TPlatformTimeHook time(1000);
  std::shared_ptr<FW51::TClock> clock = FW51::TClock::Create();
  clock->Start();
  auto instance = FW51::T2dAnimationInstance::Create(timeline, clock);
  for (int i = 0; i < kUpdates; ++i) {
    time.Advance(static_cast<uint32_t>(1 + (i * 37) % 250));
    instance->Update();
    if (instance->IsPaused()) instance->SetPaused(false);
    (void)instance->GetTextureFrame();
    (void)instance->TakePendingTexture();
    if (i == kUpdates / 2) instance->Seek(0.0f);
  }
}

inline int ReadAndPlay(const uint8_t* data, size_t size, const char* name,
                       bool (*read)(FW51::TAnimatedTexture&, const FW51::str&)) {
  static FW51::TSystem::TDebugOutHook quiet([](std::string_view) {});
  // Switches to "file<timeline>" find textures through the asset cache, as in the game.
  static FW51::TAssetManager manager;
  FW51::TAssetManager::SetInstance(&manager);
  FW51::AddMemoryFile(name, data, static_cast<unsigned>(size));
  {
    auto texture = std::make_shared<FW51::TAnimatedTexture>(name);
    const bool read_ok = read(*texture, name);
    // Already read: the accessors must not load it again.
    texture->SetState(read_ok ? FW51::TAsset::kLoaded : FW51::TAsset::kLoadFailed);
    const int frames = texture->GetFrameCount();
    for (int i = -1; i <= frames; ++i) {
      texture->SetFrame(i);
      (void)texture->GetFrameRect(i);
      (void)texture->GetFramePoint("a");
      (void)texture->GetWidth();
    }
    (void)texture->GetBounds();
    // Copies: a switch inside play may change the texture's map.
    const auto timelines = texture->GetData().timelines;
    for (const auto& [timelineName, timeline] : timelines) Play(timeline);
  }
  FW51::AddMemoryFile(name, nullptr, 0);
  manager.ReleaseAll();
  return 0;
}

}  // namespace animation_fuzz
