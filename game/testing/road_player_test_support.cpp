/*
 * Plays the restaurant game as a person at the pointer would. Look is the entry: it records new
 * needs, waits out gestures and rests, asks Decide for the next gesture, strokes it and then runs
 * the gesture's `made` callback, where counters, miss tables and slip rolls change. Two styles
 * share the helpers: the planner ranks what is wanted now (SeatNext, Serve, Wanted), while the
 * first-time person answers needs in the order they were noticed (Notice, ServeInOrder, Meet).
 * Both aim at what is drawn, avoid shown buttons and the open cooking window, and predict what a
 * press will hit before it is made. Building a gesture therefore leaves those counters alone, so a
 * gesture may be built and dropped.
 */
#include "game/testing/road_player_test_support.h"

#include "game/stations/chair.h"
#include "game/stations/floor_art.h"
#include "game/stations/waiting_bench.h"
#include "game/testing/sim_test_support.h"
#include "sprites/animated_sprite.h"

namespace road_test {

// Yields null for a null window, for a child that is missing or not a button, and for an inactive
// button, so callers can pass an unchecked window and test one result.
FW51::TButton* ShownButton(FW51::TWindow* window, const char* name) {
  auto* button = FW51::window_cast<FW51::TButton>(window ? window->FindChild(name, -1) : nullptr);
  return button && button->IsActive() ? button : nullptr;
}

// Walks the whole tree below the window, going on into children whether or not the parent was a
// shown button. The clipped rectangles are appended, so what `out` already holds stays.
void CollectShownButtons(FW51::TWindow* window, std::vector<TRect>& out) {
  if (!window) return;
  if (auto* button = FW51::window_cast<FW51::TButton>(window); button && button->IsActive())
    out.push_back(button->GetClippedRect());
  for (FW51::TWindow* child : window->GetChildren()) CollectShownButtons(child, out);
}

// Tries grid points from the middle of the area outwards and returns the first that `takes`
// accepts, so the result is the accepted grid point nearest the middle. An empty area, or one
// where nothing is accepted, gives nullopt. A gap narrower than the six-pixel grid can be missed.
std::optional<TPoint> FindPoint(const TRect& area,
                                const std::function<bool(const TPoint&)>& takes) {
  constexpr int kGrid = 6;
  if (area.right <= area.left || area.bottom <= area.top) return std::nullopt;
  const TPoint middle = screen_run::Centre(area);
  std::vector<TPoint> points;
  // The grid is anchored on the middle, not on the corner, so the middle itself is a candidate
  // even in an area smaller than one grid step. With left 0 and middle.x 50, x starts at 50 - 50 /
  // 6 * 6 = 2 and runs 2, 8, ... 50, and so on.
  for (int y = middle.y - (middle.y - area.top) / kGrid * kGrid; y < area.bottom; y += kGrid) {
    for (int x = middle.x - (middle.x - area.left) / kGrid * kGrid; x < area.right; x += kGrid)
      points.emplace_back(x, y);
  }
  const auto distance = [&middle](const TPoint& p) {
    const long long dx = p.x - middle.x;
    const long long dy = p.y - middle.y;
    return dx * dx + dy * dy;
  };
  // A stable sort keeps points at equal distance in row order, top row first, so the same area and
  // test give the same point on any standard library.
  std::stable_sort(points.begin(), points.end(),
                   [&](const TPoint& a, const TPoint& b) { return distance(a) < distance(b); });
  for (const TPoint& point : points) {
    if (takes(point)) return point;
  }
  return std::nullopt;
}

// Mixes the seed, the stream's number and the run into one generator. Drops, taps, notices and
// rests get a generator each, so drawing more numbers for one kind of choice does not shift the
// others, and the same three values replay the same choices.
std::mt19937 PlayerStream(std::uint32_t seed, EPlayerStream stream, std::uint32_t run) {
  std::seed_seq sequence{seed, static_cast<std::uint32_t>(stream), run};
  return std::mt19937(sequence);
}

// The first drop and tap rolls are drawn here, because NextDrop reads a roll made beforehand and
// DropMade and TapMade draw the following one.
TSlips::TSlips(std::uint32_t seed, std::uint32_t run)
    : drops(PlayerStream(seed, EPlayerStream::kDrops, run)),
      taps(PlayerStream(seed, EPlayerStream::kTaps, run)),
      notices(PlayerStream(seed, EPlayerStream::kNotices, run)) {
  DropMade(true);
  TapMade(true);
}

// Reads the pending roll without drawing, so asking again before the drag is made gives the same
// answer. Of the 2 * kDropOneIn values, 0 and 1 slip, which is one in kDropOneIn. Roll 0 prefers
// the neighbour and roll 1 the line; each falls back to the other when its own target does not
// exist, and with neither target the drop is as meant.
TSlips::EDrop TSlips::NextDrop(bool toNeighbour, bool backInLine) const {
  if (dropRoll > 1 || (!toNeighbour && !backInLine)) return EDrop::kMeant;
  const bool neighbour = dropRoll == 0 ? toNeighbour : !backInLine;
  return neighbour ? EDrop::kNeighbour : EDrop::kBackInLine;
}

// A roll is used up by a drag that could have slipped. After one that could not, it stays pending,
// so the slip rate holds over real chances instead of being thinned by drags with nowhere wrong to
// go.
void TSlips::DropMade(bool couldSlip) {
  if (couldSlip) dropRoll = drops() % (2 * kDropOneIn);
}

// Keeps an unused roll in the same way as DropMade, with one value in kTapOneIn meaning a slip.
void TSlips::TapMade(bool couldSlip) {
  if (couldSlip) tapSlips = taps() % kTapOneIn == 0;
}

// Both bounds are included, hence the + 1: bounds of 10 and 20 would give a spread of 11 and
// delays from 10 to 20. Unlike the drop and tap rolls, each call draws a number.
int TSlips::NoticeDelay() {
  const auto spread = static_cast<std::uint32_t>(kNoticeFrames[1] - kNoticeFrames[0] + 1);
  return kNoticeFrames[0] + static_cast<int>(notices() % spread);
}

// The first rest is the plain pace, without spread. `slips` stays empty unless the options ask for
// it, so code that uses it must test it first.
TRoadPlayer::TRoadPlayer(TPointer& pointer, TPlayerOptions options)
    : pointer(pointer),
      options(options),
      rest(options.paceFrames),
      paceRandom(PlayerStream(options.seed, EPlayerStream::kRests, options.run)) {
  if (options.slips) slips.emplace(options.seed, options.run);
}

// Returns true in one case: a gesture is ready but `seen` is false. Nothing is then stroked and no
// `made` callback runs, so the same gesture can be decided again later. Otherwise it returns
// false, whether it acted, is still busy or resting, or found nothing to do.
bool TRoadPlayer::Look(TGame& game, int frame, bool seen) {
  if (!game.GetFloor()) return false;
  // Has to come before the busy and rest checks. A need that arises during a gesture or a rest
  // then gets its own frame, and the order of needs reflects when they appeared, not when the hand
  // was next free.
  if (options.style == EStyle::kFirstTime) Notice(*game.GetFloor(), frame);
  if (pointer.IsBusy()) return false;
  if (options.paceFrames > 0) {
    // One thing at a time: the heroine's walk and work count as part of what was done (the
    // first-time person rests from its own gesture, and sends her nowhere while she walks).
    if (options.style == EStyle::kPlanner && game.GetFloor()->GetHeroine(0)->IsWalking())
      restFrom = frame;
    // The rest runs from the later of the last gesture's due frame and the last frame she was seen
    // walking. With a gesture due at 100, a walk seen until 140 and a rest of 30, the next
    // decision falls on frame 170.
    if (frame < std::max(pointer.GetLastDue(), restFrom) + rest) return false;
  }
  // Kept for the tap callback, which copies it into lastTapFrame when the tap is made.
  lookFrame = frame;
  std::optional<TGesture> next = Decide(game, frame);
  if (!next) return false;
  if (!seen) return true;
  // The stroke is handed to the pointer first and counted after. A gesture reaches its `made`
  // callback along this path, so the counters match what the pointer was given.
  pointer.Stroke(frame, next->path, next->holdFrames);
  if (next->made) next->made();
  // A new rest is drawn after a gesture, not on idle looks. A pace of 60 with a spread of 20 gives
  // 40 plus one of 41 values, so 40 to 80 frames. A spread larger than the pace could make the
  // rest negative, which then holds nothing back.
  if (options.paceSpreadFrames > 0) {
    const auto spread = static_cast<std::uint32_t>(options.paceSpreadFrames);
    rest = options.paceFrames - options.paceSpreadFrames +
           static_cast<int>(paceRandom() % (2 * spread + 1));
    rests.push_back(rest);
  }
  return false;
}

// Counts party drags made, including slipped ones and those that were predicted to pick up or
// reach something else.
int TRoadPlayer::GetSeatings() const { return seatings; }

int TRoadPlayer::GetStationTaps() const { return stationTaps; }

int TRoadPlayer::GetOkPresses() const { return okPresses; }

int TRoadPlayer::GetSkipPresses() const { return skipPresses; }

int TRoadPlayer::GetTicketsCombined() const { return ticketsCombined; }

int TRoadPlayer::GetCookingStrokes() const { return cookingStrokes; }

int TRoadPlayer::GetHelperCalls() const { return helperCalls; }

// These calls are counted among the helper calls too, so the two numbers must not be added
// together.
int TRoadPlayer::GetEntertainerCalls() const { return entertainerCalls; }

int TRoadPlayer::GetShopVisits() const { return shopVisits; }

int TRoadPlayer::GetPurchases() const { return purchases; }

const std::vector<TRoadPlayer::TDrop>& TRoadPlayer::GetDrops() const { return drops; }

// Counts drags that had a wrong place to slip to, whether or not they did. The slipped drags are a
// subset of these, so the ratio of the two is the slip rate.
int TRoadPlayer::GetDragChances() const { return dragChances; }

int TRoadPlayer::GetSlippedDrags() const {
  return static_cast<int>(
      std::count_if(drops.begin(), drops.end(), [](const TDrop& drop) { return drop.slipped; }));
}

int TRoadPlayer::GetTapChances() const { return tapChances; }

int TRoadPlayer::GetSlippedTaps() const { return slippedTaps; }

// A deliberate slip that lands where it was steered is not a miss here: the prediction is compared
// with the slip's own target.
int TRoadPlayer::GetMissedAims() const { return missedAims; }

const std::vector<int>& TRoadPlayer::GetRests() const { return rests; }

void TRoadPlayer::SeatOnly(bool on) { seatOnly = on; }

// The drop point matters through the seat nearest to it, so two points on one table can give
// different answers.
bool TRoadPlayer::ColoursFit(const TParty& party, const TEatingStation& table, const TPoint& drop) {
  return ColoursFitFrom(party, table, table.FindNearestSeat(drop));
}

// Tries each seat as the one held, which covers the arrangements a drop on this table could
// produce.
bool TRoadPlayer::ColoursFitSomewhere(const TParty& party, const TEatingStation& table) {
  for (int seat = table.GetFirstSeat(); seat < table.GetEndSeat(); ++seat) {
    if (ColoursFitFrom(party, table, seat)) return true;
  }
  return false;
}

// Finds a place where the pointer would show the given cursor: over a waiting party for the grab
// cursor, over a table for the click cursor, and over neither for any other value. Points under
// shown buttons or the open cooking window are refused throughout.
std::optional<TPoint> TRoadPlayer::HoverPoint(TGameFloor& floor, int cursor) {
  const std::vector<TRect> blocked = Blockers(floor);
  const auto free = [&](const TPoint& p) { return OnScreen(p) && !Inside(blocked, p); };
  if (cursor == TMouseCursor::kGrab) {
    for (TParty* party : floor.GetWaitingLine()) {
      if (party->GetState() != eWaiting || party->IsOnBench()) continue;
      // This returns from inside the loop, so the first standing party off the bench decides the
      // result. If no point on it is free, the answer is nullopt and later parties are not tried.
      return FindPoint(party->GetBounds(),
                       [&](const TPoint& p) { return free(p) && !OverStation(floor, p); });
    }
    return std::nullopt;
  }
  if (cursor == TMouseCursor::kClick) {
    for (TEatingStation* table : floor.GetEatingStations()) {
      // Unlike the grab case, a table without a free point is passed over and the next one is
      // tried. Points over a waiting party are refused, since tables and the line may overlap.
      if (auto point = FindPoint(table->GetBounds(), [&](const TPoint& p) {
            return free(p) && OverStation(floor, p) && !OverWaitingParty(floor, p);
          }))
        return point;
    }
    return std::nullopt;
  }
  return FindPoint(TRect(0, 0, kScreenWidth, kScreenHeight), [&](const TPoint& p) {
    return free(p) && !OverStation(floor, p) && !OverWaitingParty(floor, p);
  });
}

namespace {

// The rectangle mirrored about the vertical line at x, as art drawn flipped is.
TRect Mirrored(const TRect& rect, int x) {
  // The old right edge becomes the new left one, which keeps left below right. A rectangle from 10
  // to 30 mirrored about 15 runs from 0 to 20.
  return TRect(2 * x - rect.right, rect.top, 2 * x - rect.left, rect.bottom);
}

// A guest's body as drawn: mirrored where it faces left.
TRect BodyOf(const TCustomer& member) {
  const TRect body = member.GetBounds();
  // The mirror line is the guest's own position, cut to a whole pixel, and not the middle of the
  // body; art that is not centred on the position therefore moves sideways when flipped.
  return member.IsFacingLeft() ? Mirrored(body, static_cast<int>(member.GetPosition().x)) : body;
}

TRect Union(const std::vector<TRect>& rects) {
  TRect all;
  for (const TRect& rect : rects) {
    // While nothing with any width has been gathered, the next rectangle is taken as it is.
    // Joining it with the default rectangle could stretch the result to a place where nothing is
    // drawn.
    all = all.right > all.left ? TRect::Union(all, rect) : rect;
  }
  return all;
}

}  // namespace

// Gives the rectangle of the picture a person sees, which can differ from the station's own
// bounds. The casts pick the kind of station, and GetBounds serves the kinds not named. An empty
// rectangle means there is nothing to aim at (no spill, a counter without a dish), and AimAt turns
// that into nullopt.
TRect TRoadPlayer::DrawnRect(IStation& station, int part) {
  if (auto* eating = dynamic_cast<TEatingStation*>(&station)) {
    if (part == kSpillPart)
      return eating->IsSpilled() ? SpriteBoundsAt(eating->GetSpillSprite(), eating->GetSpillPoint())
                                 : TRect();
    if (eating->IsTable()) return sim_test::ClothRect(*eating);
    // A bar seat group: the guests on its stools, else the stools.
    std::vector<TRect> drawn;
    // A seated party takes precedence over one hovering there in a drag.
    const TParty* party =
        eating->GetSeatedParty() ? eating->GetSeatedParty() : eating->GetHoverParty();
    if (party) {
      for (const auto& member : party->GetMembers()) drawn.push_back(BodyOf(*member));
    }
    for (int seat = eating->GetFirstSeat(); drawn.empty() && seat < eating->GetEndSeat(); ++seat) {
      if (const TChair* chair = eating->GetChair(seat)) drawn.push_back(chair->GetBounds());
    }
    return Union(drawn);
  }
  if (auto* counter = dynamic_cast<TFoodStation*>(&station)) {
    const TDish* dish = counter->HasFood() ? counter->GetDish() : nullptr;
    if (!dish) return TRect();
    // The plate's bounds are relative to the counter, so they are moved by its position: a plate
    // left of 4 on a counter at x 200 is drawn from 204.
    const TRect plate = dish->GetPlate().GetBounds();
    const TPoint at = counter->GetPosition();
    return TRect(plate.left + at.x, plate.top + at.y, plate.right + at.x, plate.bottom + at.y);
  }
  if (auto* tickets = dynamic_cast<TTicketStation*>(&station))
    return SpriteBoundsAt(tickets->GetArt(), WholePoint(tickets->GetPoint()));
  if (auto* cart = dynamic_cast<TDishCart*>(&station))
    return SpriteBoundsAt(cart->GetArt(), WholePoint(cart->GetPoint()));
  if (auto* snacks = dynamic_cast<TSnackStation*>(&station))
    return CentredBounds(snacks->GetArt(), WholePoint(snacks->GetPoint()));
  if (auto* phone = dynamic_cast<TPhoneStation*>(&station)) {
    // Drawn flipped about its position, which lies at the art's origin.
    const TRect bounds = phone->GetBounds();
    const auto& art = phone->GetArt();
    const TRect frames =
        art && art->GetAnimatedTexture() ? art->GetAnimatedTexture()->GetBounds() : TRect();
    // bounds.left - frames.left recovers the x of the art's origin, the flip line. With bounds
    // from 90 to 150 and a frame left of -10, the origin is 100 and the phone is drawn from 50 to
    // 110.
    return Mirrored(bounds, bounds.left - frames.left);
  }
  // The others' rectangle is their picture's (the dessert shelf, the high chairs, the mop or its
  // bucket, the podium, a prop) or the picture's with even margins above and below (the roses,
  // the drinks), whose middle is the picture's.
  return station.GetBounds();
}

// Picks the one guest whose body lies nearest the middle of the group. The middle of the group
// itself may fall in a gap between guests, where a person would not press.
TRect TRoadPlayer::BodyRect(const TParty& party) {
  std::vector<TRect> bodies;
  for (const auto& member : party.GetMembers()) bodies.push_back(BodyOf(*member));
  // An empty party has to leave here: min_element over no bodies would return the end iterator,
  // which must not be dereferenced below.
  if (bodies.empty()) return TRect();
  const TPoint middle = screen_run::Centre(Union(bodies));
  const auto distance = [&middle](const TRect& body) {
    const TPoint at = screen_run::Centre(body);
    const long long dx = at.x - middle.x;
    const long long dy = at.y - middle.y;
    return dx * dx + dy * dy;
  };
  return *std::min_element(bodies.begin(), bodies.end(), [&](const TRect& a, const TRect& b) {
    return distance(a) < distance(b);
  });
}

// Chooses what to aim at and leaves the choice of point to the overload below. A table is aimed at
// by the middle of its cloth, a spill by the middle of its sprite, and an occupied bar by one
// guest's body.
std::optional<TPoint> TRoadPlayer::AimAt(IStation& station, int part,
                                         const std::vector<TRect>& blocked, int tries) {
  TRect drawn = DrawnRect(station, part);
  auto* table = dynamic_cast<TEatingStation*>(&station);
  const bool cloth = table && table->IsTable() && part != kSpillPart;
  // At a bar, a person aims at one of the guests on the stools, not at the gap between them.
  if (table && !table->IsTable() && part != kSpillPart) {
    const TParty* party = table->GetSeatedParty() ? table->GetSeatedParty() : table->GetHoverParty();
    if (party && !party->GetMembers().empty()) drawn = BodyRect(*party);
  }
  return AimAt(drawn, cloth ? sim_test::ClothMiddle(*table) : screen_run::Centre(drawn), blocked,
               tries);
}

// Lists up to nine points (the middle, the four sides, the four corners of the inner half) and
// keeps those on the screen and not covered. `tries` walks round that list, so after a miss
// another point is used. With nine showing, 10 tries give index 1, the left side. The list shrinks
// as windows cover the thing, so the same count can mean another point later.
std::optional<TPoint> TRoadPlayer::AimAt(const TRect& drawn, const TPoint& middle,
                                         const std::vector<TRect>& blocked, int tries) {
  const auto shows = [&blocked](const TPoint& p) { return OnScreen(p) && !Inside(blocked, p); };
  if (drawn.right <= drawn.left || drawn.bottom <= drawn.top) return std::nullopt;
  // Quarters of the way in from the sides.
  const int left = drawn.left + (drawn.right - drawn.left) / 4;
  // Staying a quarter in from the sides avoids edges where the neighbours may answer the press.
  // For a picture from 100 to 180 the side aims are 120 and 160.
  const int right = drawn.right - (drawn.right - drawn.left) / 4;
  const int top = drawn.top + (drawn.bottom - drawn.top) / 4;
  const int bottom = drawn.bottom - (drawn.bottom - drawn.top) / 4;
  std::vector<TPoint> aims;
  for (const TPoint& aim : {middle, TPoint(left, middle.y), TPoint(right, middle.y),
                            TPoint(middle.x, top), TPoint(middle.x, bottom), TPoint(left, top),
                            TPoint(right, top), TPoint(left, bottom), TPoint(right, bottom)}) {
    if (shows(aim)) aims.push_back(aim);
  }
  // With the nine points covered, the finer grid search may still find an uncovered spot; it
  // returns nullopt when it does not.
  if (aims.empty()) return FindPoint(drawn, shows);
  return aims[static_cast<size_t>(tries) % aims.size()];
}

std::optional<TPoint> TRoadPlayer::GrabAim(const TParty& party, const std::vector<TRect>& blocked,
                                           int tries) {
  const TRect body = BodyRect(party);
  return AimAt(body, screen_run::Centre(body), blocked, tries);
}

// The order is the table's middle first, then the chairs by seat number, and DropPoint indexes
// into it by the number of misses. Covered or missing points are left out, so the list can be
// empty.
std::vector<TPoint> TRoadPlayer::DropAims(TEatingStation& table,
                                          const std::vector<TRect>& blocked) {
  std::vector<TPoint> aims;
  if (const std::optional<TPoint> middle = AimAt(table, 0, blocked)) aims.push_back(*middle);
  for (int seat = table.GetFirstSeat(); seat < table.GetEndSeat(); ++seat) {
    const TChair* chair = table.GetChair(seat);
    if (!chair) continue;
    const TPoint at = chair->GetPosition();
    if (OnScreen(at) && !Inside(blocked, at)) aims.push_back(at);
  }
  return aims;
}

// Tries the possible actions in a fixed priority, and the first that yields a gesture wins. A step
// that cannot act returns nullopt and control falls to the next one, so moving a step changes how
// the player behaves. Windows and tutorial steps go before serving, since they can hold up the
// rest of the play.
TRoadPlayer::TNext TRoadPlayer::Decide(TGame& game, int frame) {
  TGameFloor& floor = *game.GetFloor();
  FW51::TWindow* screen = game.GetParent();
  // Shop has to run before the InShop test below, because it sets the flag that InShop reads.
  if (TNext shop = Shop(game)) return shop;
  if (InShop() || floor.GetLevelPhase() != ePhasePlaying) return std::nullopt;
  // The count rises when the press is made, so the button is tried on each look until one press
  // has gone through, and not again after that.
  if (options.skipTutorial && skipPresses == 0) {
    if (TNext skip = Press(screen, kSkipButton, skipPresses)) return skip;
  }
  if (TNext ok = Press(screen, kOkButton, okPresses)) return ok;
  if (TNext call = CallHelper(floor)) return call;
  if (TNext tutorial = FollowTutorial(floor)) return tutorial;
  // With seatOnly set, even the first-time person uses the planner's seating, and stops there. The
  // shop, the buttons, the helper call and the tutorial steps above still run.
  if (options.style == EStyle::kFirstTime && !seatOnly) return ServeInOrder(floor, frame);
  if (TNext seat = SeatNext(floor)) return seat;
  if (seatOnly) return std::nullopt;
  // Tickets of one dish cook together.
  if (!TutorialOn(floor)) {
    if (TNext combine = CombineTickets(floor.GetOven())) return combine;
  }
  if (TNext serve = Serve(floor, frame)) return serve;
  return CookSpicedDish(floor.GetOven());
}

// Rebuilds the table of needs from what is asked now. A need still present keeps its frame, a new
// one gets the current frame plus a delay, and one that is gone is dropped, so it counts as new if
// it returns. With a delay of 12, a need first seen at frame 100 is acted on from frame 112.
void TRoadPlayer::Notice(TGameFloor& floor, int frame) {
  std::map<TNeed, int> noticed;
  for (const TNeed& need : NeedsNow(floor)) {
    const auto known = needsNoticed.find(need);
    if (known != needsNoticed.end()) {
      noticed.emplace(need, known->second);
    } else if (!noticed.count(need)) {
      // The count test above keeps a need listed twice in one look from drawing a second delay,
      // which would shift the later numbers of the notice stream.
      noticed.emplace(need, frame + (slips ? slips->NoticeDelay() : 0));
    }
  }
  needsNoticed = std::move(noticed);
}

// Lists needs as pairs of kind and whose. Needs of a party carry the party's id; dirty tables,
// spills and props carry a station id. Meet and Noticed must read the id in the same way, or they
// would look up the wrong thing.
std::vector<TRoadPlayer::TNeed> TRoadPlayer::NeedsNow(TGameFloor& floor) {
  std::vector<TNeed> needs;
  const auto id = [](const IStation* of) { return static_cast<std::int64_t>(of->GetStationId()); };
  int walked = 0;
  for (const TParty* party : floor.GetWaitingLine()) {
    // Only the front of the line counts, and parties that are not yet standing use up places in it
    // too.
    if (walked++ >= TGame::kActiveLineParties) break;
    if (Standing(*party)) needs.emplace_back(kSeatNeed, party->GetPartyId());
  }
  const std::vector<TFoodStation*>& counters = floor.GetFoodCounters();
  for (TEatingStation* table : floor.GetEatingStations()) {
    const TParty* party = table->GetSeatedParty();
    // A finished party asks for nothing more, so its table falls to the other branch and counts as
    // dirty if it is. A spill is listed separately, whoever sits there.
    if (party && !party->IsFinished()) {
      const std::int64_t who = party->GetPartyId();
      const bool cooked =
          std::any_of(counters.begin(), counters.end(), [table](const TFoodStation* counter) {
            return counter->HasFood() && counter->GetTableId() == table->GetTableId();
          });
      // The questions are independent: one party can want a photo and a snack at the same time and
      // then gets two entries, each with its own noticed frame.
      const std::pair<bool, ENeed> asks[] = {
          {party->GetState() == eReady, kOrderNeed},
          {party->GetState() == eOrdered && cooked, kFoodNeed},
          {party->GetState() == eCheck, kCheckNeed},
          {party->WantsPhoto(), kPhotoNeed},
          {party->GetState() == eOrderDessert, kDessertNeed},
          {party->GetSnackRequest() == 0, kSnackNeed},
          {party->GetSnackRequest() == 1, kSnack2Need},
          {table->BabiesWantingHighChairs() > 0, kHighChairNeed},
      };
      for (const auto& [asked, need] : asks) {
        if (asked) needs.emplace_back(need, who);
      }
    } else if (table->IsDirty()) {
      needs.emplace_back(kDirtyNeed, id(table));
    }
    if (table->IsSpilled()) needs.emplace_back(kSpillNeed, id(table));
  }
  for (const auto& prop : floor.GetFlyingObjects()) {
    if (!prop->IsInTheAir() && !prop->IsTaken()) needs.emplace_back(kPropNeed, id(prop.get()));
  }
  return needs;
}

// The first-time person's turn: seat while she walks, otherwise deliver what she carries, then
// meet needs by the frame they were noticed, and use the extras when nothing else gave a gesture.
// Each stage passes over what cannot be tapped now.
TRoadPlayer::TNext TRoadPlayer::ServeInOrder(TGameFloor& floor, int frame) {
  TNelo& nelo = *floor.GetHeroine(0);
  // The needs noticed by now, the one noticed first first (those noticed at once, by kind and
  // whose).
  std::vector<std::pair<int, TNeed>> order;
  for (const auto& [need, noticed] : needsNoticed) {
    if (noticed <= frame) order.emplace_back(noticed, need);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // While she walks (or charges the podium), only the line's parties, seated by the player's
  // own hand.
  if (nelo.IsWalking() || ChargingPodium(floor, nelo)) {
    for (const auto& [noticed, need] : order) {
      if (need.first != kSeatNeed) continue;
      if (TNext seat = Meet(floor, nelo, need)) return seat;
    }
    return std::nullopt;
  }
  // What she carries goes where it is wanted first (a ticket to the kitchen before what goes to
  // a table), to the table that asked first of those whose need of it was noticed.
  std::vector<TWanted> carried;
  // `chain` is false, so she does not gather more of the same kind first. The predicate hides
  // tables whose wish has not been noticed yet, which keeps this player from acting on something
  // it could not know.
  WantCarried(floor, nelo, false, carried, [this, frame](ENeed need, const TEatingStation& table) {
    return Noticed(need, table, frame);
  });
  // When the table's party was first seen to ask for something; a need not noticed yet by the
  // frame counts for nothing.
  const auto asked = [this, frame](const TWanted& wanted) {
    // A station without a seated party, such as the ticket station or the cart, yields -1 and
    // sorts before the tables. With tables first noticed at 40 and 25, the order is station, the
    // table of 25, the table of 40. A table with nothing noticed gets the largest int and comes
    // last.
    const auto* table = dynamic_cast<const TEatingStation*>(wanted.station);
    const TParty* party = table ? table->GetSeatedParty() : nullptr;
    if (!party) return -1;
    int first = std::numeric_limits<int>::max();
    for (const auto& [need, noticed] : needsNoticed) {
      if (AtTable(need.first) && need.second == party->GetPartyId() && noticed <= frame)
        first = std::min(first, noticed);
    }
    return first;
  };
  std::stable_sort(carried.begin(), carried.end(),
                   [&asked](const TWanted& a, const TWanted& b) { return asked(a) < asked(b); });
  // The cart is added last, as the way out when her hands are full or hold a stray item, so a
  // useful delivery is tried before it.
  if (!HandFree(nelo) || HoldsStray(nelo)) Want(carried, floor.GetDishCart());
  for (const TWanted& wanted : carried) {
    if (TNext tap = TapStation(floor, wanted)) return tap;
  }
  // The needs below mostly start with picking something up, so with full hands and no delivery
  // possible she waits.
  if (!HandFree(nelo)) return std::nullopt;
  // Then the needs, the one noticed first first. One whose press misses what it aims at is
  // put off, as if noticed anew: the needs noticed before it come first next time.
  for (const auto& [noticed, need] : order) {
    TNext next = Meet(floor, nelo, need);
    if (!next) continue;
    if (next->missesAim) {
      // The old callback is moved into the new one before it is replaced, so the press is still
      // counted. Of two needs noticed at 100 and 130, a miss on the first at frame 200 moves it to
      // 200, and the one of 130 goes first next time. Without this a covered target would be
      // pressed over and over.
      next->made = [this, made = std::move(next->made), need = need, frame] {
        if (made) made();
        needsNoticed[need] = frame;
      };
    }
    return next;
  }
  // With nothing waiting: the day's extras, and the spiced dish cooked by hand.
  std::vector<TWanted> extras;
  WantPhone(floor, nelo, extras);
  if (options.usePodium) WantPodium(floor, extras);
  WantExtras(floor, nelo, extras);
  for (const TWanted& wanted : extras) {
    if (TNext tap = TapStation(floor, wanted)) return tap;
  }
  return CookSpicedDish(floor.GetOven());
}

// A need that belongs to a party is looked up by party id, a spill by the table's station id. An
// empty table has no party to ask for it, so the answer is false.
bool TRoadPlayer::Noticed(ENeed need, const TEatingStation& table, int frame) const {
  const TParty* party = table.GetSeatedParty();
  if (AtTable(need) && !party) return false;
  const std::int64_t whose = AtTable(need) ? party->GetPartyId() : table.GetStationId();
  const auto known = needsNoticed.find({need, whose});
  return known != needsNoticed.end() && known->second <= frame;
}

// Turns one need into the gesture that starts to meet it, or nullopt when that is not possible
// now, and the caller then goes on to the next need. For things that must be fetched this is the
// tap on their source; bringing them to the table is a later turn through WantCarried.
TRoadPlayer::TNext TRoadPlayer::Meet(TGameFloor& floor, TNelo& nelo, const TNeed& need) {
  const auto partyTable = [&floor, &need]() -> TEatingStation* {
    for (TEatingStation* table : floor.GetEatingStations()) {
      const TParty* party = table->GetSeatedParty();
      if (party && party->GetPartyId() == need.second) return table;
    }
    return nullptr;
  };
  // She does not fetch a second item of a kind she already holds. The wish stays in the table of
  // needs while she carries the first one over.
  const auto fetch = [&](IStation* station, int kind) -> TNext {
    if (!station || nelo.HasItem(kind, -1)) return std::nullopt;
    return TapStation(floor, {station});
  };
  switch (need.first) {
    case kSeatNeed:
      // The party is looked up again by id, as it may have left the line since the need was
      // listed.
      for (TParty* party : floor.GetWaitingLine()) {
        if (party->GetPartyId() == need.second) return SeatFirstFit(floor, *party);
      }
      return std::nullopt;
    case kOrderNeed:
    case kCheckNeed:
    case kPhotoNeed:
      return TapStation(floor, {partyTable()});
    // The tap goes to the counter, not the table. FoodFor already leaves out food for a table
    // whose food she holds, so no second trip is made for it.
    case kFoodNeed: {
      const TEatingStation* table = partyTable();
      for (TFoodStation* counter : FoodFor(floor, nelo)) {
        if (table && counter->GetTableId() == table->GetTableId())
          return TapStation(floor, {counter});
      }
      return std::nullopt;
    }
    case kDessertNeed:
      return floor.GetDessertStation()->IsEnabled() ? fetch(floor.GetDessertStation(), eDessert)
                                                    : std::nullopt;
    case kSnackNeed:
    case kSnack2Need: {
      const int variant = need.first == kSnackNeed ? 0 : 1;
      TSnackStation* snacks = floor.GetSnackStation(variant);
      return snacks && snacks->IsEnabled() ? fetch(snacks, eSnack + variant) : std::nullopt;
    }
    case kHighChairNeed: {
      THighChairStation& chairs = floor.GetHighChairStation();
      return chairs.IsEnabled() ? fetch(&chairs, eHighChair) : std::nullopt;
    }
    // Both kinds store a station id in the need, so one lookup serves them. TapStation turns down
    // a null result, which covers a prop that has gone.
    case kDirtyNeed:
    case kPropNeed:
      return TapStation(floor, {floor.FindStation(static_cast<IStation::TStationId>(need.second))});
    case kSpillNeed: {
      TMopStation& mop = floor.GetMopStation();
      return mop.IsEnabled() ? fetch(&mop, eMop) : std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// Takes the nearest table to the line that can seat the party and has a point to drop on, without
// weighing colours or spare seats as TablesFor does. Colours count only where the level demands
// them.
TRoadPlayer::TNext TRoadPlayer::SeatFirstFit(TGameFloor& floor, TParty& party) {
  if (!MaySeat(floor) || !Standing(party)) return std::nullopt;
  const bool mustMatch = floor.GetLevelManager()->MustMatchColours();
  const std::vector<TRect> blocked = Blockers(floor);
  for (TEatingStation* table : TablesByTheLine(floor)) {
    if (!floor.CanSeatParty(&party, table, true)) continue;
    const std::optional<TPoint> drop = DropPoint(party, *table, blocked, mustMatch);
    if (!drop) continue;
    if (slips) return SlipOrDrag(floor, party, *drop, blocked, *table);
    return DragParty(floor, party, *drop, blocked, *table, {table});
  }
  return std::nullopt;
}

// Works out both possible wrong drops before asking for the roll, since NextDrop has to know which
// of them exist. The real drop point is kept for the case where no slip is due.
TRoadPlayer::TNext TRoadPlayer::SlipOrDrag(TGameFloor& floor, const TParty& party,
                                           const TPoint& drop, const std::vector<TRect>& blocked,
                                           TEatingStation& meant) {
  // Onto the nearest table as drawn.
  std::optional<TPoint> there;
  TEatingStation* next = nullptr;
  // Stops at the nearest neighbour with an uncovered point. `next` is set even for a table that
  // had none, so `there` is what tells whether the pair can be used.
  for (TEatingStation* other : Neighbours(floor, meant)) {
    there = AimAt(*other, 0, blocked);
    next = other;
    if (there) break;
  }
  // Let go on the way, on no table as drawn and off the bench.
  std::optional<TPoint> letGo;
  const auto grabTries = grabMisses.find(party.GetPartyId());
  // The same grab point that DragParty will compute, so the places checked below lie on the path
  // the drag will take.
  const std::optional<TPoint> grab =
      GrabAim(party, blocked, grabTries == grabMisses.end() ? 0 : grabTries->second);
  TWaitingBench& bench = floor.GetBench();
  constexpr int kEighths = 8;
  // Looks from half way back towards the grab point. With a grab at x 100 and a drop at x 500 it
  // tries 300, 250, 200, 150 and 100, and stops at the first place that is on the screen,
  // uncovered and clear of tables and an enabled bench.
  for (int part = kEighths / 2; grab && !letGo && part >= 0; --part) {
    const TPoint p(grab->x + (drop.x - grab->x) * part / kEighths,
                   grab->y + (drop.y - grab->y) * part / kEighths);
    if (OnScreen(p) && !Inside(blocked, p) && !TableDrawnAt(floor, p) &&
        !(bench.IsEnabled() && bench.GetBounds().Contains(p)))
      letGo = p;
  }
  // The aim starts out as a slip, and the default branch below clears that mark when the drop goes
  // where it was meant.
  TDragAim aim{&meant, there.has_value() || letGo.has_value(), true};
  switch (slips->NextDrop(there.has_value(), letGo.has_value())) {
    case TSlips::EDrop::kNeighbour:
      aim.aimed = next;
      return DragParty(floor, party, *there, blocked, meant, aim);
    case TSlips::EDrop::kBackInLine:
      // A null aim tells DragParty that landing on no table is the intended result, so it is not
      // counted as a miss.
      aim.aimed = nullptr;
      return DragParty(floor, party, *letGo, blocked, meant, aim);
    default:
      aim.slipped = false;
      return DragParty(floor, party, drop, blocked, meant, aim);
  }
}

// The other tables, nearest first by the middles of their bounds. The table itself is left out, or
// it would come first at distance 0.
std::vector<TEatingStation*> TRoadPlayer::Neighbours(TGameFloor& floor, TEatingStation& table) {
  const TPoint centre = screen_run::Centre(table.GetBounds());
  const auto distance = [&centre](TEatingStation* other) {
    const TPoint at = screen_run::Centre(other->GetBounds());
    const long long dx = at.x - centre.x;
    const long long dy = at.y - centre.y;
    return dx * dx + dy * dy;
  };
  std::vector<TEatingStation*> others;
  for (TEatingStation* other : floor.GetEatingStations()) {
    if (other != &table) others.push_back(other);
  }
  std::stable_sort(others.begin(), others.end(), [&](TEatingStation* a, TEatingStation* b) {
    return distance(a) < distance(b);
  });
  return others;
}

// Tests the chairs besides the drawn rectangle, because a cloth alone does not cover the seats
// around it.
bool TRoadPlayer::TableDrawnAt(TGameFloor& floor, const TPoint& point) {
  for (TEatingStation* table : floor.GetEatingStations()) {
    if (DrawnRect(*table).Contains(point)) return true;
    for (int seat = table->GetFirstSeat(); seat < table->GetEndSeat(); ++seat) {
      const TChair* chair = table->GetChair(seat);
      if (chair && chair->GetBounds().Contains(point)) return true;
    }
  }
  return false;
}

// Predicts which party a press at the point picks up. A station there wins over the parties, and
// standing parties win over those on the bench. The count restarts for the second pass, so both
// passes look at the same front part of the line.
const TParty* TRoadPlayer::PickedAt(TGameFloor& floor, const TPoint& point) {
  if (OverStation(floor, point)) return nullptr;
  for (const bool onBench : {false, true}) {
    int walked = 0;
    for (const TParty* party : floor.GetWaitingLine()) {
      if (walked++ >= TGame::kActiveLineParties) break;
      if (party->IsOnBench() == onBench && party->GetBounds().Contains(point)) return party;
    }
  }
  return nullptr;
}

// Predicts the table a dropped party reaches. One that contains the point but cannot seat the
// party does not end the search, so where drop areas overlap the next table still gets its turn.
const TEatingStation* TRoadPlayer::DropTableAt(TGameFloor& floor, const TParty& party,
                                               const TPoint& point) {
  for (const TEatingStation* table : floor.GetEatingStations()) {
    if (table->GetDropBounds().Contains(point) && floor.CanSeatParty(&party, table, true))
      return table;
  }
  return nullptr;
}

std::vector<TEatingStation*> TRoadPlayer::TablesByTheLine(TGameFloor& floor) {
  const FW51::TVec2 head =
      TRestaurantLayout::GetStationPos(TRestaurantLayout::GetInstance(), eQueue);
  const auto distance = [&head](TEatingStation* table) {
    const TPoint centre = screen_run::Centre(table->GetBounds());
    const double dx = centre.x - head.x;
    const double dy = centre.y - head.y;
    return dx * dx + dy * dy;
  };
  // A copy is sorted, so the floor's own order, which other lookups here depend on, stays as it
  // is.
  std::vector<TEatingStation*> tables = floor.GetEatingStations();
  std::stable_sort(tables.begin(), tables.end(),
                   [&](TEatingStation* a, TEatingStation* b) { return distance(a) < distance(b); });
  return tables;
}

// Looks for an open phone panel and prefers the entertainer's button to the other helpers. Slot
// numbers count from 0 and button names from 1, so a slot kind at index 2 belongs to "phone3".
TRoadPlayer::TNext TRoadPlayer::CallHelper(TGameFloor& floor) {
  const auto& kinds = floor.GetPhoneStation().GetSlotKinds();
  FW51::TWindow* top = screen_run::Top();
  for (const char* name : TPhoneStation::kPanels) {
    FW51::TWindow* panel = top ? top->FindChild(name, -1) : nullptr;
    if (!panel || !panel->IsActive()) continue;
    for (size_t slot = 0; slot < kinds.size(); ++slot) {
      if (kinds[slot] != TPhoneStation::eCallEntertainer) continue;
      const std::string button = "phone" + std::to_string(slot + 1);
      if (TNext call = Press(panel, button.c_str(), entertainerCalls)) {
        // Replaces the callback from Press, which would raise just one of the two counters.
        call->made = [this] {
          ++helperCalls;
          ++entertainerCalls;
        };
        return call;
      }
    }
    for (const char* helper : {"phone1", "phone2", "phone3", "phone4"}) {
      if (TNext call = Press(panel, helper, helperCalls)) return call;
    }
  }
  return std::nullopt;
}

// `count` is captured by reference and raised when the gesture is made, so it must outlive the
// gesture; the callers here pass members. The press goes to the middle of the clipped rectangle,
// the part of the button that shows.
TRoadPlayer::TNext TRoadPlayer::Press(FW51::TWindow* window, const char* name, int& count) {
  FW51::TButton* button = ShownButton(window, name);
  if (!button) return std::nullopt;
  return TGesture{
      {screen_run::Centre(button->GetClippedRect())}, kGestureFrames, [&count] { ++count; }};
}

FW51::TWindow* TRoadPlayer::OpenShop() {
  FW51::TWindow* top = screen_run::Top();
  return top ? top->FindChild(kShop, -1) : nullptr;
}

bool TRoadPlayer::InShop() const { return inShop; }

// Runs one visit to the shop over several looks: press the way in, press an offer twice, then
// press on. Outside endless mode it does nothing but clear inShop, which lets Decide go on with
// the level.
TRoadPlayer::TNext TRoadPlayer::Shop(TGame& game) {
  inShop = false;
  if (game.GetFloor()->GetLevelManager()->GetMode() != TLevelManager::kEndlessMode)
    return std::nullopt;
  FW51::TWindow* picker = OpenShop();
  if (!picker) {
    // While the picker is closed, the state of a visit is reset, so the next visit starts with no
    // presses and may buy again.
    boughtInShop = false;
    offerPresses = 0;
    return Press(game.GetParent(), "upgrade", shopVisits);
  }
  inShop = true;
  if (!boughtInShop) {
    for (const char* slot : {"upgrade0", "upgrade1", "upgrade2"}) {
      FW51::TButton* offer = ShownButton(picker, slot);
      if (!offer || offer->GetWidth() <= 0) continue;
      // The first press raises offerPresses to 1 and returns; the second counts the purchase and
      // ends the buying for this visit. If no offer is shown with any width, the loop falls
      // through to the continue button.
      return TGesture{{screen_run::Centre(offer->GetClippedRect())}, kGestureFrames, [this] {
                        if (++offerPresses < 2) return;
                        ++purchases;
                        boughtInShop = true;
                      }};
    }
  }
  return Press(picker, "continue", otherPresses);
}

bool TRoadPlayer::TutorialOn(TGameFloor& floor) {
  return floor.GetTutorial() && floor.GetTutorial()->IsEnabled();
}

TRoadPlayer::TNext TRoadPlayer::FollowTutorial(TGameFloor& floor) {
  const ITutorial* tutorial = floor.GetTutorial();
  if (!tutorial || !tutorial->IsEnabled()) return std::nullopt;
  // Ticket steps are tested before the cooking steps, and the result is returned even when no pair
  // can be combined, so the cooking test is not reached during a ticket step.
  if (tutorial->AllowsEvent(eTutorialTicketDragBegan, -1) ||
      tutorial->AllowsEvent(eTutorialTicketsCombined, -1))
    return CombineTickets(floor.GetOven());
  if (!tutorial->IsOutsideCookingSteps()) return CookByHand(floor.GetOven());
  return std::nullopt;
}

// Looks for two chains of the same dish and drags the later one onto the earlier. With dishes A
// cooking and B, B waiting, the result is a drag from place 2 onto place 1.
TRoadPlayer::TNext TRoadPlayer::CombineTickets(TOven& oven) {
  const auto& positions = oven.GetTicketPositions();
  // The cooking chain takes index 0 even when it is null, because the ticket positions are
  // numbered the same way. Leaving it out would shift the waiting tickets by one place.
  std::vector<const TKitchenOrder*> chains{oven.GetCookingChain()};
  for (const auto& chain : oven.GetWaitingChains()) chains.push_back(chain.get());
  const auto point = [&positions](size_t index) {
    return TPoint(static_cast<int>(positions[index].x), static_cast<int>(positions[index].y));
  };
  for (size_t from = 1; from < chains.size() && from < positions.size(); ++from) {
    for (size_t onto = 0; onto < from; ++onto) {
      if (!chains[onto] || !chains[onto]->dish || !chains[from]->dish ||
          !chains[onto]->dish->IsSameDish(*chains[from]->dish))
        continue;
      return TGesture{DragPath(point(from), point(onto)), kGestureFrames,
                      [this] { ++ticketsCombined; }};
    }
  }
  return std::nullopt;
}

// Makes the next stroke for the dish in the cooking window. If the window is closed, the toggle
// button is pressed instead and the stroke waits for a later look. Nullopt means there is no dish,
// or the current step has no ingredient that accepts a gesture.
TRoadPlayer::TNext TRoadPlayer::CookByHand(TOven& oven, int holdFrames) {
  TCookingGestureWindow* window = oven.GetWindow();
  TDish* dish = window ? window->GetDish() : nullptr;
  if (!dish) return std::nullopt;
  if (!window->IsOpen()) {
    return Press(screen_run::Top(), TOven::kToggleButton, otherPresses);
  }
  TCookingStep* step = dish->GetStep(dish->GetCurrentStepIndex());
  TCookingGestureIngredient* slot = nullptr;
  // Takes the first slot with a gesture mask other than zero. A null step keeps the loop from
  // running at all.
  for (int index = 0; step && !slot && index < TCookingStep::kSlotCount; ++index) {
    TCookingGestureIngredient* ingredient = step->GetSlot(index);
    if (ingredient && ingredient->GetGestureMask() != 0) slot = ingredient;
  }
  if (!slot) return std::nullopt;
  const TRect dishRect = window->GetScreenDishRect();
  TRect bounds = slot->GetBounds();
  TPoint corner(bounds.left, bounds.top);
  TPoint far(bounds.right, bounds.bottom);
  window->LocalToGlobal(corner);
  window->LocalToGlobal(far);
  // The ingredient is clipped to the dish area so that strokes stay inside it. When nothing is
  // left of it there, the whole dish area is used, since a stroke needs a place to start.
  bounds = TRect::Intersection(TRect(corner.x, corner.y, far.x, far.y), dishRect);
  if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) bounds = dishRect;
  std::vector<TPoint> path =
      CookingStroke(*slot, window->GetDock(), bounds, screen_run::Centre(dishRect));
  // Only a pan wants the press held; a tap is a tap.
  const int hold = dynamic_cast<TFriedIngredient*>(slot) ? kHoldFrames : holdFrames;
  return TGesture{std::move(path), hold, [this] { ++cookingStrokes; }};
}

// Applies to the chain that is cooking now and to dishes with a power-up ingredient; other dishes
// are left alone.
TRoadPlayer::TNext TRoadPlayer::CookSpicedDish(TOven& oven) {
  const TKitchenOrder* chain = oven.GetCookingChain();
  if (!chain || !chain->dish || !HasSpice(*chain->dish)) return std::nullopt;
  return CookByHand(oven, kGestureFrames);
}

// Looks through the whole dish and not just the current step, so cooking by hand starts before the
// step with the spice is reached and goes on after it. Empty slots are harmless, as a cast of null
// gives null.
bool TRoadPlayer::HasSpice(TDish& dish) {
  for (int index = 0; index < dish.GetStepCount(); ++index) {
    TCookingStep* step = dish.GetStep(index);
    for (int slot = 0; step && slot < TCookingStep::kSlotCount; ++slot) {
      if (dynamic_cast<TPowerUpIngredient*>(step->GetSlot(slot))) return true;
    }
  }
  return false;
}

// Turns an ingredient's gesture mask into pointer positions. The tests are in order of precedence:
// stirring, rolling, flicking, pinching, dragging, and a single point as a tap for the rest. A
// mask with several bits gets the first of these that fits.
std::vector<TPoint> TRoadPlayer::CookingStroke(TCookingGestureIngredient& slot, EDock dock,
                                               const TRect& area, const TPoint& dishCentre) {
  const std::int32_t mask = slot.GetGestureMask();
  const TPoint middle = screen_run::Centre(area);
  // The radii are a quarter of the area, but at least 2 pixels, so that a stroke on a tiny
  // ingredient still moves.
  const int rx = std::max(2, (area.right - area.left) / 4);
  const int ry = std::max(2, (area.bottom - area.top) / 4);
  if (auto* soup = dynamic_cast<TSoupIngredient*>(&slot); soup && (mask & eDrag)) {
    // Two turns, clockwise on the screen for direction 1.
    std::vector<TPoint> path;
    const double turn = soup->GetDirection() < 0 ? -1.0 : 1.0;
    // Steps of 30 degrees, 24 of them, make 720 degrees; with k = 0 included the path has 25
    // points and ends where it began, to the right of the middle.
    for (int k = 0; k <= 24; ++k) {
      const double a = turn * k * 3.14159265358979 / 6.0;
      path.emplace_back(middle.x + static_cast<int>(std::lround(rx * std::cos(a))),
                        middle.y + static_cast<int>(std::lround(ry * std::sin(a))));
    }
    return path;
  }
  const bool across = dock == eDockLeft || dock == eDockRight;
  if (mask & eRoll) {
    // Back and forth across the edge.
    std::vector<TPoint> path{middle};
    // Swings to one side and the other three times each. For a dock on the left or right it moves
    // in x, at right angles to the flick below, which moves in y there.
    for (int k = 0; k < 6; ++k) {
      const int sign = k % 2 == 0 ? 1 : -1;
      path.emplace_back(across ? middle.x + sign * rx : middle.x,
                        across ? middle.y : middle.y + sign * ry);
    }
    return path;
  }
  if (mask & (eFlickLeftUp | eFlickRightDown)) {
    // Along the edge: up or down on a side, left or right on the top or bottom.
    const int sign = (mask & eFlickLeftUp) ? -1 : 1;
    std::vector<TPoint> path{middle};
    // Multiplying before dividing keeps the last sample exact. With an rx of 40 and four samples
    // the offsets would be 10, 20, 30 and 40.
    for (int k = 1; k <= kFlickSamples; ++k) {
      path.emplace_back(across ? middle.x : middle.x + sign * rx * k / kFlickSamples,
                        across ? middle.y + sign * ry * k / kFlickSamples : middle.y);
    }
    return path;
  }
  if (mask & ePinch) {
    // From the ingredient three quarters of the way to the step's middle: every move goes
    // toward it, the last one too.
    const TPoint from = middle == dishCentre ? TPoint(middle.x + rx, middle.y + ry) : middle;
    // An ingredient lying on the dish's middle would give a path of no length, so its start is
    // first moved off by rx and ry.
    std::vector<TPoint> path{from};
    for (int leg = 1; leg <= 3; ++leg) {
      path.emplace_back(from.x + (dishCentre.x - from.x) * leg / 4,
                        from.y + (dishCentre.y - from.y) * leg / 4);
    }
    return path;
  }
  if (mask & eDrag) return {middle, TPoint(middle.x + rx, middle.y)};
  return {middle};
}

// Five points, ends included, so the pointer is seen to move and does not jump. From x 10 to x 50
// they are 10, 20, 30, 40 and 50; the last equals `to` exactly, since the division by kLegs
// cancels.
std::vector<TPoint> TRoadPlayer::DragPath(const TPoint& from, const TPoint& to) {
  constexpr int kLegs = 4;
  std::vector<TPoint> path{from};
  for (int leg = 1; leg <= kLegs; ++leg)
    path.emplace_back(from.x + (to.x - from.x) * leg / kLegs,
                      from.y + (to.y - from.y) * leg / kLegs);
  return path;
}

// The planner's seating: the first party in the front of the line that can be dragged to some
// table. A party without a drop point or a grab point is passed over, so it does not hold up those
// behind it.
TRoadPlayer::TNext TRoadPlayer::SeatNext(TGameFloor& floor) {
  if (!MaySeat(floor)) return std::nullopt;
  const bool mustMatch = floor.GetLevelManager()->MustMatchColours();
  const std::vector<TRect> blocked = Blockers(floor);
  int walked = 0;
  for (TParty* party : floor.GetWaitingLine()) {
    if (walked++ >= TGame::kActiveLineParties) break;
    if (!Standing(*party)) continue;
    std::optional<TPoint> drop;
    TEatingStation* at = nullptr;
    for (const bool matching : {true, false}) {
      // The first pass accepts only drop points whose colours fit, over the whole list of tables.
      // The second takes any colours, and is skipped when a point was found or the level insists
      // on matching.
      if (drop || (mustMatch && !matching)) continue;
      for (TEatingStation* table : TablesFor(floor, *party)) {
        drop = DropPoint(*party, *table, blocked, matching);
        at = table;
        if (drop) break;
      }
    }
    if (!drop) continue;
    if (TNext seat = DragParty(floor, *party, *drop, blocked, *at, {at})) return seat;
  }
  return std::nullopt;
}

// A floor without a tutorial allows seating. The drag state must be 0, so no new drag starts while
// one is in progress.
bool TRoadPlayer::MaySeat(TGameFloor& floor) {
  const ITutorial* tutorial = floor.GetTutorial();
  return (!tutorial || tutorial->AllowsSeating()) && floor.GetDragState() == 0;
}

// A party counts once it is waiting, has a real size and lies wholly on the screen; one still
// partly outside is left until it has come in.
bool TRoadPlayer::Standing(const TParty& party) {
  const TRect bounds = party.GetBounds();
  return party.GetState() == eWaiting && bounds.right > bounds.left && OnScreen(bounds);
}

// Filters the table's aims by colour if asked, then picks by the number of earlier misses at this
// table. With three aims left and four misses the index is 4 % 3 = 1. Nullopt sends the caller to
// another table.
std::optional<TPoint> TRoadPlayer::DropPoint(const TParty& party, TEatingStation& table,
                                             const std::vector<TRect>& blocked,
                                             bool matching) const {
  std::vector<TPoint> aims;
  for (const TPoint& aim : DropAims(table, blocked)) {
    if (!matching || ColoursFit(party, table, aim)) aims.push_back(aim);
  }
  if (aims.empty()) return std::nullopt;
  const auto missed = dropMisses.find(table.GetStationId());
  return aims[missed == dropMisses.end() ? 0 : static_cast<size_t>(missed->second) % aims.size()];
}

// Builds the drag and works out beforehand whom it will pick up and where that party will land.
// The outcome goes into the callback as values and ids, not party pointers, and is recorded when
// the drag is made.
TRoadPlayer::TNext TRoadPlayer::DragParty(TGameFloor& floor, const TParty& party,
                                          const TPoint& drop, const std::vector<TRect>& blocked,
                                          const TEatingStation& meant, const TDragAim& aim) {
  const auto grabTries = grabMisses.find(party.GetPartyId());
  const std::optional<TPoint> grab =
      GrabAim(party, blocked, grabTries == grabMisses.end() ? 0 : grabTries->second);
  if (!grab) return std::nullopt;
  const TParty* picked = PickedAt(floor, *grab);
  const TEatingStation* dropped = picked ? DropTableAt(floor, *picked, drop) : nullptr;
  // An id of -1 stands for nobody picked up or no table reached.
  const TDrop made{party.GetPartyId(), meant.GetTableId(), picked ? picked->GetPartyId() : -1,
                   dropped ? dropped->GetTableId() : -1, aim.slipped};
  // Dropped on a table that cannot seat the party, it goes back in line as the game has it: the
  // aim was met.
  const TEatingStation* seatsAimed =
      aim.aimed && picked && floor.CanSeatParty(picked, aim.aimed, true) ? aim.aimed : nullptr;
  const bool missed = picked != &party || dropped != seatsAimed;
  const bool couldSlip = aim.couldSlip;
  // A person who missed what it aimed at aims at another point of it next time.
  const bool missedGrab = picked != &party;
  // A miss is blamed on one end only: if the wrong party was picked up, the drop is not judged.
  // Slipped drops are left out too, so they do not turn later drops away from a good point.
  const bool missedDrop = !missedGrab && !aim.slipped && dropped != seatsAimed;
  const IStation::TStationId table = meant.GetStationId();
  TGesture drag{DragPath(*grab, drop), kGestureFrames,
                [this, made, missed, missedGrab, missedDrop, table, couldSlip] {
                  ++seatings;
                  drops.push_back(made);
                  missedAims += missed ? 1 : 0;
                  if (missedGrab) ++grabMisses[made.party];
                  if (missedDrop) ++dropMisses[table];
                  dragChances += couldSlip ? 1 : 0;
                  if (slips) slips->DropMade(couldSlip);
                }};
  drag.missesAim = missedGrab || missedDrop;
  return drag;
}

// Seats the party in thought and compares colours. The last member gets the held seat and the
// others the seats before it. At a table the count wraps round: seats 0 to 3, three guests and
// held seat 1 give 3, 0, 1. At a bar it is pushed along instead: held seat 0 gives 0, 1, 2.
bool TRoadPlayer::ColoursFitFrom(const TParty& party, const TEatingStation& table, int heldSeat) {
  const int n = party.GetMemberCount();
  const int firstSeat = table.GetFirstSeat();
  const int endSeat = table.GetEndSeat();
  int first = heldSeat - (n - 1);
  if (first < firstSeat) first = table.IsTable() ? first + endSeat - firstSeat : firstSeat;
  first = std::max(first, 0);
  int start = first;
  int wrapBound = endSeat;
  int wrapTarget = firstSeat;
  if (!table.IsTable()) {
    start = std::max(first, firstSeat);
    if (endSeat - start < n) start = endSeat - n;
    wrapBound = std::min(endSeat, start + n);
    wrapTarget = start;
  }
  int seat = start;
  for (int k = 0; k < n; ++k) {
    if (k > 0) seat = seat + 1 < wrapBound ? seat + 1 : wrapTarget;
    const int chair = table.GetSeatColor(seat);
    // A chair colour above eColorPurple matches any guest; up to and including it, the colours
    // must be equal.
    if (chair <= eColorPurple && chair != party.GetMembers()[static_cast<size_t>(k)]->GetColor())
      return false;
  }
  return true;
}

std::vector<TEatingStation*> TRoadPlayer::TablesFor(TGameFloor& floor, const TParty& party) {
  std::vector<TEatingStation*> tables;
  // True when the party brings a baby and the restaurant has a table with a seat to spare,
  // occupied or not. Smaller tables and bars are then left out below, so the party waits for such
  // a table to come free.
  const bool babyWaits =
      party.CountBabies() > 0 &&
      std::any_of(floor.GetEatingStations().begin(), floor.GetEatingStations().end(),
                  [&party](const TEatingStation* table) {
                    return table->IsTable() && table->GetSeatCount() > party.GetMemberCount();
                  });
  for (TEatingStation* table : floor.GetEatingStations()) {
    if (babyWaits && (!table->IsTable() || table->GetSeatCount() <= party.GetMemberCount()))
      continue;
    if (floor.CanSeatParty(&party, table, true)) tables.push_back(table);
  }
  const auto rank = [&party](const TEatingStation* table) {
    const int spare = table->GetSeatCount() - party.GetMemberCount();
    const bool babyRoom = party.CountBabies() == 0 || spare > 0;
    // Compared from left to right: room for the baby, then a waiting rose, then the fewest spare
    // seats. For two guests without a baby, a rose table of four ranks (0, 0, 2) and goes before a
    // plain table of two at (0, 1, 0).
    return std::make_tuple(babyRoom ? 0 : 1, table->IsRoseWaiting() ? 0 : 1, spare);
  };
  std::stable_sort(
      tables.begin(), tables.end(),
      [&rank](const TEatingStation* a, const TEatingStation* b) { return rank(a) < rank(b); });
  return tables;
}

TRoadPlayer::TNext TRoadPlayer::Serve(TGameFloor& floor, int frame) {
  TNelo& nelo = *floor.GetHeroine(0);
  // The frame test covers the time just after a tap, when she need not be walking yet; without it
  // a second tap could follow the first at once.
  if (nelo.IsWalking() || frame - lastTapFrame < kTapTakesFrames ||
      ChargingPodium(floor, nelo))
    return std::nullopt;
  for (const TWanted& wanted : Wanted(floor, nelo, options.usePodium)) {
    TNext tap = TapStation(floor, wanted);
    if (tap) return tap;
  }
  return std::nullopt;
}

// Drops null stations, so callers can pass the result of a search directly. A repeated wish keeps
// its first place, and because the lists are tried from the front, the earliest caller sets its
// priority.
void TRoadPlayer::Want(std::vector<TWanted>& wanted, IStation* station, int part) {
  const TWanted one{station, part};
  if (station && std::find(wanted.begin(), wanted.end(), one) == wanted.end())
    wanted.push_back(one);
}

std::vector<TEatingStation*> TRoadPlayer::Asking(
    const std::vector<TEatingStation*>& tables, const std::function<bool(const TParty&)>& asks) {
  std::vector<TEatingStation*> found;
  for (TEatingStation* table : tables) {
    const TParty* party = table->GetSeatedParty();
    if (party && !party->IsFinished() && asks(*party)) found.push_back(table);
  }
  // Fewest hearts first, so the unhappiest party is served first; equal ones keep the floor's
  // order. The seated party can be dereferenced here because the loop above admits occupied tables
  // only.
  std::stable_sort(found.begin(), found.end(),
                   [](const TEatingStation* a, const TEatingStation* b) {
                     return a->GetSeatedParty()->GetHearts() < b->GetSeatedParty()->GetHearts();
                   });
  return found;
}

std::vector<TEatingStation*> TRoadPlayer::DirtyTables(TGameFloor& floor) {
  std::vector<TEatingStation*> dirty;
  for (TEatingStation* table : floor.GetEatingStations()) {
    if (table->IsDirty() && (!table->GetSeatedParty() || table->GetSeatedParty()->IsFinished()))
      dirty.push_back(table);
  }
  return dirty;
}

bool TRoadPlayer::HandFree(const TNelo& nelo) {
  return nelo.CountHeldItems() < nelo.GetHandsInUse();
}

// Lists where her items should go. With `chain` and a free hand she first collects more of the
// same kind, such as another order before the ticket station. An empty `known` lets every table
// through, as the planner uses it.
void TRoadPlayer::WantCarried(TGameFloor& floor, TNelo& nelo, bool chain,
                              std::vector<TWanted>& wanted, const TKnown& known) {
  const std::vector<TEatingStation*>& tables = floor.GetEatingStations();
  const auto knows = [&known](ENeed need, const TEatingStation* table) {
    return !known || known(need, *table);
  };
  const bool pickMore = chain && HandFree(nelo);
  // Like pick-ups first while a hand is free, then what she carries.
  if (nelo.HasItem(eOrderTicket, -1)) {
    if (pickMore) {
      for (TEatingStation* table :
           Asking(tables, [](const TParty& party) { return party.GetState() == eReady; }))
        Want(wanted, table);
    }
    Want(wanted, floor.GetTicketStation());
  }
  if (nelo.HasItem(eDirtyDishes, -1)) {
    if (pickMore)
      for (TEatingStation* table : DirtyTables(floor)) Want(wanted, table);
    Want(wanted, floor.GetDishCart());
  }
  if (nelo.HasItem(eFlyingObject, -1)) Want(wanted, floor.GetDishCart());
  // With the robot's hands too, she fills them at the counters before she serves.
  if (pickMore && nelo.GetHelper()) {
    for (TFoodStation* counter : FoodFor(floor, nelo)) Want(wanted, counter);
  }
  for (int hand = 0; hand < nelo.GetHandsInUse(); ++hand) {
    const TCarriedItem& item = nelo.GetHand(hand);
    switch (item.kind) {
      case eFood:
        // Food goes to the table it was cooked for, and only while the party there still waits for
        // it. Otherwise it adds no wish.
        if (Waits(TableOf(floor, item.id), eOrdered)) Want(wanted, TableOf(floor, item.id));
        break;
      case eDessert:
        for (TEatingStation* table :
             Asking(tables, [](const TParty& party) { return party.GetState() == eOrderDessert; }))
          if (knows(kDessertNeed, table)) Want(wanted, table);
        break;
      case eSnack:
      case eSnack2:
        // Relies on eSnack2 following eSnack directly: kind - eSnack is then 0 or 1, the same
        // numbers that the snack requests use.
        for (TEatingStation* table : Asking(tables, [&item](const TParty& party) {
               return party.GetSnackRequest() == item.kind - eSnack;
             }))
          if (knows(item.kind == eSnack ? kSnackNeed : kSnack2Need, table)) Want(wanted, table);
        break;
      case eHighChair:
        for (TEatingStation* table : tables)
          if (table->BabiesWantingHighChairs() > 0 && knows(kHighChairNeed, table))
            Want(wanted, table);
        break;
      case eDrinks:
        Want(wanted, LeastHappy(tables));
        break;
      case eRose:
        Want(wanted, FreeTableForRose(tables));
        break;
      case eMop:
        for (TEatingStation* table : tables) {
          if (!table->IsSpilled() || !knows(kSpillNeed, table)) continue;
          // The spill is tried first. If it is covered and gives no point to aim at, the tap on
          // the table itself comes next in the list.
          Want(wanted, table, kSpillPart);
          Want(wanted, table);
        }
        break;
      default:
        break;
    }
  }
}

bool TRoadPlayer::HoldsStray(const TNelo& nelo) {
  return std::any_of(std::begin(kStrayKinds), std::end(kStrayKinds),
                     [&nelo](int kind) { return nelo.HasItem(kind, -1); });
}

// The planner's full list, most pressing first; Serve taps the first entry that can be tapped. The
// order of the blocks is the player's priority, so a wish moved up is served sooner.
std::vector<TRoadPlayer::TWanted> TRoadPlayer::Wanted(TGameFloor& floor, TNelo& nelo,
                                                      bool podium) {
  std::vector<TWanted> wanted;
  const std::vector<TEatingStation*>& tables = floor.GetEatingStations();
  WantCarried(floor, nelo, true, wanted);
  // What is wanted nowhere goes to the cart, which takes all but food and chairs.
  if (!HandFree(nelo)) {
    if (wanted.empty()) Want(wanted, floor.GetDishCart());
    return wanted;
  }

  // Food for a waiting table, the tables that want her, the mop for a spill, the phone once
  // per level (for the entertainer once two parties sit, so that her notes reach somebody).
  for (TFoodStation* counter : FoodFor(floor, nelo)) Want(wanted, counter);
  if (podium) WantPodium(floor, wanted);
  for (TEatingStation* table : Asking(tables, [](const TParty& party) {
         return party.GetState() == eCheck || party.WantsPhoto();
       }))
    Want(wanted, table);
  for (TEatingStation* table :
       Asking(tables, [](const TParty& party) { return party.GetState() == eReady; }))
    Want(wanted, table);
  TMopStation& mop = floor.GetMopStation();
  if (mop.IsEnabled() && mop.IsSpillPresent() && !nelo.HasItem(eMop, -1)) Want(wanted, &mop);
  WantPhone(floor, nelo, wanted);
  // What a table asks for.
  for (int variant = 0; variant < 2; ++variant) {
    TSnackStation* snacks = floor.GetSnackStation(variant);
    if (snacks && snacks->IsEnabled() && snacks->IsWanted() && !nelo.HasItem(eSnack + variant, -1))
      Want(wanted, snacks);
  }
  THighChairStation& chairs = floor.GetHighChairStation();
  if (chairs.IsEnabled() && chairs.IsWanted() && !nelo.HasItem(eHighChair, -1))
    Want(wanted, &chairs);
  if (floor.GetDessertStation()->IsEnabled() && !nelo.HasItem(eDessert, -1) &&
      !Asking(tables, [](const TParty& party) { return party.GetState() == eOrderDessert; })
           .empty())
    Want(wanted, floor.GetDessertStation());
  for (TEatingStation* table : DirtyTables(floor)) Want(wanted, table);
  for (const auto& prop : floor.GetFlyingObjects())
    if (!prop->IsInTheAir() && !prop->IsTaken()) Want(wanted, prop.get());
  WantExtras(floor, nelo, wanted);
  return wanted;
}

// Asks for the podium when enough parties stand in line and at least one of them has fewer hearts
// than it started with. The count stops at the number the podium boosts, so unhappy parties
// further back do not set it off.
void TRoadPlayer::WantPodium(TGameFloor& floor, std::vector<TWanted>& wanted) {
  TPodium& podium = floor.GetPodium();
  if (!podium.IsReady()) return;
  int standing = 0;
  bool losing = false;
  for (const TParty* party : floor.GetWaitingLine()) {
    if (standing >= podium.GetPartiesBoosted() || !Standing(*party)) continue;
    ++standing;
    losing = losing || party->GetHearts() < TParty::kStartHearts;
  }
  if (standing >= kLineForPodium && losing) Want(wanted, &podium);
}

// Compares the heroine by address, so a podium charged by somebody else does not hold her back.
bool TRoadPlayer::ChargingPodium(TGameFloor& floor, const TNelo& nelo) {
  const TPodium& podium = floor.GetPodium();
  return podium.GetState() == ePodiumCharging && podium.GetHeroine() == &nelo;
}

// Where the entertainer can be called, the phone waits until enough parties are seated; otherwise
// it is wanted as soon as it is enabled and she is not on it.
void TRoadPlayer::WantPhone(TGameFloor& floor, TNelo& nelo, std::vector<TWanted>& wanted) {
  TPhoneStation& phone = floor.GetPhoneStation();
  if (phone.IsEnabled() && !nelo.IsOnPhone() &&
      (!OffersEntertainer(floor) || SeatedParties(floor.GetEatingStations()) >= kPartiesForEntertainer))
    Want(wanted, &phone);
}

// Roses and drinks are fetched only if there is a table to take them to, or she would hold an item
// with no destination. Their stations may be null. The cart for stray items comes last.
void TRoadPlayer::WantExtras(TGameFloor& floor, TNelo& nelo, std::vector<TWanted>& wanted) {
  const std::vector<TEatingStation*>& tables = floor.GetEatingStations();
  TRoseStation* roses = floor.GetRoseStation();
  if (roses && roses->IsEnabled() && roses->IsReady() && !nelo.HasItem(eRose, -1) &&
      FreeTableForRose(tables))
    Want(wanted, roses);
  TDrinkStation* drinks = floor.GetDrinkStation();
  if (drinks && drinks->IsEnabled() && drinks->IsReady() && !nelo.HasItem(eDrinks, -1) &&
      LeastHappy(tables))
    Want(wanted, drinks);
  if (HoldsStray(nelo)) Want(wanted, floor.GetDishCart());
}

// Leaves out food whose table no longer waits for it, and food for a table she already carries a
// dish for.
std::vector<TFoodStation*> TRoadPlayer::FoodFor(TGameFloor& floor, const TNelo& nelo) {
  std::vector<TFoodStation*> counters;
  for (TFoodStation* counter : floor.GetFoodCounters()) {
    if (counter->HasFood() && Waits(TableOf(floor, counter->GetTableId()), eOrdered) &&
        !nelo.HasItem(eFood, counter->GetTableId()))
      counters.push_back(counter);
  }
  return counters;
}

// Finished parties still count here, as long as they sit.
int TRoadPlayer::SeatedParties(const std::vector<TEatingStation*>& tables) {
  int seated = 0;
  for (const TEatingStation* table : tables) seated += table->GetSeatedParty() != nullptr;
  return seated;
}

bool TRoadPlayer::OffersEntertainer(TGameFloor& floor) {
  return floor.GetPhoneStation().IsEnabled() && floor.GetEntertainer() &&
         floor.GetEntertainer()->HasArt();
}

TEatingStation* TRoadPlayer::LeastHappy(const std::vector<TEatingStation*>& tables) {
  TEatingStation* least = nullptr;
  int fewest = 0;
  for (TEatingStation* table : tables) {
    const TParty* party = table->GetSeatedParty();
    if (!party || party->IsFinished() || party->GetState() >= eCheck) continue;
    const int hearts = party->GetHearts();
    // The strict comparison keeps the first table on a tie: hearts of 3, 2 and 2 give the second
    // table. The `!least` test lets the first candidate in, whatever its hearts.
    if (!least || hearts < fewest) {
      least = table;
      fewest = hearts;
    }
  }
  return least;
}

TEatingStation* TRoadPlayer::FreeTableForRose(const std::vector<TEatingStation*>& tables) {
  for (TEatingStation* table : tables) {
    if (table->IsTable() && !table->GetSeatedParty() && !table->IsDirty() &&
        !table->IsRoseWaiting())
      return table;
  }
  return nullptr;
}

// Builds a tap on what is wanted, predicts what it will hit, and gives nullopt for a null station,
// one that takes no taps now, or one with no uncovered point. With slips on, a tap on a table may
// be turned to a neighbour.
TRoadPlayer::TNext TRoadPlayer::TapStation(TGameFloor& floor, const TWanted& wanted) {
  if (!wanted.station || !TakesTaps(floor, wanted)) return std::nullopt;
  const std::vector<TRect> blocked = Blockers(floor);
  // The part belongs to the key, so misses on a spill do not change the aim at the table under it.
  const std::pair<IStation::TStationId, int> key(wanted.station->GetStationId(), wanted.part);
  const auto tries = tapMisses.find(key);
  std::optional<TPoint> point = AimAt(*wanted.station, wanted.part, blocked,
                                      tries == tapMisses.end() ? 0 : tries->second);
  if (!point) return std::nullopt;
  // A tap on a table may slip to the nearest other one that takes taps.
  auto* table = dynamic_cast<TEatingStation*>(wanted.station);
  std::optional<TPoint> next;
  IStation* nextTable = nullptr;
  for (TEatingStation* other : table && slips ? Neighbours(floor, *table)
                                              : std::vector<TEatingStation*>{}) {
    if (!TakesTaps(floor, {other})) continue;
    next = AimAt(*other, 0, blocked);
    nextTable = other;
    if (next) break;
  }
  // A slip needs another table that takes taps and shows a point. `slips` is then set as well,
  // since the list of neighbours is empty without it.
  const bool couldSlip = next.has_value();
  const bool slipped = couldSlip && slips->NextTapSlips();
  if (slipped) point = next;
  const IStation* aimed = slipped ? nextTable : wanted.station;
  // A slipped tap is judged against the neighbour it was steered to, so hitting that one is no
  // miss. The comparison is by station and does not tell a spill from its table.
  const bool missed = FirstStationAt(floor, *point) != aimed;
  const bool drawsForTable = slips && table;
  TGesture tap{{*point}, kGestureFrames, [=, this] {
                 lastTapFrame = lookFrame;
                 ++stationTaps;
                 missedAims += missed ? 1 : 0;
                 // A person who missed what it aimed at aims at another point of it next time.
                 if (missed && !slipped) ++tapMisses[key];
                 if (!drawsForTable) return;
                 tapChances += couldSlip ? 1 : 0;
                 slippedTaps += slipped ? 1 : 0;
                 slips->TapMade(couldSlip);
               }};
  tap.missesAim = missed && !slipped;
  return tap;
}

// Asks the station at the middle of its own bounds, which tells whether it takes taps at all, the
// tutorial's limits included, apart from the point later aimed at. A spill needs its table to take
// taps as well.
bool TRoadPlayer::TakesTaps(TGameFloor& floor, const TWanted& wanted) {
  if (wanted.part == kSpillPart) {
    const auto* table = dynamic_cast<const TEatingStation*>(wanted.station);
    return table && table->IsSpilled() && TakesTaps(floor, {wanted.station});
  }
  return wanted.station->HitTest(floor.GetCurrentPlayer(),
                                 screen_run::Centre(wanted.station->GetBounds()),
                                 floor.GetTutorial(), nullptr);
}

IStation* TRoadPlayer::FirstStationAt(TGameFloor& floor, const TPoint& point, int* part) {
  return floor.StationAt(point, floor.GetTutorial(), part);
}

bool TRoadPlayer::OverStation(TGameFloor& floor, const TPoint& point) {
  return FirstStationAt(floor, point) != nullptr;
}

// Looks at the whole line, the bench and the parties beyond the active front included, so it is
// stricter than PickedAt.
bool TRoadPlayer::OverWaitingParty(TGameFloor& floor, const TPoint& point) {
  for (TParty* party : floor.GetWaitingLine()) {
    if (party->GetBounds().Contains(point)) return true;
  }
  return false;
}

// Gathers what lies over the floor and would take a press: the shown buttons of the top window and
// the open cooking window. It is built afresh for each decision, as these come and go.
std::vector<TRect> TRoadPlayer::Blockers(TGameFloor& floor) {
  std::vector<TRect> blocked;
  CollectShownButtons(screen_run::Top(), blocked);
  if (TCookingGestureWindow* window = floor.GetOven().GetWindow(); window && window->IsOpen())
    blocked.push_back(window->GetGlobalRect());
  return blocked;
}

bool TRoadPlayer::Inside(const std::vector<TRect>& rects, const TPoint& point) {
  for (const TRect& rect : rects) {
    if (rect.Contains(point)) return true;
  }
  return false;
}

// The far edges are excluded: x equal to kScreenWidth is off the screen. For the rectangle
// overload below, a right edge of kScreenWidth is still on it, since that edge lies one past the
// last pixel.
bool TRoadPlayer::OnScreen(const TPoint& point) {
  return point.x >= 0 && point.y >= 0 && point.x < kScreenWidth && point.y < kScreenHeight;
}

bool TRoadPlayer::OnScreen(const TRect& rect) {
  return rect.left >= 0 && rect.top >= 0 && rect.right <= kScreenWidth &&
         rect.bottom <= kScreenHeight;
}

// Null when no table has the id; Waits accepts that, so the two can be combined without a check in
// between.
TEatingStation* TRoadPlayer::TableOf(TGameFloor& floor, int tableId) {
  for (TEatingStation* table : floor.GetEatingStations()) {
    if (table->GetTableId() == tableId) return table;
  }
  return nullptr;
}

bool TRoadPlayer::Waits(const TEatingStation* table, int state) {
  return table && table->GetSeatedParty() && table->GetSeatedParty()->GetState() == state;
}

}  // namespace road_test
