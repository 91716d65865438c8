// The process-wide settings of TPlatform.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "core/platform.h"

namespace FW51 {
namespace {

// Values are kept as std::string and every read hands out a fresh str: a str shares its
// buffer and caches counts inside it, so a buffer shared between the map and readers on the
// sound thread would be written by two threads. The lock lets the sound thread read while the
// main thread writes (sprite counts are rewritten all the time).
struct TSettings {
  std::shared_mutex lock;
  std::map<std::string, std::string, std::less<>> values;
};

// Never destroyed: threads still running at exit, and destructors of other statics, may read
// or write settings after static destruction has begun.
TSettings& Settings() {
  static TSettings* settings = new TSettings;
  return *settings;
}

std::atomic<TPlatform::TSettingObserver> gObserver{nullptr};
std::atomic<uint64_t> gGeneration{1};

std::string_view View(const str& text) { return std::string_view(text.c_str()); }

// Whether the text begins (after blanks) with a decimal integer other than 0. Only the digits
// are looked at, so values beyond the int range need no conversion.
bool LeadingIntegerIsNonZero(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (text[i] != '0') return true;
  }
  return false;
}

}  // namespace

str TPlatform::GetSetting(const str& name, const str& defaultValue) {
  TSettings& settings = Settings();
  std::shared_lock guard(settings.lock);
  auto it = settings.values.find(View(name));
  if (it == settings.values.end()) return defaultValue;
  return str(it->second.data(), static_cast<int>(it->second.size()));
}

void TPlatform::SetSetting(const str& name, const str& value) {
  std::string key(View(name));
  std::string text(View(value));
  {
    TSettings& settings = Settings();
    std::unique_lock guard(settings.lock);
    settings.values.insert_or_assign(std::move(key), std::move(text));
    gGeneration.fetch_add(1, std::memory_order_release);
  }
  // The single point where a write is announced; the observer may write settings itself.
  if (TSettingObserver observer = gObserver.load()) observer(name, value);
}

bool TPlatform::GetSettingBool(const str& name) {
  TSettings& settings = Settings();
  std::shared_lock guard(settings.lock);
  auto it = settings.values.find(View(name));
  return it != settings.values.end() && LeadingIntegerIsNonZero(it->second);
}

void TPlatform::ClearSettings() {
  TSettings& settings = Settings();
  std::unique_lock guard(settings.lock);
  settings.values.clear();
  gGeneration.fetch_add(1, std::memory_order_release);
}

uint64_t TPlatform::GetSettingsGeneration() { return gGeneration.load(std::memory_order_acquire); }

TPlatform::TSettingObserver TPlatform::SetSettingObserver(TSettingObserver observer) {
  return gObserver.exchange(observer);
}

}  // namespace FW51
