#include "platform/platform_services.h"

#include <SDL.h>

#include <cctype>
#include <string_view>

#include "platform/platform_data.h"
#include "windows/event.h"

namespace FW51 {
namespace {

constexpr const char* kUrlNotOpened = "TPlatformServices::OpenURL could not open %s";
constexpr std::string_view kAllowedSchemes[] = {"http://", "https://"};

TPlatformServices::TEventHandler gEventHandler = nullptr;

// The URL begins with an allowed scheme (any case) followed by something.
bool HasWebScheme(std::string_view url) {
  for (std::string_view scheme : kAllowedSchemes) {
    if (url.size() <= scheme.size()) continue;
    bool same = true;
    for (size_t i = 0; i < scheme.size() && same; ++i) {
      same = static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))) == scheme[i];
    }
    if (same) return true;
  }
  return false;
}

void Raise(int type) {
  if (!gEventHandler) return;
  TEvent event;
  event.type = type;
  gEventHandler(event);
}

}  // namespace

str TPlatformServices::GetLanguage() { return TPlatformData::GetLanguage(); }

bool TPlatformServices::OpenURL(const str& url) {
  const bool opened = HasWebScheme(url.c_str()) && SDL_OpenURL(url.c_str()) == 0;
  if (!opened) TPlatformData::DebugOut(str::Format(kUrlNotOpened, url.c_str()));
  Raise(opened ? TEvent::kUrlOpened : TEvent::kUrlFailed);
  return opened;
}

TPlatformServices::TEventHandler TPlatformServices::SetEventHandler(TEventHandler handler) {
  const TEventHandler previous = gEventHandler;
  gEventHandler = handler;
  return previous;
}

}  // namespace FW51
