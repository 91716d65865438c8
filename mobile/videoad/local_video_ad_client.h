#pragma once
// The video-ad client of this build: there is no ad network on the desktop, so no zone is ever
// ready and every advertisement asked for ends at once as not served.
#include "mobile/videoad/video_ad_client.h"

class TLocalVideoAdClient : public TVideoAdClient {
 public:
  // The status every zone has.
  static constexpr int kZoneOff = 0;

  void Initialise(TVideoAdClientDelegate*) override {}
  void PlayVideo(const FW51::str& zone, TVideoAdClientDelegate* delegate, bool popupBefore,
                 bool popupAfter) override;
  void ResumeVideo(const FW51::str&) override {}
  int GetZoneStatus(const FW51::str&) override { return kZoneOff; }
  bool IsVideoPlaying() override { return false; }
};
