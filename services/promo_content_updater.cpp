/*
 * Brings downloaded promotional content live through a state machine that the owner polls. Start
 * requests the manifest; Update compares it with the saved one, fetches the differing archives one
 * at a time, then checks, unpacks and prunes them in the staging folder; ApplyStagedContent swaps
 * that folder with the live one. The new manifest stays in memory and is saved only after the
 * swap, so an interrupted update is found again at the next comparison. Downloaded archives
 * outlive an abandoned update and are reused when their checksum still matches. After an apply one
 * more Update is needed to delete the previous content.
 */
#include "services/promo_content_updater.h"

#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "core/atomic_file.h"
#include "core/file.h"
#include "core/format.h"
#include "core/system.h"
#include "services/json_reader.h"
#include "services/md5_context.h"

namespace {

namespace fs = std::filesystem;
using FW51::str;

constexpr const char kAbandoned[] = "Promo content: update abandoned: %s";
constexpr const char kRootNotObject[] = "the manifest is not a JSON object";
constexpr const char kFilesNotArray[] = "the manifest's \"files\" is not an array";
constexpr const char kNamePassedOver[] =
    "Promo content: a manifest entry names an archive outside the download folder; it is passed "
    "over";
constexpr const char kTooManyArchives[] = "the manifest lists too many archives";
constexpr const char kDownloadFailed[] = "an archive could not be downloaded";
constexpr const char kChecksumMismatch[] = "an archive does not match its checksum";
constexpr const char kUnpackFailed[] = "an archive could not be unpacked";
constexpr const char kTooLarge[] = "the content unpacks too large";
constexpr const char kNoStaging[] = "the staging folder could not be made";
constexpr const char kApplyFailed[] = "Promo content: the staged content could not be applied: %s";
constexpr const char kManifestNotWritten[] = "Promo content: the manifest could not be written";

constexpr const char kFilesMember[] = "files";
constexpr const char kFileMember[] = "file";
constexpr const char kChecksumMember[] = "checksum";
constexpr const char kUrlMember[] = "url";

constexpr const char* kPromoFolders[] = {"promo", "enteremail"};
// Lower case only, since IsPromoDataFile lowers a file's extension before comparing.
constexpr std::string_view kDataExtensions[] = {"json", "png", "jpg", "webp", "mvec", "ogg"};

std::string ToStd(const str& text) {
  return std::string(text.c_str(), static_cast<size_t>(text.ByteLength()));
}

str ToStr(const std::string& text) { return str(text.c_str(), static_cast<int>(text.size())); }

str Member(const Json::Value& entry, const char* name) {
  // Looking up a name in a JSON value that is neither an object nor null is an error in the
  // library, so the type is tested first. A missing or non-text member also gives the empty
  // string.
  if (!entry.isObject()) return str();
  const Json::Value& value = entry[name];
  return value.isString() ? ToStr(value.asString()) : str();
}

// A manifest's checksum as the digest's text: hexadecimal digits in lower case.
str ChecksumOf(const Json::Value& entry) {
  std::string text = ToStd(Member(entry, kChecksumMember));
  // tolower is defined only for unsigned char values and EOF, hence the cast. "A1B2" becomes
  // "a1b2", so checksums can be compared as plain text.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ToStr(text);
}

// The text up to and including the last "/" (none at the very start counts).
str FolderPart(const str& name) {
  const std::string text = ToStd(name);
  const size_t slash = text.rfind('/');
  // "promo/summer/a.zip" gives "promo/summer/"; "a.zip" gives the empty string.
  return slash == std::string::npos || slash == 0 ? str() : ToStr(text.substr(0, slash + 1));
}

// The whole file when it opens and holds at most max bytes; false otherwise.
bool ReadWhole(const str& path, int64_t max, std::string& out) {
  out.clear();
  FW51::TFile file;
  if (!file.Open(path)) return false;
  const int length = file.GetLength();
  // Tested before the resize, so an oversized file costs no memory.
  if (length < 0 || length > max) return false;
  out.resize(static_cast<size_t>(length));
  // A short read also returns false but leaves text in the output, so a caller must not use it
  // after a failure.
  return length == 0 || file.Read(out.data(), static_cast<unsigned>(length)) == length;
}

void RemoveFolder(const str& path) {
  if (FW51::FolderExists(path)) FW51::DeleteFolder(path);
}

// Removes from the tree every file that may not enter the file map (links included); the
// bytes of the files kept.
uint64_t PruneToData(const std::string& folder) {
  // Collected first and removed after the walk, because changing a folder under its iterator
  // leaves unspecified what the iterator still visits.
  std::vector<fs::path> doomed;
  uint64_t kept = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Reads the entry itself and not what a link points to, so a link is neither a folder nor a
    // regular file here and ends up removed.
    const fs::file_status status = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_directory(status)) continue;
    const std::string relative = fs::relative(it->path(), folder, ec).generic_string();
    if (!ec && fs::is_regular_file(status) && TPromoContentUpdater::IsPromoDataFile(relative)) {
      kept += static_cast<uint64_t>(fs::file_size(it->path(), ec));
      continue;
    }
    doomed.push_back(it->path());
  }
  for (const fs::path& path : doomed) fs::remove(path, ec);
  return kept;
}

}  // namespace

TPromoContentUpdater::TPromoContentUpdater(const str& manifestUrl, const str& baseFolder)
    : manifestUrl(manifestUrl), baseFolder(baseFolder) {
  const std::string base = ToStd(baseFolder);
  // The trailing "/" is required because file and folder names are appended to the base directly.
  usable = FW51::IsWritablePath(baseFolder) && !base.empty() && base.back() == '/';
  // The saved manifest is written after a swap, so its presence means that an earlier apply left
  // live content.
  if (usable && !manifestUrl.IsEmpty() && FW51::FileExists(baseFolder + kManifestName)) {
    RegisterAssets();
  }
}

bool TPromoContentUpdater::IsArchiveName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  for (const char c : name) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from turning negative where char is
    // signed and being refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\' || c == ':') return false;
  }
  size_t start = 0;
  // The comparison includes the end, so a trailing "/" is seen as one more, empty part: for "a/"
  // the second round starts at 2, finds nothing and refuses the name. For "a" the next start is 2,
  // past the size of 1, and the loop ends.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

bool TPromoContentUpdater::IsPromoDataFile(std::string_view relativePath) {
  const size_t slash = relativePath.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view top = relativePath.substr(0, slash);
  bool promoFolder = false;
  for (const char* folder : kPromoFolders) promoFolder = promoFolder || top == folder;
  // Reuses the archive name rules, so a path with ".." or an empty part is refused here too.
  if (!promoFolder || !IsArchiveName(relativePath)) return false;
  const size_t dot = relativePath.rfind('.');
  // A dot in a folder name is no extension: in "promo/a.b/c" the last dot is at 7, before the last
  // "/" at 9.
  if (dot == std::string_view::npos || dot < relativePath.rfind('/')) return false;
  std::string extension(relativePath.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view allowed : kDataExtensions) {
    if (extension == allowed) return true;
  }
  return false;
}

std::string TPromoContentUpdater::NativeFolder(const char* folder) const {
  // Trailing separators are dropped because callers append "/" and a name themselves; a lone "/"
  // is kept. Callers test for an empty result before using the path.
  std::string native = ToStd(FW51::GetNativePath(baseFolder + folder, 0));
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

bool TPromoContentUpdater::Start() {
  // Calling this again gives up whatever was under way: staged content can no longer be applied,
  // and the next Stage deletes it.
  state = kIdle;
  if (manifestUrl.IsEmpty() || !usable) return false;
  http.Request(manifestUrl, false, str());
  http.SetMaxReplyLength(kMaxManifestBytes);
  http.Send();
  state = kManifestRequested;
  return true;
}

bool TPromoContentUpdater::Update() {
  switch (state) {
    case kManifestRequested:
      switch (http.GetStatus()) {
        case 0:
          return true;
        case 1:
          state = kManifestReceived;
          return CompareManifest();
        default:
          state = kIdle;
          return false;
      }
    case kDownloading:
      switch (http.GetStatus()) {
        case 0:
          return true;
        case 1:
          // The entry stayed at the front during its transfer and leaves the queue only on
          // success. Nothing is added meanwhile, so the front is still the one just fetched.
          downloadQueue.erase(downloadQueue.begin());
          state = kNextDownload;
          return NextDownload();
        default:
          return Abandon(kDownloadFailed);
      }
    case kStaged:
      // Only ApplyStagedContent or a new Start leaves this state; polling merely reports that
      // content waits.
      return true;
    case kApplied:
      // The previous content is deleted here and not in the apply, which keeps that call short.
      // The false returned tells the owner that the update is over.
      RemoveFolder(baseFolder + kObsoleteFolder);
      state = kIdle;
      return false;
    default:
      return false;
  }
}

bool TPromoContentUpdater::CompareManifest() {
  std::string local;
  // A missing, unreadable or oversized saved manifest counts as empty, so a reply with any text
  // differs from it.
  if (!ReadWhole(baseFolder + kManifestName, kMaxManifestBytes, local)) local.clear();
  const auto* reply = reinterpret_cast<const char*>(http.GetReplyData());
  manifestText.assign(reply ? reply : "", reply ? static_cast<size_t>(http.GetReplyLength()) : 0);
  // Compared byte for byte, so a change of mere spacing also starts an update. Two empty texts are
  // equal and end it.
  if (manifestText == local) {
    state = kIdle;
    return false;
  }

  manifest = Json::Value();
  const bool parsed = ParseJsonText(manifestText, manifest);
  if (!parsed) {
    state = kIdle;
    return false;
  }
  if (!manifest.isObject()) return Abandon(kRootNotObject);
  // An absent "files" reads as null and counts as an empty list. Such a manifest still goes on to
  // staging, and applying it leaves no downloaded content.
  const Json::Value& files = manifest[kFilesMember];
  if (!files.isNull() && !files.isArray()) return Abandon(kFilesNotArray);
  // 32 archives are accepted, 33 end the update.
  if (files.size() > kMaxArchives) return Abandon(kTooManyArchives);

  downloadQueue.clear();
  for (const Json::Value& entry : files) {
    const str file = Member(entry, kFileMember);
    // Such an entry is never fetched nor unpacked; the rest of the manifest still installs.
    if (!IsArchiveName(ToStd(file))) {
      FW51::TSystem::DebugOut(kNamePassedOver);
      continue;
    }
    // The cached copy is judged by its content, so an archive left by an earlier update, even an
    // abandoned one, need not be fetched again.
    const str digest = MD5OfFile(baseFolder + kDownloadFolder + file);
    if (digest != ChecksumOf(entry)) {
      downloadQueue[Member(entry, kUrlMember)] = file;
    }
  }
  state = kNextDownload;
  return NextDownload();
}

bool TPromoContentUpdater::NextDownload() {
  // Reached after the last download, and at once when every archive was already cached.
  if (downloadQueue.empty()) {
    state = kStaging;
    return Stage();
  }
  // References into the queue's front entry, valid because it is erased only after the transfer
  // has finished.
  const auto& [url, file] = *downloadQueue.begin();
  http.Request(url, false, baseFolder + kDownloadFolder + file);
  http.SetMaxReplyLength(kMaxArchiveBytes);
  http.Send();
  state = kDownloading;
  return true;
}

bool TPromoContentUpdater::Stage() {
  const str staging = baseFolder + kStagingFolder;
  RemoveFolder(staging);
  // The apply renames a folder to this name, which fails on a folder that is not empty, so
  // leftovers must go first.
  RemoveFolder(baseFolder + kObsoleteFolder);
  const std::string stagingNative = NativeFolder(kStagingFolder);
  std::error_code ec;
  // create_directories also returns false when the folder already exists, so the error code
  // decides instead of the result.
  if (stagingNative.empty() || (fs::create_directories(stagingNative, ec), ec)) {
    return Abandon(kNoStaging);
  }
  // Walks the manifest and not the queue, which is empty by now: archives that were already cached
  // must be unpacked too.
  for (const Json::Value& entry : manifest[kFilesMember]) {
    const str file = Member(entry, kFileMember);
    if (!IsArchiveName(ToStd(file))) continue;
    const str archive = baseFolder + kDownloadFolder + file;
    // Only an archive that is exactly the one the manifest names is unpacked.
    if (MD5OfFile(archive) != ChecksumOf(entry)) return Abandon(kChecksumMismatch);
    // An archive unpacks into the folder of its own name: "promo/summer.zip" holding "a.png" gives
    // "promo/a.png", which is kept, while "summer.zip" must bring the "promo/" folder itself.
    if (!FW51::UnzipFile(archive, staging + FolderPart(file))) return Abandon(kUnpackFailed);
    // The whole staging tree is pruned and summed after each archive, so the limit covers all of
    // them together: two of 130 MiB each pass the first round and fail the second at 260 of 256
    // MiB.
    if (PruneToData(stagingNative) > kMaxStagedBytes) return Abandon(kTooLarge);
  }
  state = kStaged;
  return true;
}

// Returns false so that a step can end with it directly. The archives and the saved manifest are
// left alone, so a later Start tries again and reuses what matches.
bool TPromoContentUpdater::Abandon(const char* reason) {
  FW51::TSystem::DebugOut(FW51::Format(kAbandoned, reason));
  RemoveFolder(baseFolder + kStagingFolder);
  downloadQueue.clear();
  state = kIdle;
  return false;
}

bool TPromoContentUpdater::ApplyStagedContent() {
  if (state != kStaged) return false;
  const std::string staging = NativeFolder(kStagingFolder);
  const std::string assets = NativeFolder(kAssetsFolder);
  const std::string obsolete = NativeFolder(kObsoleteFolder);
  // Ends in idle, so the same staged content cannot be applied by a second call; the next Stage
  // clears it away.
  const auto fail = [this](const char* what) {
    FW51::TSystem::DebugOut(FW51::Format(kApplyFailed, what));
    state = kIdle;
    return false;
  };
  if (staging.empty() || assets.empty() || obsolete.empty()) return fail("no folder");

  // One rename swaps the two folders, so a reader finds the old content or the new one.
  if (renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, assets.c_str(), RENAME_EXCHANGE) == 0) {
    // After the exchange the staging name holds the old content. The result is not checked: the
    // new content is already live, and the next Stage removes both names.
    std::rename(staging.c_str(), obsolete.c_str());
  } else if (errno == ENOENT) {
    // The exchange needs both folders to exist. On a first apply there is no live one, and a plain
    // rename is enough.
    if (std::rename(staging.c_str(), assets.c_str()) != 0) return fail(std::strerror(errno));
  } else if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
    // A file system without the exchange: two renames.
    if (std::rename(assets.c_str(), obsolete.c_str()) != 0) return fail(std::strerror(errno));
    if (std::rename(staging.c_str(), assets.c_str()) != 0) {
      // Copied before the rename below, which may overwrite errno. That rename puts the old
      // content back, so a failure here does not leave the live folder missing.
      const std::string error = std::strerror(errno);
      std::rename(obsolete.c_str(), assets.c_str());
      return fail(error.c_str());
    }
  } else {
    return fail(std::strerror(errno));
  }
  // Written only once the content is live; the other order could record content that never
  // arrived. If writing fails, the content stays live and the next Start finds a difference and
  // repeats the update from the cached archives.
  if (!FW51::WriteFileAtomically(baseFolder + kManifestName, manifestText)) {
    FW51::TSystem::DebugOut(kManifestNotWritten);
  }
  RegisterAssets();
  state = kApplied;
  return true;
}

void TPromoContentUpdater::RegisterAssets() {
  const std::string assets = NativeFolder(kAssetsFolder);
  if (assets.empty()) return;
  // Keys of an earlier content that the live one lacks point nowhere now.
  FW51::ForgetGoneFiles(ToStr(assets));
  std::error_code ec;
  // Comes after forgetting the old keys, so they are dropped even when the live folder is gone.
  if (!fs::is_directory(assets, ec)) return;
  // Pruned again because the constructor also comes here, with whatever a previous run left in the
  // folder.
  PruneToData(assets);
  const std::string packaged = ToStd(FW51::GetFolderRoots().assets);
  for (const char* folder : kPromoFolders) {
    const str prefix = str::Concat(folder, "/");
    // The packaged files first, so a file the new content lacks is the packaged one again.
    const std::string packagedFolder = packaged + "/" + folder;
    if (!packaged.empty() && fs::is_directory(packagedFolder, ec)) {
      FW51::ScanAssetFolder(ToStr(packagedFolder), prefix);
    }
    const std::string downloaded = assets + "/" + folder;
    // Scanned last, so a downloaded "promo/a.png" takes the key from the packaged file of that
    // name.
    if (fs::is_directory(downloaded, ec)) FW51::ScanAssetFolder(ToStr(downloaded), prefix);
  }
}
