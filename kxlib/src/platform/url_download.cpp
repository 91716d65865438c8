/*
 * Streams a transfer's reply into a locked part file and moves that file onto the destination at
 * the end. TUrlDownload is the delegate of its own connection: OnData writes each chunk, and
 * OnFinish or OnFail settles the file before the owner's delegate is told. The methods share
 * mStream, which is non-null just while a part is open. SetDestination belongs after Create and
 * before the Pump that brings the first body bytes.
 */
#include "platform/url_download.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/format.h"
#include "core/system.h"

namespace FW51 {
namespace {

namespace fs = std::filesystem;

constexpr const char kCannotOpen[] = "Unable to open file %s for writing.";

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// The first "<stem>-<n><extension>" beside path that does not exist, n from 0.
std::string FreeNumberedName(const std::string& path) {
  // Only the last extension is split off: "d/a.tar.gz" gives "d/a.tar-0.gz", then "d/a.tar-1.gz".
  const fs::path p(path);
  const std::string stem = (p.parent_path() / p.stem()).string();
  const std::string extension = p.extension().string();
  for (int n = 0;; ++n) {
    std::string candidate = stem + "-" + std::to_string(n) + extension;
    if (!Exists(candidate)) return candidate;
  }
}

}  // namespace

TUrlDownload::TUrlDownload(const TUrlRequest& request, TUrlDownloadDelegate* delegate)
    : mRequest(request), mDelegate(delegate) {}

std::unique_ptr<TUrlDownload> TUrlDownload::Create(const TUrlRequest& request,
                                                   TUrlDownloadDelegate* delegate) {
  std::unique_ptr<TUrlDownload> download(new TUrlDownload(request, delegate));
  download->mConnection = TUrlConnection::Create(download->mRequest, download.get());
  if (!download->mConnection) return nullptr;
  return download;
}

TUrlDownload::~TUrlDownload() { Cancel(); }

bool TUrlDownload::SetDestination(const std::string& path, bool allowOverwrite) {
  DiscardPart();
  mPath = (allowOverwrite || !Exists(path)) ? path : FreeNumberedName(path);
  const fs::path folder = fs::path(mPath).parent_path();
  std::error_code ec;
  // The parent of "x" is empty and that of "/x" is "/", so neither is created. A failure to create
  // folders is not checked here; OpenPart then fails and reports it.
  if (folder.native().size() >= 2 && !fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
  }
  if (OpenPart()) return true;
  TSystem::DebugOut(Format(kCannotOpen, mPath.c_str()));
  Cancel();
  return false;
}

bool TUrlDownload::OpenPart() {
  for (int n = 0; n < kMaxParts; ++n) {
    const std::string part =
        n == 0 ? mPath + kPartSuffix : mPath + "." + std::to_string(n) + kPartSuffix;
    // O_TRUNC is left out because the file may belong to a running transfer; it is emptied only
    // after the lock attempt.
    const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    int locked = 0;
    // LOCK_NB answers at once instead of stalling the frame. A flock lock belongs to the open
    // file, not the process, so two downloads in one program exclude each other too.
    while ((locked = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    // Held by another transfer to the same destination: that part is not ours. Where locks
    // are not supported the download still works.
    if (locked != 0 && errno == EWOULDBLOCK) {
      close(fd);
      continue;
    }
    if (ftruncate(fd, 0) != 0) {
      close(fd);
      return false;
    }
    // On success the stream owns fd: fclose closes it and thereby drops the lock.
    mStream = fdopen(fd, "wb");
    if (!mStream) {
      close(fd);
      return false;
    }
    mPart = part;
    return true;
  }
  return false;
}

void TUrlDownload::Cancel() {
  // The connection stops first, so no chunk can arrive for a closed stream.
  if (mConnection) mConnection->Cancel();
  DiscardPart();
}

void TUrlDownload::DiscardPart() {
  if (!mStream) return;
  std::fclose(mStream);
  mStream = nullptr;
  std::remove(mPart.c_str());
}

int TUrlDownload::RemoveLeftoverParts(const std::string& nativeFolder) {
  constexpr std::string_view kSuffix = kPartSuffix;
  std::error_code error;
  if (!fs::is_directory(nativeFolder, error)) return 0;
  // Paths are collected first, so that deleting does not change the folders while they are walked.
  std::vector<fs::path> parts;
  for (auto it = fs::recursive_directory_iterator(nativeFolder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    // The strict size test passes over a file named just ".part". is_regular_file follows links,
    // hence the separate symlink test.
    if (name.size() > kSuffix.size() && name.ends_with(kSuffix) && it->is_regular_file(error) &&
        !it->is_symlink(error)) {
      parts.push_back(it->path());
    }
  }
  int removed = 0;
  for (const fs::path& part : parts) {
    const int fd = open(part.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // Locked by a running download: not ours to take.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && unlink(part.c_str()) == 0) ++removed;
    close(fd);
  }
  return removed;
}

void TUrlDownload::OnResponse(TUrlConnection&, const TUrlResponse& response) {
  if (mDelegate) mDelegate->OnDownloadResponse(*this, response);
}

bool TUrlDownload::OnData(TUrlConnection&, const char* bytes, size_t count) {
  // False aborts the transfer, which then ends in OnFail; a short write, as on a full disk, takes
  // this way.
  if (!mStream || std::fwrite(bytes, 1, count, mStream) != count) return false;
  mWritten += count;
  if (mDelegate) mDelegate->OnDownloadData(*this, count);
  return true;
}

void TUrlDownload::OnFail(TUrlConnection&, const std::string& error) {
  DiscardPart();
  if (mDelegate) mDelegate->OnDownloadFail(*this, error);
}

void TUrlDownload::OnFinish(TUrlConnection&) {
  // Only a reply without body bytes gets here, since OnData refuses chunks while no stream is
  // open.
  if (!mStream) {
    if (mDelegate) mDelegate->OnDownloadFail(*this, "no destination");
    return;
  }
  // Buffered bytes may reach the disk only now, so a failed close counts as a failed download.
  // Clearing mStream keeps a later Cancel from discarding again.
  const bool closed = std::fclose(mStream) == 0;
  mStream = nullptr;
  const std::string part = mPart;
  // An empty reply leaves whatever the destination held.
  const bool stored = closed && (mWritten == 0 ? std::remove(part.c_str()) == 0
                                               : std::rename(part.c_str(), mPath.c_str()) == 0);
  if (!stored) {
    std::remove(part.c_str());
    if (mDelegate) mDelegate->OnDownloadFail(*this, "the reply could not be stored");
    return;
  }
  if (mDelegate) mDelegate->OnDownloadFinish(*this);
}

}  // namespace FW51
