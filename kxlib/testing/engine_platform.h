#pragma once
// The platform object as the shell makes it, for tests of the folders below the shell, which
// know it only through FW51::TPlatform.
#include <memory>

#include "core/platform.h"

namespace kxtest {

// A platform object over new platform data holding the services given (each may be null); the
// platform owns them and deletes them with itself.
std::unique_ptr<FW51::TPlatform> MakePlatform(FW51::TWindowManager* windowManager = nullptr,
                                              FW51::TAssetManager* assetManager = nullptr,
                                              FW51::TStringTable* stringTable = nullptr);

// The platform data's exit-request flag (false without a platform object), and its reset.
bool ExitRequested();
void ClearExitRequest();

}  // namespace kxtest
