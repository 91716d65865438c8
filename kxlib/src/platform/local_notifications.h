#pragma once
// System alerts with an answer callback, and local notifications. A desktop has no
// notification centre: scheduled notifications are kept in "notifications.xml" in the user's
// data folder; the application delegate takes those that are due when the application becomes
// active (at start or back from the background) and raises event 18 with the latest. Fire times
// follow the wall clock (core/wall_clock.h).
#include <cstdint>
#include <map>
#include <vector>

#include "core/str.h"

namespace FW51 {

class TLocalNotifications {
 public:
  // Told which button of an alert was pressed. A callback that is destroyed before its answer
  // comes is never told.
  class TNotificationAlertCallback {
   public:
    // 1 the other button, 0 the cancel button.
    virtual void OnAlertButton(int button) = 0;
    virtual ~TNotificationAlertCallback();
  };

  // Button numbers of OnAlertButton.
  static constexpr int kCancelButton = 0;
  static constexpr int kOtherButton = 1;

  using TUserInfo = std::map<str, str>;
  struct TNotification {
    int64_t fireTime = 0;  // seconds since the epoch
    str body;
    TUserInfo userInfo;
  };

  // Shows a message box with the title, the message, the cancel button and the other button
  // (none when its text is empty) and tells the callback the answer at the next frame (at once
  // while there is no platform object). One alert at a time: a later alert's callback replaces
  // a pending one. With the setting "alert.autoanswer" set, no box is shown: the alert is traced
  // as "ALERT: <title>: <message>" and answered with the setting (1 the other button, else 0);
  // the same trace and the cancel button answer when no box can be shown.
  static void ShowAlert(TNotificationAlertCallback* callback, const str& title,
                        const str& message, const str& cancelText, const str& otherText);

  // Keeps a notification that fires that many seconds from now, with the body as its text and
  // every pair of the map as its user information. A trace line when it cannot be kept.
  static void ScheduleLocalNotification(const str& body, int seconds, const TUserInfo& userInfo);
  // Forgets every kept notification.
  static void CancelAllLocalNotifications();
  // The kept notifications in the order they were scheduled.
  static std::vector<TNotification> GetScheduledNotifications();

  // Takes the notifications that are due out of the file, oldest first.
  static std::vector<TNotification> TakeDueNotifications();
};

}  // namespace FW51
