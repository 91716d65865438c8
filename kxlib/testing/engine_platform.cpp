/*
 * Builds a platform over fresh data and reads or clears the exit flag. The flag functions go
 * through TPlatform::GetInstance, not through the pointer MakePlatform returned.
 */
#include "testing/engine_platform.h"

#include "platform/engine_platform.h"
#include "platform/platform_data.h"

namespace kxtest {

std::unique_ptr<FW51::TPlatform> MakePlatform(FW51::TWindowManager* windowManager,
                                              FW51::TAssetManager* assetManager,
                                              FW51::TStringTable* stringTable) {
  return std::make_unique<FW51::TEnginePlatform>(
      new FW51::TPlatformData(windowManager, assetManager, stringTable));
}

bool ExitRequested() {
  const FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  return platform && platform->GetData() && platform->GetData()->exitRequested != 0;
}

void ClearExitRequest() {
  const FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  // Without a platform or its data there is nothing to clear, and the call does nothing.
  if (platform && platform->GetData()) platform->GetData()->exitRequested = 0;
}

}  // namespace kxtest
