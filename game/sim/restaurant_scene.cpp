/*
 * Holds the room of the current restaurant and draws it, and plays its music. The constructor
 * sizes the decor slots and runs Setup, which loads the shared layout document first, because the
 * intro, carpet, scrolling layers, music and flashlight cover are read from it. Update moves the
 * scrolling layers, and Draw paints them where the background lets them show, then the background,
 * carpet, shown slots and banner. Decor changes are made as pending and become committed in a
 * separate step.
 */
#include "game/sim/restaurant_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/file.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/session/xml_util.h"
#include "game/sim/cosmetic_random.h"
#include "game/stations/floor_pass.h"
#include "platform/platform_services.h"
#include "render/display.h"
#include "render/effect.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "render/texture_cover.h"
#include "sound/sound.h"
#include "sound/sound_manager.h"
#include "sprites/animated_texture.h"
#include "sprites/text_graphic.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

using FW51::str;
using FW51::TVec2;

namespace {

constexpr const char* kSequence = "sequence";
constexpr const char* kFrameList = "framelist";
constexpr const char* kBackgroundStateRoot = "bgstate";
constexpr const char* kStatePrefix = "state";
constexpr const char* kPlainLayerPrefix = "0_";
constexpr const char* kUpgradedLayerSuffix = "_0";
constexpr const char* kBannerOpen = "<outline size='1' color='94271E'>";
constexpr const char* kBannerClose = "</outline>";
constexpr const char* kJapanese = "ja";
constexpr int kBannerSize = 40;
constexpr int kBannerJapaneseSize = 30;
constexpr int kBannerWidth = 320;
constexpr int kBannerHeight = 128;
constexpr float kBannerTilt = -2.0f;
const FW51::TColor kBannerColour(0.996f, 0.956f, 0.854f, 1.0f);
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// The side of the background's cells that are drawn either unblended (all opaque) or blended
// over what lies behind the room (some texel see-through): small enough to keep the second few.
constexpr int kCoverCell = 16;
constexpr double kPi = 3.14159265358979323846;

TGameSession* Session() { return TGameSession::GetInstance(); }

// Runs the drawing once under each rectangle as the clip, or once each unclipped.
template <typename TDraw>
void DrawInParts(FW51::TRenderer& renderer, const std::vector<FW51::TRect>& parts, bool clipped,
                 const TDraw& draw) {
  // The list needs one entry even when nothing is clipped, since the drawing runs once per entry.
  // An empty list draws nothing.
  for (const FW51::TRect& part : parts) {
    if (clipped) renderer.PushClipRect(part);
    draw();
    if (clipped) renderer.PopClipRect();
  }
}

str Decimal(int value) { return str::Format("%d", value); }

}  // namespace

// The slots are sized before Setup, which indexes them, and the table art comes after it, because
// Setup sets the folder. Without a window manager or a script the Lua functions are not registered
// and the scene still works.
TRestaurantScene::TRestaurantScene() {
  const int slotCount =
      Session() ? Session()->GetNumLevelsPerRestaurant() : TGameSession::kLevelsPerRestaurant;
  slots.resize(static_cast<size_t>(slotCount));
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  if (lua_State* state = script ? script->GetLuaState() : nullptr) RegisterLuaFunctions(state);
  Setup();
  for (const char* name : kTableArt) {
    const str full = folder + name;
    if (auto art = FW51::TAnimatedTexture::Get(full, false)) tableArt.AddAsset(full, art, true);
  }
}

TRestaurantScene::~TRestaurantScene() {
  ClearBackground();
  cover.reset();
  musicFiles.Clear();
  // Stopped explicitly before the pointer is dropped, since the sound is shared and others may
  // still hold it.
  if (music) music->Stop();
  music.reset();
  intro.reset();
  tableArt.Clear();
}

void TRestaurantScene::Setup() {
  folder = Session() ? Session()->GetCurrentRestaurantFolder() : str();
  FW51::TXmlDocument* layout = TRestaurantLayout::GetInstance();
  // Has to come before the intro, LoadBackground and StartMusic, which read this same document.
  TRestaurantLayout::Load(layout, folder + TRestaurantLayout::kSetupFile);
  intro = FW51::TSound::Get(TRestaurantLayout::GetIntroFile(layout), true);
  ScanMusicFiles();
  backgroundStates.Clear();
  backgroundStates.LoadFileByName(folder + kBackgroundStateFile);
  upgrades.Clear();
  upgrades.LoadFileByName(folder + kUpgradesFile);
  LoadBackground();
  // The last slot gets no plain layer. With ten slots the frames run from "0_1" for slot 0 to
  // "0_9" for slot 8.
  for (int slot = 0; slot + 1 < GetSlotCount(); ++slot)
    TakeFrame(slot, str(kPlainLayerPrefix) + Decimal(slot + 1));
  SetBackgroundState(0);

  const TiXmlElement* sequence = upgrades.FirstChildElement(kSequence);
  const TiXmlElement* frames = sequence ? sequence->FirstChildElement(kFrameList) : nullptr;
  for (const TiXmlElement* frame = frames ? frames->FirstChildElement() : nullptr; frame;
       frame = frame->NextSiblingElement()) {
    const str name = TXmlUtil::GetStringAttribute(frame, "name");
    // The number before the underscore counts: "7_0" gives 7, while the plain "0_9" gives 0 and
    // cannot raise the maximum.
    if (name.FindChar('_') < 0) continue;
    highestDecorNumber = std::max(highestDecorNumber, std::atoi(name.c_str()));
  }
  for (int slot = 0; slot < GetSlotCount(); ++slot) {
    // -1 stands for no upgrade. It is set first, so that slots the session does not list keep it.
    slots[static_cast<size_t>(slot)].pendingDecor = -1;
    slots[static_cast<size_t>(slot)].committedDecor = -1;
    if (!Session() || !Session()->HasDecorUpgrade(slot)) continue;
    // Layers are numbered one above their slot, so the slot equal to the highest number lies just
    // past the last layer. If the frames end with "9_0", that is slot 9, and it stands for the
    // tables instead of a picture.
    if (slot == highestDecorNumber) {
      tableUpgradeLevel = 1;
    } else {
      SetDecorState(slot, 0);
    }
  }
  // Upgrades the player already has count as committed from the start, so pending and committed
  // agree after Setup.
  CommitDecorStates();
  if (Session() && Session()->GetCurrentRestaurant() == str(kBannerRestaurant)) MakeBanner();
}

void TRestaurantScene::ScanMusicFiles() {
  // The counts start again from zero, so a second scan does not add to the first.
  std::fill(std::begin(trackCounts), std::end(trackCounts), 0);
  str name;
  while (FW51::FindNextFile(kMusicFolder, name, 0)) {
    // The extension may stand anywhere in the name, not just at its end.
    const bool music =
        std::any_of(std::begin(kMusicExtensions), std::end(kMusicExtensions),
                    [&name](const char* extension) { return name.Find(extension) >= 0; });
    if (!music) continue;
    for (int kind = 0; kind < 3; ++kind) {
      if (name.Find(kMusicMarks[kind]) < 0) continue;
      // Counted before the sound is loaded, so a file that fails to load still counts. The break
      // below keeps a name with two marks from counting twice: the first mark wins.
      ++trackCounts[kind];
      if (auto sound = FW51::TSound::Get(name, false)) musicFiles.AddAsset(name, sound, true);
      break;
    }
  }
}

// The label is wrapped in outline markup, and without a string table the markup encloses nothing.
// Japanese gets its own font and a smaller size, 30 instead of 40.
void TRestaurantScene::MakeBanner() {
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  const str text =
      str(kBannerOpen) + (strings ? strings->GetString(kBannerLabel) : str()) + kBannerClose;
  const bool japanese = FW51::TPlatformServices::GetLanguage() == str(kJapanese);
  banner = FW51::TTextGraphic::Create(
      text, kBannerWidth, kBannerHeight, 0, japanese ? kBannerJapaneseFont : kBannerFont,
      japanese ? kBannerJapaneseSize : kBannerSize, kBannerColour, true);
  // Turns the text about the middle of its box, (160, 64), so the tilt does not move it off its
  // place.
  if (banner) banner->SetRotation(kBannerTilt, kBannerWidth / 2, kBannerHeight / 2);
}

// The background and carpet are fetched just when absent, but the scrolling layers are appended on
// each call. Call ClearBackground before loading again, or the layers are there twice.
void TRestaurantScene::LoadBackground() {
  if (!background) background = FW51::TTexture::Get(folder + kBackground);
  if (!carpet) carpet = TRestaurantLayout::GetCarpet(TRestaurantLayout::GetInstance());
  TRestaurantLayout::GetScrollingBackgrounds(TRestaurantLayout::GetInstance(), scrolling);
}

void TRestaurantScene::ClearBackground() {
  background.reset();
  // Computed from the background's texels, so it must go together with the picture.
  backgroundCover.reset();
  carpet.reset();
  scrolling.clear();
}

// The first frame of that name wins. A missing sequence or frame list gives null, like an unknown
// name.
const TiXmlElement* TRestaurantScene::FindFrame(const str& name) const {
  const TiXmlElement* sequence = upgrades.FirstChildElement(kSequence);
  const TiXmlElement* frames = sequence ? sequence->FirstChildElement(kFrameList) : nullptr;
  for (const TiXmlElement* frame = frames ? frames->FirstChildElement() : nullptr; frame;
       frame = frame->NextSiblingElement()) {
    if (TXmlUtil::GetStringAttribute(frame, "name") == name) return frame;
  }
  return nullptr;
}

// The slot must be in range, which both callers see to. For an unknown frame the slot keeps the
// art and offset it had.
void TRestaurantScene::TakeFrame(int slot, const str& name) {
  const TiXmlElement* frame = FindFrame(name);
  if (!frame) return;
  TSlot& entry = slots[static_cast<size_t>(slot)];
  entry.offset =
      TVec2(TXmlUtil::GetFloatAttribute(frame, "regx"), TXmlUtil::GetFloatAttribute(frame, "regy"));
  entry.art = FW51::TTexture::Get(folder + kUpgradesFolder + name);
}

// Hides every slot first, so a state that the file does not list shows none. The listed numbers
// start at 1: an entry of 3 shows slot 2, and numbers outside the slots are skipped.
void TRestaurantScene::SetBackgroundState(int state) {
  for (TSlot& slot : slots) slot.shown = false;
  const TiXmlElement* root = backgroundStates.FirstChildElement(kBackgroundStateRoot);
  const TiXmlElement* listed =
      root ? root->FirstChildElement((str(kStatePrefix) + Decimal(state)).c_str()) : nullptr;
  for (const TiXmlElement* entry = listed ? listed->FirstChildElement() : nullptr; entry;
       entry = entry->NextSiblingElement()) {
    const int number = TXmlUtil::GetIntText(entry);
    if (number >= 1 && number <= GetSlotCount())
      slots[static_cast<size_t>(number - 1)].shown = true;
  }
}

void TRestaurantScene::SetDecorState(int slot, int state) {
  // Tested before the range, because the table's slot has no layer of its own. State 0 gives level
  // 1 and state -1 gives level 0.
  if (slot == highestDecorNumber) {
    tableUpgradeLevel = state + 1;
    return;
  }
  if (slot < 0 || slot >= GetSlotCount()) return;
  slots[static_cast<size_t>(slot)].pendingDecor = state;
  // For the art only the sign of the state matters. Slot 2 takes the frame "3_0" for a state of 0
  // or more, and a negative state leaves the slot without a picture.
  if (state >= 0) {
    TakeFrame(slot, Decimal(slot + 1) + kUpgradedLayerSuffix);
  } else {
    slots[static_cast<size_t>(slot)].art.reset();
  }
}

// Until this runs, a new decor state is just pending, though its art is already in the slot and
// drawn.
void TRestaurantScene::CommitDecorStates() {
  for (TSlot& slot : slots) slot.committedDecor = slot.pendingDecor;
}

bool TRestaurantScene::IsSlotShown(int slot) const {
  return slot >= 0 && slot < GetSlotCount() && slots[static_cast<size_t>(slot)].shown;
}

const std::shared_ptr<FW51::TTexture>& TRestaurantScene::GetLayerArt(int slot) const {
  // The function returns a reference, so an empty pointer that outlives the call is needed for
  // slots out of range.
  static const std::shared_ptr<FW51::TTexture> none;
  return slot >= 0 && slot < GetSlotCount() ? slots[static_cast<size_t>(slot)].art : none;
}

TVec2 TRestaurantScene::GetLayerOffset(int slot) const {
  return slot >= 0 && slot < GetSlotCount() ? slots[static_cast<size_t>(slot)].offset : TVec2();
}

int TRestaurantScene::GetPendingDecorState(int slot) const {
  // A slot out of range reads like one without an upgrade: both give -1.
  return slot >= 0 && slot < GetSlotCount() ? slots[static_cast<size_t>(slot)].pendingDecor : -1;
}

int TRestaurantScene::GetCommittedDecorState(int slot) const {
  return slot >= 0 && slot < GetSlotCount() ? slots[static_cast<size_t>(slot)].committedDecor : -1;
}

void TRestaurantScene::Update(float seconds) {
  // The lift of the last layer that bobs by itself. Later layers with matchHeight take it over, so
  // the order of the layers matters, and one that comes before them gets 0.
  float carried = 0;
  for (const auto& layer : scrolling) {
    // A picture without width cannot wrap; it stays where it is.
    if (!layer->texture || layer->texture->GetWidth() == 0) continue;
    const float width = static_cast<float>(layer->texture->GetWidth());
    layer->current.x += seconds * layer->speed;
    // After a full width in either direction the strip looks the same again, so it starts over at
    // 0.
    if (layer->current.x > width || layer->current.x < -width) layer->current.x = 0;
    float offset = carried;
    if (!layer->matchHeight) {
      offset = 0;
      if (layer->altitude != 0) {
        // The sine is folded by fabs and negated, so the offset runs from 0 down to minus the
        // altitude and never goes positive. With altitude 4, frequency 2 and x at an eighth of the
        // width, the angle is 2 * 2 * 0.125 = 0.5, the sine of half pi is 1 and the offset is -4.
        const float angle = layer->frequency * (2.0f * std::fabs(layer->current.x / width));
        offset = static_cast<float>(
            -std::fabs(static_cast<double>(layer->altitude) * std::sin(angle * kPi)));
      }
      carried = offset;
    }
    // Set from home each time and not added to the last value, so the offsets cannot build up.
    layer->current.y = layer->home.y + offset;
  }
}

void TRestaurantScene::Draw() {
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  if (!renderer || !renderer->IsDrawing()) return;
  TScaledDisplayMode mode;
  FW51::TPlatformServices::GetDisplayMode(mode);
  const bool landscape = mode.orientation != 0;
  // In portrait the two sides change places, giving 768 by 1024.
  const int width = landscape ? kScreenWidth : kScreenHeight;
  const int height = landscape ? kScreenHeight : kScreenWidth;
  const TVec2 centre(static_cast<float>(width / 2), static_cast<float>(height / 2));
  // The clip is read before the viewport below is pushed.
  const TBackgroundParts parts = PartsOfBackground(centre, renderer->GetClipRect());
  // What lies behind the room shows only through its see-through parts: drawn there alone.
  {
    // Its scope ends before the viewport is pushed, so this pass and the next stay apart.
    TFloorPass pass;
    DrawInParts(*renderer, parts.seeThrough, parts.clipped, [this] { DrawBehind(); });
  }
  renderer->PushViewport(FW51::TRect(0, 0, width, height));
  {
    TFloorPass pass;
    std::shared_ptr<FW51::T2dEffect>& effect = renderer->Get2dEffect();
    if (background) {
      const auto draw = [&] { background->DrawAt(centre.x, centre.y, 1.0f, 1.0f, 0.0f, 0); };
      // Its opaque parts hide whatever lies there: drawn without blending, the same pixels.
      const bool unblended = effect && !parts.opaque.empty();
      // Blending goes off just for the opaque parts and is back on before the see-through parts,
      // the carpet and the slots are drawn. Without an effect both lists are still drawn.
      if (unblended) effect->SetBlendMode(FW51::TEffect::kBlendOff);
      DrawInParts(*renderer, parts.opaque, parts.clipped, draw);
      if (unblended) effect->SetBlendMode(FW51::TEffect::kBlendAlpha);
      DrawInParts(*renderer, parts.seeThrough, parts.clipped, draw);
    }
    DrawCarpet();
    // Nearest filtering covers the decor layers and the banner, and has to be set back to linear
    // afterwards because the effect is shared with later drawing.
    if (effect) effect->SetTextureFilter(FW51::T2dEffect::kFilterNearest);
    for (const TSlot& slot : slots) {
      if (slot.shown && slot.art)
        slot.art->DrawAt(centre.x + slot.offset.x, centre.y + slot.offset.y, 1.0f, 1.0f, 0.0f, 0);
    }
    // The banner follows its slot's shown flag and not its art, so the background state can hide
    // it.
    if (banner && IsSlotShown(kBannerSlot)) {
      // Half the text's width and height is taken off the centre to place it in the middle, and
      // kBannerLift then raises it.
      const FW51::TRect bounds = banner->GetTextBounds(1.0f);
      banner->Draw(
          TVec2(static_cast<float>(static_cast<int>(centre.x) - (bounds.right - bounds.left) / 2),
                static_cast<float>(static_cast<int>(centre.y) - (bounds.bottom - bounds.top) / 2 -
                                   kBannerLift)),
          -1, 1.0f, 1.0f, nullptr);
    }
    if (effect) effect->SetTextureFilter(FW51::T2dEffect::kFilterLinear);
  }
  renderer->PopViewport();
}

void TRestaurantScene::DrawBehind() {
  for (const auto& layer : scrolling) {
    // A zero width would also keep the loops below from ever ending, since they step by it.
    if (!layer->texture || layer->texture->GetWidth() == 0) continue;
    const float width = static_cast<float>(layer->texture->GetWidth());
    const float y = layer->current.y;
    // A picture is drawn centred on its point: the strip's tiles run from the first whose right
    // edge is on the screen to the last whose left edge is, so they cover the whole width at
    // every place of the strip's cycle.
    const float half = width / 2;
    // With width 400 and x 100 the first tile stays at 100 and covers -100 to 300. More follow at
    // 500 and 900, and the one at 1300 would start at 1100, past the screen, so the loop stops.
    float first = layer->current.x;
    while (first - width + half > 0) first -= width;
    while (first + half <= 0) first += width;
    for (float x = first; x - half < kScreenWidth; x += width)
      layer->texture->DrawAt(x, y, 1.0f, 1.0f, 0.0f, 0);
  }
  // Drawn last, over the scrolling layers. The size test keeps the two divisions below from
  // dividing by zero.
  if (cover && cover->texture && cover->texture->GetWidth() > 0 &&
      cover->texture->GetHeight() > 0) {
    FW51::TDrawParams params(cover->point, 1.0f, 1.0f, 0);
    // Stretches the picture to the size in the layout, whatever its own size: a texture 512 wide
    // shown 1024 wide gets a factor of 2.
    params.matrix[0].x = cover->width / static_cast<float>(cover->texture->GetWidth());
    params.matrix[1].y = cover->height / static_cast<float>(cover->texture->GetHeight());
    cover->texture->Draw(params);
  }
}

TRestaurantScene::TBackgroundParts TRestaurantScene::PartsOfBackground(const TVec2& centre,
                                                                       const FW51::TRect& clip) {
  TBackgroundParts parts;
  // The answer for the early returns: the whole clip counts as see-through, so all behind it is
  // drawn and the background is blended over it.
  parts.seeThrough.push_back(clip);
  // Without a clip of the frame's own there is nothing to narrow: all is drawn whole.
  if (clip.right <= clip.left || clip.bottom <= clip.top) {
    // The single part stays in the list, so DrawInParts still draws once, without a clip.
    parts.clipped = false;
    return parts;
  }
  if (!background) return parts;
  const int width = static_cast<int>(background->GetWidth());
  const int height = static_cast<int>(background->GetHeight());
  // A picture of 1024 by 768 around (512, 384) starts at (0, 0). One 1023 wide would start at 0.5,
  // and its texels would no longer fall on whole pixels.
  const float left = centre.x - static_cast<float>(width) / 2;
  const float top = centre.y - static_cast<float>(height) / 2;
  const FW51::TRect placed(static_cast<int>(left), static_cast<int>(top),
                           static_cast<int>(left) + width, static_cast<int>(top) + height);
  // Texels fall on pixels only at whole places, and around a smaller picture all shows: then
  // the background is drawn whole, blended, over all that lies behind it.
  if (left != std::floor(left) || top != std::floor(top) || placed.left > clip.left ||
      placed.top > clip.top || placed.right < clip.right || placed.bottom < clip.bottom)
    return parts;
  // Read once for the picture.
  if (!backgroundCover) backgroundCover = FW51::ReadTextureCover(*background, kCoverCell);
  const FW51::TTextureCover& texels = *backgroundCover;
  // Removes the default whole clip, or the parts would be drawn a second time under it.
  parts.seeThrough.clear();
  // Moves rectangles from the picture's texels to the screen, cuts them at the clip and leaves out
  // those with nothing left.
  const auto place = [&](const std::vector<FW51::TRect>& from, std::vector<FW51::TRect>& to) {
    for (const FW51::TRect& rect : from) {
      const FW51::TRect part =
          FW51::TRect::Intersection(FW51::TRect(rect.left + placed.left, rect.top + placed.top,
                                                rect.right + placed.left, rect.bottom + placed.top),
                                    clip);
      if (part.right > part.left && part.bottom > part.top) to.push_back(part);
    }
  };
  place(texels.opaque, parts.opaque);
  place(texels.seeThrough, parts.seeThrough);
  return parts;
}

// The carpet's point is a place on the screen, so the centre is not added to it as it is for the
// slots.
void TRestaurantScene::DrawCarpet() {
  if (!carpet || !carpet->texture) return;
  TFloorPass pass;
  carpet->texture->DrawAt(carpet->point.x, carpet->point.y, 1.0f, 1.0f, 0.0f, 0);
}

void TRestaurantScene::StartMusic() {
  if (music) {
    music->Stop();
    music.reset();
  }
  // Picks one of three kinds. The choice is made even when the restaurant has its own music, which
  // takes precedence below.
  musicKind = static_cast<int>(TCosmeticRandom::Next() % 3);
  const str own = TRestaurantLayout::GetMusicFile(TRestaurantLayout::GetInstance());
  std::shared_ptr<FW51::TSound> restaurantMusic =
      own.IsEmpty() ? nullptr : FW51::TSound::Get(own + kOwnMusicOptions, false);
  // Called for its random draw and not for the sound, which is dropped. When a kind has tracks,
  // one number is used with the restaurant's own music and two without it.
  GetMusicTrack();
  music = restaurantMusic ? restaurantMusic : GetMusicTrack();
  if (music) music->Play(true, 0);
}

std::shared_ptr<FW51::TSound> TRestaurantScene::GetMusicTrack() {
  // The draw keeps the cosmetic sequence as it was when a track was picked at random.
  if (trackCounts[musicKind] > 0) TCosmeticRandom::Next();
  return FW51::TSound::Get(kMusicTracks[musicKind], false);
}

void TRestaurantScene::PauseMusic(bool pause) {
  FW51::TSoundManager* manager = FW51::TSoundManager::GetInstance();
  if (manager && music) manager->PauseSound(pause, music);
}

void TRestaurantScene::PlayIntro() {
  if (intro) intro->Play(false, 0);
}

void TRestaurantScene::ShowFlashlightCover(bool show) {
  // The record is read from the layout each time it is shown. A layout without a cover gives null,
  // and DrawBehind then draws none.
  cover = show ? TRestaurantLayout::GetFlashlightCover(TRestaurantLayout::GetInstance()) : nullptr;
}

int TRestaurantScene::ClearDecorPick() {
  // Entry 0 is the pick and entry 1 the highlight. They are cleared separately, and -1 means none.
  decorHighlights[0] = -1;
  return -1;
}

int TRestaurantScene::ClearDecorHighlight() {
  decorHighlights[1] = -1;
  return -1;
}
