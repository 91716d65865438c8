#include "game/stations/podium.h"

#include "game/session/xml_util.h"
#include "game/stations/floor_art.h"
#include "game/stations/globals_file.h"
#include "game/stations/nelo.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"

namespace {

// The heart shape, in wide-art pixels from the podium's position.
constexpr FW51::TVec2 kHeartShape[TPodium::kHearts] = {{3, 0},  {-12, -5}, {-22, 10}, {-12, 28},
                                                       {3, 41}, {20, 28},  {27, 13},  {16, -6}};

float Seconds(const TiXmlDocument* globals, const char* key, float current) {
  const TiXmlElement* value = FindGlobalSetting(globals, key);
  return value ? TXmlUtil::GetFloatText(value) / 1000.0f : current;
}

}  // namespace

TPodium::TPodium()
    : podiumArt(FW51::TTexture::Get(kPodiumArt)),
      heartArt(FW51::TTexture::Get(kHeartArt)),
      charge(MakeFloorSprite(kChargeArt)) {
  ResetHearts();
  charge->SetFrame(-1);
}

TPodium::~TPodium() = default;

void TPodium::LoadGlobals(const TiXmlDocument* globals) {
  chargeTime = Seconds(globals, "podiumChargeTime", chargeTime);
  activeTime = Seconds(globals, "podiumActiveTime", activeTime);
  delayTime = Seconds(globals, "podiumDelayTime", delayTime);
  if (const TiXmlElement* boost = FindGlobalSetting(globals, "podiumMoodBoost"))
    moodBoost = TXmlUtil::GetIntText(boost);
}

void TPodium::SetTuning(float chargeSeconds, float activeSeconds, float delaySeconds, int mood,
                        int parties) {
  enabled = true;
  chargeTime = chargeSeconds;
  activeTime = activeSeconds;
  delayTime = delaySeconds;
  moodBoost = mood;
  partiesBoosted = parties;
  heroine = nullptr;
}

void TPodium::Reset() {
  state = ePodiumCooling;
  delayTimer = 0;
  user = ePodiumNobody;
  heroine = nullptr;
  ResetHearts();
}

void TPodium::ResetHearts() {
  for (int i = 0; i < kHearts; ++i) {
    const FW51::TVec2 at(static_cast<float>(position.x) + kHeartShape[i].x * TNelo::kWideArtScale,
                         static_cast<float>(position.y) + kHeartShape[i].y * TNelo::kWideArtScale);
    heartStarts[static_cast<size_t>(i)] = hearts[static_cast<size_t>(i)] = at;
  }
}

void TPodium::Tick() { charge->Advance(); }

FW51::TRect TPodium::GetBounds() { return CentredBounds(podiumArt, position); }

bool TPodium::HitTest(int, const FW51::TPoint& point, ITutorial*, int* outPart) {
  return HitTestBounds(point, false, outPart);
}

bool TPodium::Use(TNelo*, TScoreManager*, ITutorial*, int) { return false; }
