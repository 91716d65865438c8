#pragma once
// One call to the REST server: a request through the resource's own HTTP client, polled by the
// service that owns it; the finished reply goes to the subclass and the outcome to a small
// state the owner reads. A transport failure stores a back-off time that delays every later
// call of every core service.
#include <memory>

#include "core/str.h"

namespace FW51 {
class TMySimpleHttp;
}

class TRESTResource {
 public:
  // States.
  static constexpr int kIdle = 0;
  static constexpr int kOutstanding = 1;
  static constexpr int kOk = 2;         // status 200
  static constexpr int kNoContent = 3;  // status 204
  static constexpr int kFailed = 4;     // any other status, or no answer
  // Request types.
  static constexpr int kGet = 0;
  static constexpr int kHead = 1;
  static constexpr int kPost = 2;
  static constexpr int kPut = 3;
  static constexpr int kDelete = 4;

  TRESTResource();
  virtual ~TRESTResource();
  TRESTResource(const TRESTResource&) = delete;
  TRESTResource& operator=(const TRESTResource&) = delete;

  // Replaces any outstanding request (its reply is never delivered) and sends this one; the
  // body goes with POST and PUT. An unknown type sends nothing, and the next Update fails.
  void Request(int type, const FW51::str& url, const FW51::str& headerText, const FW51::str& body);
  // Polls the transfer: a finished one goes to OnResponse, a failed one to OnFailure.
  void Update();
  // Drops the request; idle.
  void Cancel();
  int GetState() const { return state; }

  // Seconds of back-off after a transport failure; 0 at start.
  static void SetRetryDelay(int seconds);
  static int GetRetryDelay();

 protected:
  // Every finished transfer, whatever its status (an error document comes here too).
  virtual void OnResponse(const FW51::str& body, int status) = 0;
  // No reply: refused, broken, timed out. status is the response code, 0 when none arrived.
  virtual void OnFailure(int status) = 0;

 private:
  void Complete();
  void Fail();

  int state = kIdle;
  std::unique_ptr<FW51::TMySimpleHttp> http;
};
