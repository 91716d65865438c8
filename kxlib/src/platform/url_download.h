#pragma once
// A transfer that writes its reply into a file. The reply goes to "<destination>.part", which is
// renamed to the destination only when the transfer completes; a failed or cancelled transfer
// deletes it, so the destination never holds a partial reply. While the transfer runs the
// ".part" file is locked (flock), which tells it from one a killed program left behind; a
// second transfer to the same destination writes "<destination>.<n>.part" instead.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/url_connection.h"

namespace FW51 {

class TUrlDownload;

// Hears of a download; every operation is optional.
class TUrlDownloadDelegate {
 public:
  virtual ~TUrlDownloadDelegate() = default;
  virtual void OnDownloadResponse(TUrlDownload& /*download*/, const TUrlResponse& /*response*/) {}
  // A chunk of length bytes was written.
  virtual void OnDownloadData(TUrlDownload& /*download*/, size_t /*length*/) {}
  virtual void OnDownloadFail(TUrlDownload& /*download*/, const std::string& /*error*/) {}
  virtual void OnDownloadFinish(TUrlDownload& /*download*/) {}
};

class TUrlDownload : private TUrlConnectionDelegate {
 public:
  // Starts the transfer; the delegate (may be null) must outlive the download. Null when the
  // transfer cannot be created. Chunks arriving before SetDestination fail the transfer.
  static std::unique_ptr<TUrlDownload> Create(const TUrlRequest& request,
                                              TUrlDownloadDelegate* delegate);
  // Cancels a running transfer.
  ~TUrlDownload() override;
  TUrlDownload(const TUrlDownload&) = delete;
  TUrlDownload& operator=(const TUrlDownload&) = delete;

  // Chooses the file (a native path) and opens its ".part" file, creating missing folders.
  // Without allowOverwrite an existing file is kept and the reply goes to the first free
  // numbered name ("a.xml" -> "a-0.xml", "a-1.xml", ...). False, with a trace line, when the
  // file cannot be opened: the transfer has then failed and is cancelled.
  bool SetDestination(const std::string& path, bool allowOverwrite);
  // Stops the transfer and deletes the partial file; no message follows.
  void Cancel();

  // Deletes the ".part" files that downloads of an ended program left in the folder and every
  // folder below it; a download still running in another program keeps its file locked and is
  // left alone. The number of files deleted.
  static int RemoveLeftoverParts(const std::string& nativeFolder);

  const TUrlRequest& GetRequest() const { return mRequest; }
  // The file the reply goes to once complete; empty before SetDestination.
  const std::string& GetDestination() const { return mPath; }

 private:
  TUrlDownload(const TUrlRequest& request, TUrlDownloadDelegate* delegate);

  void OnResponse(TUrlConnection& connection, const TUrlResponse& response) override;
  bool OnData(TUrlConnection& connection, const char* bytes, size_t count) override;
  void OnFail(TUrlConnection& connection, const std::string& error) override;
  void OnFinish(TUrlConnection& connection) override;

  // Opens and locks a ".part" file beside the destination that no running transfer holds.
  bool OpenPart();
  // Closes and deletes the partial file.
  void DiscardPart();

  static constexpr const char kPartSuffix[] = ".part";
  // Transfers to one destination at one time.
  static constexpr int kMaxParts = 64;

  TUrlRequest mRequest;
  TUrlDownloadDelegate* mDelegate;
  std::unique_ptr<TUrlConnection> mConnection;
  std::FILE* mStream = nullptr;
  std::string mPath;
  std::string mPart;
  size_t mWritten = 0;
};

}  // namespace FW51
