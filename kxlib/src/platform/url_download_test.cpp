/*
 * Runs real transfers against local test servers and checks which files they leave in the user and
 * cache folders. Some tests go through TSimpleHttp with destinations such as "user:a.txt"; others
 * drive TUrlDownload directly with native paths and a recording delegate. Nothing moves unless
 * Pump runs, so each test pumps until a status, an event or the running count shows the state it
 * needs, and then compares the whole file listing, which also exposes stray parts.
 */
#include "platform/url_download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_test_fixture.h"
#include "core/system.h"
#include "platform/simple_http.h"
#include "script/clock.h"
#include "testing/hostile_http_server.h"
#include "testing/http_server.h"

namespace FW51 {
namespace {

namespace fs = std::filesystem;

// An unreadable file gives a marker text, so that it cannot be mistaken for an empty one in a
// comparison.
std::string Contents(const std::string& path) {
  std::string text;
  return kxtest::ReadFile(path, text) ? text : "<missing>";
}

// Every file below the folder, as paths relative to it.
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
  }
  // Directory iteration has no fixed order; sorting lets tests compare against a literal list.
  std::sort(files.begin(), files.end());
  return files;
}

// Pumps until the client leaves status 0, which means still running. In these tests 1 is success
// and 2 is failure.
int Finish(TSimpleHttp& client) {
  int status = 0;
  EXPECT_TRUE(kxtest::PumpUntil([&] { return (status = client.GetStatus()) != 0; }));
  return status;
}

// Serves one route per kind of reply: complete, empty, refused, cut short and stalled. The server
// starts in SetUp after its routes are registered, and its address is available to each test
// through the helpers below.
class UrlDownloadTest : public testing::FileSystemTest {
 protected:
  void SetUp() override {
    testing::FileSystemTest::SetUp();
    server.Get("/file", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("new contents", "text/plain");
    });
    server.Get("/empty", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("", "text/plain");
    });
    server.Get("/fail", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("not here", "text/plain");
    });
    // Promises 100 bytes, sends 10 and drops the connection.
    server.Get("/cut", [](const httplib::Request&, httplib::Response& response) {
      // Returning false from the provider ends the reply early, so the client sees 10 of the 100
      // announced bytes.
      response.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
        sink.write("0123456789", 10);
        return false;
      });
    });
    server.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/plain",
                                            [this](size_t offset, httplib::DataSink& sink) {
                                              // The first call has offset 0 and sends "part" at
                                              // once; the next has offset 4 and waits in Hold. A
                                              // chunked reply announces no length, so the client
                                              // cannot tell how much is to come.
                                              if (offset > 0) server.Hold();
                                              sink.write("part", 4);
                                              return true;
                                            });
    });
    server.Start();
  }

  // Runs one request to its end and returns the reply length as text, with the status in the out
  // parameter. The reply goes to a file, so no data may be held in memory, whether the request
  // succeeds or fails.
  std::string Get(const std::string& path, const std::string& destination, int& status) {
    TSimpleHttp client;
    client.Request(server.Url(path).c_str(), false, destination.c_str());
    client.Send();
    status = Finish(client);
    EXPECT_EQ(client.GetReplyData(), nullptr);
    return std::to_string(client.GetReplyLength());
  }

  // A download of the server's path into the file (overwriting it), heard by the delegate.
  std::unique_ptr<TUrlDownload> Download(const char* path, const std::string& file,
                                         TUrlDownloadDelegate* delegate) {
    TUrlRequest request;
    request.url = server.Url(path);
    std::unique_ptr<TUrlDownload> download = TUrlDownload::Create(request, delegate);
    // The destination is set before any Pump, so no chunk can arrive while there is no file to
    // take it.
    EXPECT_TRUE(download && download->SetDestination(file, true)) << path;
    return download;
  }

  kxtest::THttpServer server;
};

TEST_F(UrlDownloadTest, CreatesFoldersAndReplacesTheFile) {
  int status = 0;
  // "new contents" is 12 bytes long. Neither a nor a/b exists beforehand.
  EXPECT_EQ(Get("/file", "user:a/b/c.txt", status), "12");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Contents(User("a/b/c.txt")), "new contents");

  // The old text is longer than the reply, so writing over it without replacing the file would
  // leave a tail.
  ASSERT_TRUE(kxtest::WriteFile(Cache("d.txt"), "an older and longer file"));
  Get("/file", "cache:d.txt", status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Contents(Cache("d.txt")), "new contents");
  EXPECT_EQ(FilesBelow(kxtest::UserDir()), (std::vector<std::string>{"a/b/c.txt"}));
}

TEST_F(UrlDownloadTest, FailuresLeaveNoPartialFile) {
  ASSERT_TRUE(kxtest::WriteFile(User("old.txt"), "old"));
  // The 404 fails on its status, while the cut reply fails after some bytes may have been written.
  // Both must report length 0 and keep the old file.
  for (const char* path : {"/fail", "/cut"}) {
    int status = 0;
    EXPECT_EQ(Get(path, "user:old.txt", status), "0") << path;
    EXPECT_EQ(status, 2) << path;
    Get(path, "user:new/file.txt", status);
    EXPECT_EQ(status, 2) << path;
  }
  EXPECT_EQ(Contents(User("old.txt")), "old");
  // The listing holds regular files only, so the folder "new" may remain without failing this.
  EXPECT_EQ(FilesBelow(kxtest::UserDir()), (std::vector<std::string>{"old.txt"}));
}

TEST_F(UrlDownloadTest, ASilentDownloadFailsAndDeletesItsPart) {
  // The hook puts the clock under the test's control, so the silence passes without a real wait.
  TClock::TPlatformTimeHook time(1000);
  TSimpleHttp client;
  client.Request(server.Url("/stall").c_str(), false, "user:stalled.txt");
  client.Send();
  // Four bytes are "part", the first chunk; from here the server is silent and the part file
  // exists.
  ASSERT_TRUE(kxtest::PumpUntil([&] { return client.GetReplyLength() == 4; }));
  EXPECT_EQ(FilesBelow(kxtest::UserDir()), (std::vector<std::string>{"stalled.txt.part"}));
  time.Advance(15000);
  // No Pump runs after the clock moves: asking for the status is enough to fail the download and
  // delete its part.
  EXPECT_EQ(client.GetStatus(), 2);
  EXPECT_EQ(client.GetReplyLength(), 0);
  EXPECT_TRUE(FilesBelow(kxtest::UserDir()).empty());
}

TEST_F(UrlDownloadTest, AnEmptyReplyKeepsTheOldFile) {
  ASSERT_TRUE(kxtest::WriteFile(User("keep.txt"), "kept"));
  int status = 0;
  Get("/empty", "user:keep.txt", status);
  // An empty reply is a success, although nothing is stored.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Contents(User("keep.txt")), "kept");
  EXPECT_EQ(FilesBelow(kxtest::UserDir()), (std::vector<std::string>{"keep.txt"}));
}

TEST_F(UrlDownloadTest, DestinationsThatCannotBeWrittenFailAtOnce) {
  ASSERT_TRUE(kxtest::WriteFile(User("plain"), "a file, not a folder"));
  std::vector<std::string> lines;
  // Collects trace lines, to show which of the destinations below got as far as opening a file.
  TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
  for (const char* destination :
       {"user:plain/x.txt", "assets/x.txt", "user:../x.txt", "::/tmp/x"}) {
    TSimpleHttp client;
    client.Request(server.Url("/file").c_str(), false, destination);
    client.Send();
    EXPECT_EQ(client.GetStatus(), 2) << destination;
  }
  // Only the first destination reaches OpenPart, where "plain" is a file and cannot serve as a
  // folder. The other three are refused without this trace line.
  EXPECT_EQ(lines, (std::vector<std::string>{"Unable to open file " + User("plain/x.txt") +
                                             " for writing."}));
  // Pumping a few times gives a wrongly started transfer the chance to reach the server.
  for (int i = 0; i < 5; ++i) TUrlConnection::Pump(5);
  EXPECT_TRUE(server.Requests().empty());
}

// Without overwriting, the reply goes beside an existing file under a free numbered name.
TEST_F(UrlDownloadTest, NumberedNamesWithoutOverwriting) {
  ASSERT_TRUE(kxtest::WriteFile(User("a.xml"), "first"));
  TUrlRequest request;
  request.url = server.Url("/file");
  // The first round leaves a-0.xml behind, so the second has to move on to a-1.xml.
  for (const char* expected : {"a-0.xml", "a-1.xml"}) {
    std::unique_ptr<TUrlDownload> download = TUrlDownload::Create(request, nullptr);
    ASSERT_TRUE(download);
    ASSERT_TRUE(download->SetDestination(User("a.xml"), false));
    EXPECT_EQ(download->GetDestination(), User(expected));
    // With a null delegate there is no event to wait for, so the count of running transfers tells
    // the end.
    ASSERT_TRUE(kxtest::PumpUntil([] { return TUrlConnection::GetRunningCount() == 0; }));
    EXPECT_EQ(Contents(User(expected)), "new contents");
  }
  EXPECT_EQ(Contents(User("a.xml")), "first");
}

// What a delegate hears, in order.
class TRecorder : public TUrlDownloadDelegate {
 public:
  void OnDownloadResponse(TUrlDownload&, const TUrlResponse& response) override {
    events.push_back("response " + std::to_string(response.statusCode) + " " +
                     std::to_string(response.expectedLength));
  }
  void OnDownloadData(TUrlDownload&, size_t length) override {
    events.push_back("data " + std::to_string(length));
  }
  void OnDownloadFail(TUrlDownload&, const std::string&) override { events.push_back("fail"); }
  void OnDownloadFinish(TUrlDownload&) override { events.push_back("finish"); }

  std::vector<std::string> events;
};

TEST_F(UrlDownloadTest, TheDelegateHearsResponseDataAndEnd) {
  TRecorder recorder;
  std::unique_ptr<TUrlDownload> download = Download("/file", User("x.txt"), &recorder);
  ASSERT_TRUE(kxtest::PumpUntil(
      [&] { return !recorder.events.empty() && recorder.events.back() == "finish"; }));
  // The single "data 12" relies on so short a body arriving in one chunk.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"response 200 12", "data 12", "finish"}));

  // Cancelled: no further message, and no file.
  recorder.events.clear();
  download = Download("/stall", User("y.txt"), &recorder);
  // Two events are the response and the first chunk, so the cancel hits a transfer that has an
  // open part.
  ASSERT_TRUE(kxtest::PumpUntil([&] { return recorder.events.size() == 2; }));
  download->Cancel();
  // The server goes on only after the cancel; the pumps that follow would deliver any late event.
  server.Release();
  for (int i = 0; i < 5; ++i) TUrlConnection::Pump(5);
  // The length is -1 because the chunked reply announces none.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"response 200 -1", "data 4"}));
  EXPECT_EQ(FilesBelow(kxtest::UserDir()), (std::vector<std::string>{"x.txt"}));
}

// Each transfer writes a part of its own: a second one to the same destination neither
// truncates nor deletes the first one's, and the one that ends leaves its whole reply.
TEST_F(UrlDownloadTest, TwoTransfersToOneDestinationNeverShareAPart) {
  TRecorder slowEvents;
  std::unique_ptr<TUrlDownload> slow = Download("/stall", User("x.txt"), &slowEvents);
  // The slow download already holds the lock on x.txt.part, so this one moves on to x.txt.1.part.
  // Both parts exist before the first Pump.
  std::unique_ptr<TUrlDownload> quick = Download("/file", User("x.txt"), nullptr);
  EXPECT_EQ(FilesBelow(kxtest::UserDir()),
            (std::vector<std::string>{"x.txt.1.part", "x.txt.part"}));
  // A count of 1 means the quick transfer has ended, and two events mean the slow one has written
  // its first chunk.
  ASSERT_TRUE(kxtest::PumpUntil([&] {
    return TUrlConnection::GetRunningCount() == 1 && slowEvents.events.size() == 2;
  }));
  EXPECT_EQ(slowEvents.events.back(), "data 4");
  EXPECT_EQ(Contents(User("x.txt")), "new contents");
  EXPECT_EQ(FilesBelow(kxtest::UserDir()), (std::vector<std::string>{"x.txt", "x.txt.part"}));
  slow->Cancel();
  server.Release();
  // Cancelling deletes only the slow transfer's own part; the file the quick one stored stays.
  EXPECT_EQ(FilesBelow(kxtest::UserDir()), (std::vector<std::string>{"x.txt"}));
  EXPECT_EQ(Contents(User("x.txt")), "new contents");
}

// A ".part" that a killed program left is removed; the part a running download writes, which
// it keeps locked, is not, and neither is anything else.
TEST_F(UrlDownloadTest, LeftoverPartsAreRemovedButNotRunningOnes) {
  const std::vector<std::string> leftovers = {"promo/a.zip.part", "deep/er/b.json.part"};
  for (const std::string& name : leftovers) ASSERT_TRUE(kxtest::WriteFile(Cache(name), "half"));
  // None of these may go: two do not end in ".part", and the third is nothing but the suffix.
  for (const std::string& name : {"keep.part.txt", "whole.zip", ".part"}) {
    ASSERT_TRUE(kxtest::WriteFile(Cache(name), "x"));
  }
  // This server sends nothing, so the download stays running and its part stays locked during the
  // cleanup.
  kxtest::THostileHttpServer silent(0, 0);
  TSimpleHttp running;
  running.Request(silent.Url("/").c_str(), false, "cache:running.bin");
  running.Send();
  ASSERT_TRUE(fs::exists(Cache("running.bin.part")));

  EXPECT_EQ(TUrlDownload::RemoveLeftoverParts(kxtest::CacheDir()), 2);
  EXPECT_EQ(FilesBelow(kxtest::CacheDir()),
            (std::vector<std::string>{".part", "keep.part.txt", "running.bin.part", "whole.zip"}));
  // The running download is not disturbed by the attempt to lock its part.
  EXPECT_EQ(running.GetStatus(), 0);
  EXPECT_EQ(TUrlDownload::RemoveLeftoverParts(kxtest::CacheDir() + "/missing"), 0);
}

}  // namespace
}  // namespace FW51
