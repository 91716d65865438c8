/*
 * Keeps stopwatches and play time, and appends comma-separated lines to a log file inside the
 * user's data folder. Nothing reaches the disk until SetFolder accepts a folder: UpdatePaths then
 * fills the two file paths, and loading, saving and line writing return early while theirs is
 * empty. Times are unsigned 32-bit milliseconds from Now(), so differences hold when the clock
 * wraps. The destructor sends the computer specs through the same WriteLine as other events.
 */
#include "platform/game_state_log.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "core/atomic_file.h"
#include "core/file.h"
#include "core/format.h"
#include "core/platform.h"
#include "core/system.h"
#include "core/xml_document.h"
#include "script/clock.h"

namespace FW51 {
namespace {

namespace fs = std::filesystem;

constexpr const char kUserRoot[] = "user:";
constexpr const char kLineEnd[] = "\r\n";
constexpr const char kDateStampFormat[] = "%02d.%02d.%04d,%02d:%02d:%02d,%d";
constexpr const char kElapsedFormat[] = "%12d";
constexpr const char kRestartPrefix[] = "restart";
constexpr const char kStopValue[] = "0";
// Characters of "elapsed-time" and the one separator after it.
constexpr int kElapsedNameStart = 13;

constexpr const char kCollectSpecsSetting[] = "collectspecs";
constexpr const char kGetSpecsSetting[] = "getspecs";
constexpr const char kSpecsSetting[] = "specs";
constexpr const char kSpecFieldsLine[] = "ComputerSpecFields";
constexpr const char kSpecsLine[] = "ComputerSpecs";

constexpr const char kFolderRefused[] =
    "TGameStateLog: the folder %s is not inside the user's data folder; no play-test log";
constexpr const char kFileRefused[] =
    "TGameStateLog: the log file name %s is not a plain file name; keeping %s";

uint32_t Now() { return TClock::GetPlatformTime(); }

std::string ToStd(const str& text) {
  return std::string(text.c_str(), static_cast<size_t>(text.ByteLength()));
}

str ToStr(const std::string& text) { return str(text.c_str(), static_cast<int>(text.size())); }

bool StartsWith(const str& text, const char* prefix) {
  return std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// A value column: quotes doubled, then bare when it starts with a digit and holds no comma.
std::string CsvValue(const str& value) {
  std::string text = ToStd(value);
  std::string doubled;
  for (char c : text) {
    doubled.push_back(c);
    if (c == '"') doubled.push_back('"');
  }
  // The first character decides: "3x" stays bare, while "-1" and an empty value are quoted. A
  // comma forces quotes because it would split the column.
  const bool bare =
      !text.empty() && text[0] >= '0' && text[0] <= '9' && text.find(',') == std::string::npos;
  return bare ? doubled : "\"" + doubled + "\"";
}

// The folder's place below the user's data folder ("" for the folder itself); false when it
// lies elsewhere or names a ".." part.
bool PlaceInUserFolder(const str& folder, std::string& place) {
  const std::string root = ToStd(GetFolderRoots().user);
  const fs::path given(ToStd(folder));
  if (root.empty() || !given.is_absolute()) return false;
  // Checked before normalizing, which would fold "a/../b" into "b" and hide the "..".
  for (const fs::path& part : given) {
    if (part == "..") return false;
  }
  // Works on the text of the paths alone, so the folder need not exist yet.
  const fs::path relative =
      given.lexically_normal().lexically_relative(fs::path(root).lexically_normal());
  if (relative.empty()) return false;
  if (relative == ".") {
    place.clear();
    return true;
  }
  // With a root of /u/data, the folder /u/other comes out as "../other".
  if (*relative.begin() == "..") return false;
  // A folder given as "a/b/" keeps its last slash here; it is dropped because SetFolder adds its
  // own.
  place = relative.generic_string();
  while (!place.empty() && place.back() == '/') place.pop_back();
  return true;
}

}  // namespace

int TGameStateLog::TStopwatch::Read(uint32_t now) const {
  // The unsigned difference is right across a wrap: started at 0xFFFFFFF0 and read at 0x10, the
  // span is 32 ms.
  return running ? accumulatedMs + static_cast<int>(now - sinceMs) : accumulatedMs;
}

TGameStateLog::TGameStateLog() : startMs(Now()) {}

TGameStateLog::~TGameStateLog() { WriteSpecs(); }

void TGameStateLog::OnValue(const str& name, const str& value) {
  const uint32_t now = Now();
  if (StartsWith(name, kElapsedPrefix)) {
    // Whatever single character follows the prefix is skipped, so "elapsed-time:level" and
    // "elapsed-time level" both mean "level".
    TStopwatch& named = timers[name.Mid(kElapsedNameStart)];
    named.accumulatedMs = value.ToInt();
    // The watch is left stopped at the set time; a later start resumes from there.
    named.running = false;
    return;
  }
  TStopwatch& watch = timers[name];
  if (value.Equals(kStopValue)) {
    if (!watch.running) return;
    // The running span is added before the flag is cleared, since Read counts it only while the
    // watch runs.
    watch.accumulatedMs = watch.Read(now);
    watch.running = false;
  } else if (StartsWith(value, kRestartPrefix)) {
    watch = {0, true, now};
  } else if (!watch.running) {
    // A watch that already runs keeps its start time, so "1" for 500 ms and then "2" for 100 ms
    // reads 600.
    watch.running = true;
    watch.sinceMs = now;
  }
}

str TGameStateLog::QueryElapsed(const str& name, const str& value) {
  if (!StartsWith(name, kElapsedPrefix)) return value;
  // Asking for an unknown name adds a stopped watch at 0 to the map; GetStopwatchMs leaves the map
  // alone.
  return str::Format(kElapsedFormat, timers[name.Mid(kElapsedNameStart)].Read(Now()));
}

int TGameStateLog::GetStopwatchMs(const str& name) const {
  const auto it = timers.find(name);
  return it == timers.end() ? 0 : it->second.Read(Now());
}

uint32_t TGameStateLog::GetPlayTimeMs() const { return Now() + baseMs - startMs; }

// Belongs before the first save of a run: a total saved by this run already holds its time, which
// would then count twice.
void TGameStateLog::LoadPlayTime() {
  if (timeDatPath.IsEmpty()) return;
  TFile file;
  int32_t stored = 0;
  // A missing file or one shorter than four bytes leaves baseMs as it was.
  if (file.Open(timeDatPath, kFileModeRead) && file.Read(&stored, sizeof stored) == sizeof stored) {
    baseMs = static_cast<uint32_t>(stored);
  }
}

void TGameStateLog::SavePlayTime() {
  if (timeDatPath.IsEmpty()) return;
  // baseMs itself stays unchanged, so saving several times in a run does not add up.
  const int32_t playTime = static_cast<int32_t>(GetPlayTimeMs());
  WriteFileAtomically(timeDatPath,
                      std::string_view(reinterpret_cast<const char*>(&playTime), sizeof playTime));
}

bool TGameStateLog::SetFolder(const str& newFolder) {
  std::string place;
  // Refused before any member changes, so a folder accepted earlier stays in use.
  if (!PlaceInUserFolder(newFolder, place)) {
    TSystem::DebugOut(Format(kFolderRefused, newFolder));
    return false;
  }
  folder = newFolder;
  // A place of "a/b" gives "user:a/b/", and the data folder itself gives "user:" with no slash.
  virtualFolder = str(kUserRoot) + ToStr(place.empty() ? place : place + "/");
  hasFolder = true;
  UpdatePaths();
  TPlatform::SetSetting(kCollectSpecsSetting, folder);
  return true;
}

bool TGameStateLog::SetOutputFile(const str& name) {
  // "/y.txt" becomes "y.txt"; a lone "/" becomes empty and is refused below.
  const str plain = name.GetChar(0) == '/' ? name.Mid(1) : name;
  const std::string text = ToStd(plain);
  if (text.empty() || text.find_first_of("/\\") != std::string::npos ||
      text.find("..") != std::string::npos) {
    TSystem::DebugOut(Format(kFileRefused, name, fileName));
    return false;
  }
  // A name set before the folder is kept and takes effect when SetFolder calls UpdatePaths.
  fileName = plain;
  UpdatePaths();
  return true;
}

void TGameStateLog::UpdatePaths() {
  if (!hasFolder) return;
  outputPath = virtualFolder + fileName;
  timeDatPath = virtualFolder + kTimeFileName;
}

str TGameStateLog::GetDateStamp() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The tm structure counts months from 0 and years from 1900.
  return str::Format(kDateStampFormat, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                     local.tm_hour, local.tm_min, local.tm_sec,
                     static_cast<int>(GetPlayTimeMs() / 1000));
}

void TGameStateLog::WriteLine(const str& name, const std::vector<str>& lineValues) {
  if (outputPath.IsEmpty()) return;
  std::string line = ToStd(name) + "," + ToStd(GetDateStamp());
  for (const str& value : lineValues) line += "," + CsvValue(value);
  line += kLineEnd;
  TFile file;
  if (file.Open(outputPath, kFileModeAppend)) file.Write(line.data(), line.size());
}

void TGameStateLog::WriteSpecs() {
  TPlatform::SetSetting(kGetSpecsSetting, folder);
  const str specs = TPlatform::GetSetting(kSpecsSetting, str());
  if (specs.IsEmpty()) return;
  TXmlDocument document;
  document.Parse(specs.c_str());
  std::vector<str> names;
  std::vector<str> texts;
  // A text without a root element leaves both lists empty; the two lines are then written with
  // just their name and stamp.
  if (const TiXmlElement* root = document.RootElement()) {
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
      names.emplace_back(e->Value());
      // An element without text, such as <gpu/>, still adds an empty entry, so each text stays in
      // the same column as its name.
      texts.emplace_back(e->GetText() ? e->GetText() : "");
    }
  }
  WriteLine(kSpecFieldsLine, names);
  WriteLine(kSpecsLine, texts);
}

}  // namespace FW51
