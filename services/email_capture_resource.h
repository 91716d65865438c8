#pragma once
// One newsletter sign-up: a POST of the address to the REST server's subscription resource.
#include "core/str.h"
#include "services/rest_resource.h"

class TEmailCaptureResource : public TRESTResource {
 public:
  static constexpr const char kSubscriptionPath[] = "/v1/email/subscription";
  static constexpr const char kHeaderText[] = "Content-Type: application/json";
  static constexpr const char kEmailList[] = "3658194794";
  // Setting: rows "handle=identifier" separated by ";" that give the demographics identifier
  // of a product handle (the last part of the game identifier). Empty unless set.
  static constexpr const char kDemographicsSetting[] = "coreservices.demographics";

  TEmailCaptureResource() = default;

  // Sends the address for a profile section (-1 when none), a campaign or an old profile.
  // Nothing is sent when no REST server is configured: the resource then stays idle.
  void Submit(const FW51::str& address, int profile, const FW51::str& campaign,
              const FW51::str& oldProfile);

  int GetProfile() const { return profile; }
  const FW51::str& GetCampaign() const { return campaign; }
  const FW51::str& GetOldProfile() const { return oldProfile; }

  // The request body: the members "demographics", "email", "emailList" and "gameId" with
  // their fixed spacing, every value JSON-escaped.
  static std::string BuildBody(const FW51::str& address, const FW51::str& gameId,
                               const FW51::str& campaign);
  // The demographics identifier of a game identifier: the configured identifier of its last
  // part, else the whole identifier with "." replaced by "_".
  static FW51::str GetDemographicsId(const FW51::str& gameId);
  // An address as trace lines show it: its first character, "***" and the domain.
  static FW51::str MaskAddress(const FW51::str& address);

 protected:
  void OnResponse(const FW51::str& body, int status) override;
  void OnFailure(int status) override;

 private:
  int profile = -1;
  FW51::str campaign;
  FW51::str oldProfile;
};
