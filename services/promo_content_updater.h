#pragma once
// Promotional content from the content server: a manifest lists zip archives with their MD5
// checksums and URLs; archives whose cached copy is missing or differs are downloaded, all of
// them are checked and unpacked into a staging folder, and at a quiet moment the staging
// folder becomes the live promotional assets, whose data files then stand in for the packaged
// ones in the file map. Nothing downloaded is ever run: only data files under "promo/" and
// "enteremail/" are kept. Main thread only; polled once per frame.
//
// Below the base folder: "manifest.json" (the manifest of the live content), "download/" (the
// archives), "staging/" (unpacked, waiting), "assets/" (live) and "obsolete/" (the previous
// content during an apply).
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/str.h"
#include "platform/simple_http.h"

class TPromoContentUpdater {
 public:
  // States.
  static constexpr int kIdle = 0;
  static constexpr int kManifestRequested = 1;
  static constexpr int kManifestReceived = 2;  // within one Update
  static constexpr int kNextDownload = 3;      // within one Update
  static constexpr int kDownloading = 4;
  static constexpr int kStaging = 5;  // within one Update
  static constexpr int kStaged = 6;
  static constexpr int kApplied = 9;

  // Limits against a hostile server.
  static constexpr int64_t kMaxManifestBytes = 1 << 20;
  static constexpr int64_t kMaxArchiveBytes = 64 << 20;
  static constexpr unsigned kMaxArchives = 32;
  static constexpr uint64_t kMaxStagedBytes = 256u << 20;

  static constexpr const char kManifestName[] = "manifest.json";
  static constexpr const char kDownloadFolder[] = "download/";
  static constexpr const char kStagingFolder[] = "staging/";
  static constexpr const char kAssetsFolder[] = "assets/";
  static constexpr const char kObsoleteFolder[] = "obsolete/";

  // Idle. The base folder is a virtual folder under "cache:" or "user:" ending in "/"; any other
  // makes an updater that never starts. With a manifest URL and a manifest of an earlier apply,
  // the live content is registered at once.
  TPromoContentUpdater(const FW51::str& manifestUrl, const FW51::str& baseFolder);
  TPromoContentUpdater(const TPromoContentUpdater&) = delete;
  TPromoContentUpdater& operator=(const TPromoContentUpdater&) = delete;

  // Requests the manifest; false (idle) without a manifest URL. A manifest that is not an
  // object or lists too many archives ends the update; an entry naming an archive outside the
  // download folder is passed over. Checksums are hexadecimal digits in either case.
  bool Start();
  // One step; true while an update is under way or staged content waits.
  bool Update();
  // Makes the staged content live (state 6 only): swaps it in, writes the manifest and
  // registers the files. False in any other state or when the swap fails.
  bool ApplyStagedContent();
  int GetState() const { return state; }
  const FW51::str& GetManifestUrl() const { return manifestUrl; }

  // An archive name the updater accepts: relative, "/"-separated, without empty, "." or ".."
  // parts, backslashes, colons or control characters.
  static bool IsArchiveName(std::string_view name);
  // A file that may enter the file map: below "promo/" or "enteremail/" with a data extension
  // (json, png, jpg, webp, mvec, ogg; any case).
  static bool IsPromoDataFile(std::string_view relativePath);

 private:
  bool CompareManifest();
  bool NextDownload();
  bool Stage();
  // Ends the update in idle with a trace line; staging/ is removed.
  bool Abandon(const char* reason);
  // Registers the data files of assets/ over the packaged promotional files.
  void RegisterAssets();
  // The native path of a folder below the base, without a trailing separator.
  std::string NativeFolder(const char* folder) const;

  int state = kIdle;
  FW51::TSimpleHttp http;
  FW51::str manifestUrl;
  FW51::str baseFolder;
  bool usable = false;
  // URL -> archive name, taken in URL order.
  std::map<FW51::str, FW51::str> downloadQueue;
  Json::Value manifest;
  std::string manifestText;
};
