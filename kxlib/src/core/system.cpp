/*
 * Wraps the Linux side of the system layer: debug output, a millisecond clock with skippable
 * sleeps, language, folders, and facts about the machine. Debug lines pass through one locked sink
 * that a scoped hook can take over. Sleeping and the clock share a skipped-time counter, so a
 * skipped sleep still shows as elapsed time. The stored device identifier feeds both the device
 * settings and the computer identifier, so these stay the same between runs as long as its file
 * can be read back.
 */
#include "core/system.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "core/file.h"
#include "core/platform.h"
#include "core/private_file.h"
#include "core/wall_clock.h"

namespace FW51 {
namespace {

// The sink's state lives on the heap and is never freed, so threads that still log while the
// process exits never meet a destroyed lock or hook.
struct TSink {
  std::mutex mutex;
  std::function<void(std::string_view)> hook;
};

TSink& Sink() {
  // Initialising a function-local static is thread-safe, so threads that log first at the same
  // moment still share one sink.
  static TSink* sink = new TSink;
  return *sink;
}

// The clock: steady time of the first reading, and the largest value answered so far.
constexpr int64_t kNoBase = INT64_MIN;
std::atomic<int64_t> gClockBaseNs{kNoBase};
std::atomic<int64_t> gClockLastMs{0};
// Milliseconds skipped by sleeps that returned at once; the clock never gives them back.
std::atomic<int64_t> gSkippedMs{0};
// Set per thread: one thread can skip its sleeps while the others really wait.
thread_local bool tSkipSleep = false;

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr const char* kLanguageVariables[] = {"LC_ALL", "LANG"};
constexpr const char kDefaultLanguage[] = "en";
constexpr size_t kMaxLanguageBytes = 32;

// The language code of a locale value ("fr_FR.UTF-8" -> "fr"); none for unset, empty, "C",
// "POSIX" or anything that is not plain letters (the code ends up in file paths).
std::optional<std::string> LanguageOf(const char* value) {
  if (!value) return std::nullopt;
  std::string_view locale(value);
  // Without a separator find_first_of gives npos, and substr then keeps the whole value.
  std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
  if (code.empty() || code.size() > kMaxLanguageBytes) return std::nullopt;
  std::string lower;
  for (char c : code) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter) return std::nullopt;
    // Setting bit 0x20 turns an ASCII capital into its small letter: 'F' (0x46) becomes 'f'
    // (0x66). This holds because non-letters have already been turned away.
    lower.push_back(static_cast<char>(c | 0x20));
  }
  if (lower == "c" || lower == "posix") return std::nullopt;
  return lower;
}

// Device facts.
constexpr const char kDeviceIdFile[] = "device_id";
constexpr size_t kDeviceIdLength = 36;  // a UUID: 8-4-4-4-12 lower-case hexadecimal digits
constexpr const char kDeviceIdDamaged[] =
    "TSystem: the device identifier in %s is not one; a new one replaces it";
constexpr const char kDeviceIdNotStored[] =
    "TSystem: could not store the device identifier in %s; it lasts for this run only";
// 32 symbols, so that each character carries five bits.
constexpr char kComputerIdAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ@#$*-_";
constexpr const char kDeviceName[] = "Linux computer";
constexpr const char kApplicationIdPrefix[] = "com.kelvane.";

constexpr const char kDeviceModelSetting[] = "device.model";
constexpr const char* kTabletModels[] = {"iPad", "iPad Simulator"};
constexpr const char kGuidFormat[] = "%08x%08x%08x%08x";

// Held over the whole read, create and store sequence, so two threads on a first run cannot each
// make an identifier.
std::mutex gDeviceIdMutex;
std::string gProcessDeviceId;  // used when the identifier cannot be stored

std::string ToStd(const str& text) { return std::string(text.c_str(), text.ByteLength()); }

bool IsDeviceId(std::string_view text) {
  if (text.size() != kDeviceIdLength) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = text[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    // Dashes must stand at exactly these four places and lower-case digits everywhere else;
    // capitals are refused. Version bits are not checked.
    if (dash ? c != '-' : !hex) return false;
  }
  return true;
}

// A version 4 UUID from the system's random source.
std::string NewDeviceId() {
  std::random_device source;
  std::array<uint8_t, 16> bytes;
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(source());
  // The high half of byte 6 becomes 4, the UUID version: 0xAB turns into 0x4B. In byte 8 the top
  // two bits become 10, the variant: 0xFF turns into 0xBF.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, the layout
    // IsDeviceId accepts.
    if (i == 4 || i == 6 || i == 8 || i == 10) id.push_back('-');
    id.push_back(kHex[bytes[i] >> 4]);
    id.push_back(kHex[bytes[i] & 0x0F]);
  }
  return id;
}

// The identifier's 16 bytes folded to 8.
std::array<uint8_t, 8> DeviceIdBytes(const std::string& id) {
  std::array<uint8_t, 8> bytes{};
  int nibble = 0;
  for (char c : id) {
    if (c == '-') continue;
    const int value = c <= '9' ? c - '0' : c - 'a' + 10;
    // Two digits make a byte, and bytes 8 to 15 are XORed onto 0 to 7: digits 16 and 17 land in
    // byte 0 again. The digit arithmetic relies on lower-case hexadecimal.
    const int index = (nibble / 2) % 8;
    bytes[index] = static_cast<uint8_t>(bytes[index] ^ (nibble % 2 == 0 ? value << 4 : value));
    ++nibble;
  }
  return bytes;
}

}  // namespace

void TSystem::DebugOut(const str& text) {
  std::string line(text.c_str(), static_cast<size_t>(text.ByteLength()));
  line.push_back('\n');
  TSink& sink = Sink();
  // The hook runs with this lock held, and the mutex is not recursive, so a hook must not call
  // DebugOut or create or destroy another hook.
  std::lock_guard<std::mutex> lock(sink.mutex);
  if (sink.hook) {
    sink.hook(std::string_view(line.data(), line.size() - 1));
    return;
  }
  // Text and newline go out in one write under the lock, so lines from different threads do not
  // mix here.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

TSystem::TDebugOutHook::TDebugOutHook(std::function<void(std::string_view)> hook) {
  TSink& sink = Sink();
  std::lock_guard<std::mutex> lock(sink.mutex);
  // The earlier hook is kept for the destructor to put back, so hooks nest and must end in the
  // reverse order of their creation.
  mPrevious = std::exchange(sink.hook, std::move(hook));
}

TSystem::TDebugOutHook::~TDebugOutHook() {
  TSink& sink = Sink();
  std::lock_guard<std::mutex> lock(sink.mutex);
  sink.hook = std::move(mPrevious);
}

uint32_t TSystem::GetMilliseconds() {
  const int64_t now = SteadyNs();
  int64_t base = gClockBaseNs.load();
  // The first reading fixes the origin; a thread that loses the race gets the winner's.
  if (base == kNoBase && gClockBaseNs.compare_exchange_strong(base, now)) base = now;
  // A thread may take its reading just before another fixes a slightly later origin; the
  // difference is then negative and counts as 0.
  int64_t elapsed = std::max<int64_t>(0, (now - base) / 1000000) + gSkippedMs.load();
  // Never answer less than another thread already got.
  int64_t last = gClockLastMs.load();
  // A failed exchange reloads last, so the loop ends once this value is stored or another thread
  // has stored one at least as large.
  while (elapsed > last && !gClockLastMs.compare_exchange_weak(last, elapsed)) {
  }
  elapsed = std::max(elapsed, last);
  // Wraps after 2^32 ms, about 49.7 days. The comparisons above use 64 bits and are not affected.
  return static_cast<uint32_t>(elapsed);
}

void TSystem::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  if (tSkipSleep) {
    // Moves the clock on for all threads: after a skipped Sleep(500), readings are 500 ms further
    // along.
    gSkippedMs += milliseconds;
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Remembers the earlier state, so skips can be nested. The flag is per thread, so the object must
// be destroyed on the thread that made it.
TSystem::TSleepSkip::TSleepSkip() : mPrevious(std::exchange(tSkipSleep, true)) {}

TSystem::TSleepSkip::~TSleepSkip() { tSkipSleep = mPrevious; }

str TSystem::FormatLocalTime(const str& format) { return TWallClock::FormatLocalTime(format); }

str TSystem::GetLanguage() {
  for (const char* variable : kLanguageVariables) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset and the next is tried. With LC_ALL "C" and LANG "fr_FR"
    // the answer is "en", because LC_ALL decides first.
    if (value && *value) {
      // A set variable decides, as it does for the C library.
      std::optional<std::string> code = LanguageOf(value);
      return code ? str(code->c_str()) : str(kDefaultLanguage);
    }
  }
  return str(kDefaultLanguage);
}

str TSystem::GetAssetsFolder() {
  const std::string assets = ToStd(GetDefaultFolderRoots().assets);
  if (!assets.empty() && assets.front() == '/') return str(assets.c_str());
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return str();
  // Drops the program's name and its folder: /opt/game/bin/game gives /opt/game.
  const std::filesystem::path resources = program.parent_path().parent_path();
  // Changes the working directory of the whole process, so relative paths resolve from here
  // afterwards.
  if (resources.empty() || chdir(resources.c_str()) != 0) return str();
  return str((resources / assets).c_str());
}

void TSystem::SetDeviceSettings() {
  // The result is dropped; what remains is the change of working directory, made when the assets
  // root is not absolute.
  GetAssetsFolder();
  utsname system{};
  const bool known = uname(&system) == 0;
  // Fetched once, so both identifier settings below carry the same value even when it could not be
  // stored.
  const str deviceId = GetDeviceId();
  const std::pair<const char*, str> settings[] = {
      {"device.model", known ? str(system.machine) : str()},
      {"device.systemName", known ? str(system.sysname) : str()},
      {"device.systemVersion", known ? str(system.release) : str()},
      // Not the host name: that would tell the player's name to whoever reads the settings.
      {"device.name", str(kDeviceName)},
      {"device.uniqueIdentifier", deviceId},
      {"application.identifier", str::Concat(kApplicationIdPrefix, GetGameName())},
      {"device.secureUDID", deviceId},
  };
  for (const auto& [name, value] : settings) TPlatform::SetSetting(name, value);
}

str TSystem::GetDeviceId() {
  std::lock_guard<std::mutex> lock(gDeviceIdMutex);
  const std::string folder = ToStd(GetDefaultFolderRoots().user);
  if (!folder.empty()) {
    const std::string path = folder + "/" + kDeviceIdFile;
    // The two extra bytes leave room for a line ending of up to two characters after the
    // identifier.
    std::string stored = ReadFileText(path, kDeviceIdLength + 2);
    while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r')) stored.pop_back();
    if (IsDeviceId(stored)) return str(stored.c_str());
    // An absent or empty file is the normal first run and is not reported.
    if (!stored.empty()) DebugOut(str::Format(kDeviceIdDamaged, path.c_str()));
    const std::string fresh = NewDeviceId();
    // A new identifier is returned only once it is stored; otherwise the run falls back to the one
    // kept in memory, so repeated calls agree while storing fails.
    if (MakePrivateFolders(folder) && StorePrivateFile(path, fresh)) return str(fresh.c_str());
    DebugOut(str::Format(kDeviceIdNotStored, path.c_str()));
  }
  if (gProcessDeviceId.empty()) gProcessDeviceId = NewDeviceId();
  return str(gProcessDeviceId.c_str());
}

str TSystem::GetGameName() {
  str name(KX_GAME_NAME);
  name.ToLower();
  return name;
}

int TSystem::GetDeviceClass() {
  const str model = TPlatform::GetSetting(kDeviceModelSetting, str());
  for (const char* tablet : kTabletModels) {
    // The match is exact, so any other model, an empty one included, counts as a phone.
    if (model == str(tablet)) return kDeviceClassTablet;
  }
  return kDeviceClassPhone;
}

uint32_t GetPhysicalMemory() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  // totalram counts units of mem_unit bytes, so the product is taken in 64 bits. A machine with 8
  // GiB then reports UINT32_MAX, and a failed call reports 0.
  const uint64_t bytes = static_cast<uint64_t>(info.totalram) * info.mem_unit;
  return static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
}

void BuildComputerId(str& computerId) {
  const std::array<uint8_t, 8> bytes = DeviceIdBytes(ToStd(TSystem::GetDeviceId()));
  std::string id;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t previous = bytes[(i + bytes.size() - 1) % bytes.size()];
    const uint8_t next = bytes[(i + 1) % bytes.size()];
    // Each byte gives two characters: its high five bits XORed with the low five of the byte
    // before, then its low five with the high five of the byte after, wrapping round at the ends.
    // Both results stay within 0 to 31, inside the alphabet. A byte 0xFF between two zero bytes
    // gives 31 twice, "__".
    id.push_back(kComputerIdAlphabet[(bytes[i] >> 3) ^ (previous & 0x1F)]);
    id.push_back(kComputerIdAlphabet[(bytes[i] & 0x1F) ^ (next >> 3)]);
  }
  computerId = str(id.c_str());
}

void ReadMachineIdRecord(uint32_t record[4]) {
  record[0] = 0;
  record[1] = 0;
  record[2] = static_cast<uint32_t>(TWallClock::GetTime());
  record[3] = static_cast<uint32_t>(std::rand());
}

void MakeGuid(str& guid) {
  uint32_t record[4];
  ReadMachineIdRecord(record);
  // Each word is padded to eight digits, so the result always has 32: a word of 0x1234 prints as
  // 00001234.
  guid = str::Format(kGuidFormat, record[0], record[1], record[2], record[3]);
}

}  // namespace FW51
