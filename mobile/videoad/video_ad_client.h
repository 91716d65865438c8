#pragma once
// What the video-ad bridge asks of a video-ad network client, and what the client asks and
// tells its delegate. Everything runs on the main thread except GetZoneStatus, which the
// bridge's readiness wait calls from its own thread.
#include <map>

#include "core/str.h"

class TVideoAdClientDelegate {
 public:
  TVideoAdClientDelegate() = default;
  TVideoAdClientDelegate(const TVideoAdClientDelegate&) = delete;
  TVideoAdClientDelegate& operator=(const TVideoAdClientDelegate&) = delete;
  virtual ~TVideoAdClientDelegate() = default;

  // Queries: the ad network's application identifier and the zones by number (1, 2, ...).
  virtual FW51::str GetApplicationId() = 0;
  virtual std::map<int, FW51::str> GetZoneTable() = 0;

  // Notifications about a zone's stock of advertisements.
  virtual void OnNoFill(const FW51::str& zone) = 0;
  virtual void OnAdsReady(const FW51::str& zone) = 0;
  virtual void OnAdsNotReady(const FW51::str& zone) = 0;
  // An advertisement took the screen over, and gave it back having played to its end.
  virtual void OnTakeoverBegan() = 0;
  virtual void OnTakeoverEnded() = 0;
  // The advertisement asked for was not played.
  virtual void OnNotServed() = 0;
};

class TVideoAdClient {
 public:
  // Zone status of a zone whose video can play at once.
  static constexpr int kZoneReady = 3;

  TVideoAdClient() = default;
  TVideoAdClient(const TVideoAdClient&) = delete;
  TVideoAdClient& operator=(const TVideoAdClient&) = delete;
  virtual ~TVideoAdClient() = default;

  // Starts the client; it keeps the delegate (not owned) until it is destroyed.
  virtual void Initialise(TVideoAdClientDelegate* delegate) = 0;
  // Plays a video advertisement of the zone; the outcome goes to the delegate.
  virtual void PlayVideo(const FW51::str& zone, TVideoAdClientDelegate* delegate, bool popupBefore,
                         bool popupAfter) = 0;
  // Resumes the zone's video after the program was in the background.
  virtual void ResumeVideo(const FW51::str& zone) = 0;
  // The zone's status (kZoneReady when a video can play). Called from the readiness thread.
  virtual int GetZoneStatus(const FW51::str& zone) = 0;
  virtual bool IsVideoPlaying() = 0;
};
