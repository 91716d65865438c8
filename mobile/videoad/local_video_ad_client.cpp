/*
 * Ends each play request inside the call itself, through OnNotServed.
 */
#include "mobile/videoad/local_video_ad_client.h"

void TLocalVideoAdClient::PlayVideo(const FW51::str&, TVideoAdClientDelegate* delegate, bool,
                                    bool) {
  if (delegate) delegate->OnNotServed();
}
