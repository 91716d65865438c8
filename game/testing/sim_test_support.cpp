/*
 * Writes a small restaurant into the asset folder, runs the game on it and steps it by hand.
 * WriteRestaurant puts the files, and StartLevel publishes them, selects the level in the session,
 * makes the game window under the dialog and seeds both random sources. From then on Seat and Send
 * queue commands, while each Step updates the game and adds a line to the trace. The tutorial and
 * screens classes record the calls they get, so tests can check them without the full windows.
 * Helpers that use the game or its floor need StartLevel first.
 */
#include "game/testing/sim_test_support.h"

#include <algorithm>

#include "sprites/animated_texture.h"

namespace sim_test {

// Builds a features line padded with '-' to 48 characters, then ten floor rows padded with '.' to
// 16. Features of two characters get 46 dashes, and a missing row becomes 16 dots. Rows past the
// tenth are dropped, but an overlong line is not cut: the min only keeps the unsigned subtraction
// from wrapping round.
std::string LayoutText(const std::vector<std::string>& floorRows, const std::string& features) {
  std::string text = features + std::string(48 - std::min<size_t>(features.size(), 48), '-');
  for (size_t row = 0; row < 10; ++row) {
    const std::string line = row < floorRows.size() ? floorRows[row] : "";
    text += "\n" + line + std::string(16 - std::min<size_t>(line.size(), 16), '.');
  }
  return text;
}

std::string CareerLevel(int goal, const std::string& layout, const std::vector<TGroupSpec>& groups,
                        const std::string& extra) {
  // The bar glyph is XML's tag opener.
  std::string text;
  for (const char c : layout) text += c == '<' ? std::string("&lt;") : std::string(1, c);
  std::string xml = "<dataroot><career><goal>" + std::to_string(goal) + "</goal><layout>" + text +
                    "</layout>" + extra;
  // Tag names carry the group's number counted from 1, so groups[0] writes time1, groupType1 and
  // groupDef1.
  for (size_t i = 0; i < groups.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    xml += "<time" + n + ">" + std::to_string(groups[i].timeMs) + "</time" + n + "><groupType" + n +
           ">" + groups[i].type + "</groupType" + n + "><groupDef" + n + ">" +
           groups[i].definition + "</groupDef" + n + ">";
    // Without a dish the tag is left out altogether rather than written empty.
    if (!groups[i].dish.empty())
      xml += "<dishType" + n + ">" + groups[i].dish + "</dishType" + n + ">";
  }
  return xml + "</career></dataroot>";
}

// The frame's rectangle is relative to the table's position, so the position is added to each
// side. A frame from (-80, -50) to (80, 50) on a table at (300, 200) gives (220, 150) to (380,
// 250).
FW51::TRect ClothRect(const TEatingStation& table) {
  const FW51::TRect frame = table.GetArt() ? table.GetArt()->GetFrameRect(0) : FW51::TRect();
  const FW51::TPoint at = table.GetPosition();
  return FW51::TRect(frame.left + at.x, frame.top + at.y, frame.right + at.x, frame.bottom + at.y);
}

// Halves the sum of opposite sides, so a frame that lies evenly round its registration point gives
// the table's own position.
FW51::TPoint ClothMiddle(const TEatingStation& table) {
  const FW51::TRect frame = table.GetArt() ? table.GetArt()->GetFrameRect(0) : FW51::TRect();
  return FW51::TPoint(table.GetPosition().x + (frame.left + frame.right) / 2,
                      table.GetPosition().y + (frame.top + frame.bottom) / 2);
}

// The filter accepts every station, so the point alone decides the result.
TEatingStation* FrontSeatingAt(TGameFloor& floor, const FW51::TPoint& point) {
  return floor.SeatingDrawnAt(point, [](TEatingStation*) { return true; });
}

// Fills each table with a party as large as its seat count, bypassing the waiting line and the
// command queue. Ids count up from 1000, and colours repeat after eColorCount seats.
void SeatEveryTable(TGameFloor& floor, const FW51::str& type, const FW51::str& dish) {
  TScoreManager* score = floor.GetScoreManager();
  int id = 1000;
  for (const auto& table : floor.GetTables()) {
    std::vector<int> colours;
    for (int k = 0; k < table->GetSeatCount(); ++k) colours.push_back(k % eColorCount);
    auto party = std::make_unique<TParty>(id++, colours, 0, true, type,
                                          &floor.GetLevelManager()->GetCustomerTypes(), dish);
    // Party and table each keep their own side of the seating, so both must be told.
    party->SeatAtTable(0, table.get(), false);
    table->SeatParty(0, party.get(), score);
    // Even table ids get a ready party and odd ones a deciding party, so one floor shows both
    // states.
    party->SetState(table->GetTableId() % 2 == 0 ? eReady : eDeciding);
    // Moving the pointer does not move the party, so the address already given to the table stays
    // good.
    floor.GetParties().push_back(std::move(party));
  }
  // The guests settle into their poses.
  for (int step = 0; step < 10; ++step) {
    for (const auto& table : floor.GetTables())
      table->Update(kStepSeconds, {nullptr, nullptr}, {}, score, nullptr, nullptr, false, false, 1);
  }
}

void TTestTutorial::ResetForLevel() { ++resets; }
void TTestTutorial::SetEnabled(bool on) { enabled = on; }
bool TTestTutorial::IsEnabled() const { return enabled; }
void TTestTutorial::OnEvent(int event, int key) { events.emplace_back(event, key); }
bool TTestTutorial::AllowsEvent(int, int) const { return true; }
bool TTestTutorial::AllowsSeating() const { return allowsSeating; }
// A disabled tutorial or a negative allowedTable lets every table through. When enabled with
// allowedTable 3, only table 3 passes.
bool TTestTutorial::AllowsTable(int tableId) const {
  return !enabled || allowedTable < 0 || tableId == allowedTable;
}
void TTestTutorial::StepBack(int event) { stepBacks.push_back(event); }
void TTestTutorial::RefuseTable() { ++refusals; }
bool TTestTutorial::IsWaitingForStart() const { return waitingForStart; }
bool TTestTutorial::IsOutsideTutorialLevel() const { return true; }
bool TTestTutorial::IsOutsideCookingSteps() const { return true; }
void TTestTutorial::Update(float) {}
void TTestTutorial::Draw() {}

// The caller gets the ownership and last is a plain pointer, to be used only while the new
// tutorial's owner keeps it.
std::unique_ptr<ITutorial> TTestTutorial::Make() {
  auto tutorial = std::make_unique<TTestTutorial>();
  last = tutorial.get();
  return tutorial;
}

TTestScreens::TTestScreens() = default;
TTestScreens::~TTestScreens() = default;

bool TTestScreens::IsScreenFade(FW51::TWindow* window) const {
  return window && window->GetName() == FW51::str(kFadeName);
}
// The map holds the latest alpha of each window, while the log keeps every value in the order set,
// across all windows.
void TTestScreens::SetFade(FW51::TWindow* fade, float alpha) {
  fades[fade] = alpha;
  fadeLog.push_back(alpha);
}
// A window whose fade was never set counts as 0.
float TTestScreens::GetFade(FW51::TWindow* fade) const {
  const auto it = fades.find(fade);
  return it == fades.end() ? 0.0f : it->second;
}
void TTestScreens::SetCursor(int index) { cursors.push_back(index); }
void TTestScreens::AdvanceClick() { ++clicks; }
void TTestScreens::ReleaseLevelAssets() { ++releases; }
std::shared_ptr<TFloorDrawList> TTestScreens::MakeDrawList() { return nullptr; }
void TTestScreens::ClearDrawList(TFloorDrawList&) {}
bool TTestScreens::FillLevelIntro(FW51::TWindow* window, int gameMode, bool tutorialOn,
                                  const FW51::str& text, int goal, int expert) {
  intros.push_back({window, gameMode, tutorialOn, text.c_str(), goal, expert});
  return true;
}
bool TTestScreens::FillLevelOver(FW51::TWindow* window, const TLevelResults& results) {
  levelOvers.emplace_back(window, results);
  return true;
}

THarnessGame::THarnessGame() = default;
THarnessGame::~THarnessGame() = default;

// The hooks run on either side of the base update, so afterStep sees the state that this step left
// behind.
void THarnessGame::Update(float dt) {
  if (beforeStep) beforeStep();
  TGame::Update(dt);
  if (afterStep) afterStep();
}
// Counts the call and passes it on, so the boost still takes effect.
void THarnessGame::BoostWaitingParties(int count) {
  ++boosts;
  TGame::BoostWaitingParties(count);
}

SimTest::SimTest() = default;
SimTest::~SimTest() = default;

// The session must exist before its clock is taken. The screens in use are remembered here so that
// TearDown can put them back.
void SimTest::SetUp() {
  SessionTest::SetUp();
  TProfilesModule::Create();
  catalog = std::make_unique<session_test::TTestCatalog>(
      std::vector<session_test::TTestCatalog::TRecord>{{kRestaurant, false, ""}});
  TGameSession::Create();
  nullArt.emplace();
  clock = Session().GetGameClock();
  previousScreens = IGameScreens::Set(&screens);
  TGame::ResetTwoPlayerState();
}

// The game goes first, while the dialog that holds it and the session are still there. The earlier
// screens return before the fixture's own object dies, and the rest ends in roughly the reverse
// order of SetUp.
void SimTest::TearDown() {
  CloseGame();
  IGameScreens::Set(previousScreens);
  TUnlockManager::Destroy();
  TRestaurantLayout::GetInstance()->Clear();
  nullArt.reset();
  TGameSession::Destroy();
  catalog.reset();
  TProfilesModule::Destroy();
  SessionTest::TearDown();
}

TGameSession& SimTest::Session() { return *TGameSession::GetInstance(); }

// A failed write ends only this function, so the callers go on to their next file.
void SimTest::Put(const std::string& name, const std::string& bytes) {
  ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + name, bytes)) << name;
}

// Rebuilds the file map from the asset folder. StartLevel does this itself, so a call is needed
// only for files put there after it.
void SimTest::Publish() {
  FW51::ClearFileMap();
  FW51::BuildFileMap();
}

// The sheet is sized to hold its frames side by side: four customer frames of 40 x 80 need 160 x
// 80.
void SimTest::PutAnimation(const std::string& name, int frames, int w, int h, int regx, int regy,
                           const std::vector<std::vector<TPointSpec>>& points,
                           const std::vector<TTimelineSpec>& timelines) {
  Put(name + ".xml", service_test::AnimationXml(name, frames, w, h, regx, regy, points, timelines));
  Put(name + ".png",
      kxtest::PngHeader(static_cast<unsigned>(w * frames), static_cast<unsigned>(h)));
}

void SimTest::PutPicture(const std::string& name, unsigned w, unsigned h) {
  Put(name + ".png", kxtest::PngHeader(w, h));
}

// Writes all the files a level needs, with the given globals placed as they are inside the
// element, so they must be XML themselves. Nothing here publishes the files; StartLevel does that.
void SimTest::WriteRestaurant(const std::string& globals) {
  Put(std::string(kFolder) + "setup.xml", kSetup);
  PutPicture(std::string(kFolder) + "background", 1024, 768);
  for (const int seats : {2, 4, 6}) PutTable(seats);
  for (const char* colour : {"red", "blue", "green", "yellow", "purple", "none", "grey"}) {
    PutPicture(std::string(kFolder) + "chairs/chair_" + colour, 40, 50);
    PutPicture(std::string("furniture/barstools/chair_") + colour, 30, 30);
  }
  PutBar();
  PutHeroine();
  PutAnimation("customers/guest/anim", 4, service_test::kCustomerW, service_test::kCustomerH,
               service_test::kCustomerW / 2, service_test::kCustomerH,
               service_test::CustomerPoints(), service_test::CustomerPoses());
  // The tint has the same frames, points and poses as the body, so the two line up in every pose.
  PutAnimation("customers/guest/anim_tint", 4, service_test::kCustomerW, service_test::kCustomerH,
               service_test::kCustomerW / 2, service_test::kCustomerH,
               service_test::CustomerPoints(), service_test::CustomerPoses());
  PutPicture("customers/guest/legs", 30, 20);
  PutPicture("customers/guest/legs_tint", 30, 20);
  Put("config/customer.xml", R"(<dataroot><customer><id>default</id>
      <graphicType>guest</graphicType><timeMood>1</timeMood><colorMood>1</colorMood>
      <baseTip>10</baseTip><moodTip>3</moodTip><leavePenalty>300</leavePenalty>
      <waiting_MadMS>4000</waiting_MadMS><deciding_DurationMS>2000</deciding_DurationMS>
      <ready_HappyMS>3000</ready_HappyMS><ready_MadMS>4000</ready_MadMS>
      <ordered_HappyMS>6000</ordered_HappyMS><ordered_MadMS>11000</ordered_MadMS>
      <eating_DurationMS>6000</eating_DurationMS><check_HappyMS>3000</check_HappyMS>
      <check_MadMS>8000</check_MadMS></customer></dataroot>)");
  Put("config/actionpoints.xml",
      "<dataroot><actionpoints><ticket>30</ticket><food>40</food><dishes>20</dishes>"
      "<check>50</check><baseChairBonus>50</baseChairBonus></actionpoints></dataroot>");
  Put("config/global.xml", "<dataroot><globals>" + globals + "</globals></dataroot>");
  // Defines the dishes as Lua tables with no steps, straight in the running script rather than in
  // a file.
  script->DoLuaString("MinestroneSoupDish = { steps = {} }  SoupDish = { steps = {} }", -1, 0);
}

void SimTest::PutTable(int seats) {
  PutAnimation(std::string(kFolder) + "tables/" + std::to_string(seats) + "top", 2, 160, 100, 80,
               50, {service_test::TablePoints(seats)}, {});
}

// Eight places stand 45 apart. Chairs run from y = -175 to 140, and each divider lies 22 below and
// 20 to the right of its chair, the last at 162. All stay within the bar's height, which reaches
// from -200 to 200 round its registration point.
void SimTest::PutBar() {
  std::vector<TPointSpec> points;
  for (int k = 1; k <= 8; ++k) {
    points.push_back({"chair" + std::to_string(k), -60, -175 + 45 * (k - 1)});
    points.push_back({"divider" + std::to_string(k), -40, -153 + 45 * (k - 1)});
  }
  PutAnimation("furniture/bar", 1, 100, 400, 50, 200, {points}, {});
  PutPicture("furniture/bar_divider", 40, 6);
}

// Three hand prefixes times three directions make nine walks, named like "OneHandWalkForward".
void SimTest::PutHeroine() {
  std::vector<TTimelineSpec> poses;
  for (const char* hands : {"", "OneHand", "TwoHand"}) {
    for (const char* way : {"Forward", "Sideways", "Backward"}) {
      poses.push_back(
          {std::string(hands) + "Walk" + way, {{1, kNeloPoseMs / 2}, {2, kNeloPoseMs / 2}}});
    }
    // Only the prefixed forms get a standing pose here; for empty hands the name would be a bare
    // "Forward".
    if (*hands) poses.push_back({std::string(hands) + "Forward", {{1, kNeloPoseMs}}});
  }
  for (const char* name :
       {"IdleForward", "Idle1", "Idle2", "Idle3", "TransToIdleForwardUpper", "Phone"})
    poses.push_back({name, {{1, kNeloPoseMs / 2}, {2, kNeloPoseMs / 2}}});
  // One list of points serves all four frames, because the last list repeats for later ones.
  PutAnimation("nelo/base", 4, kNeloW, kNeloH, kNeloW / 2, kNeloH,
               {{{"hand1", -15, -40}, {"hand2", 15, -40}, {"hand3", -15, -20}, {"hand4", 15, -20}}},
               poses);
}

// Publishing comes first so that the game finds files written since the last start, and the
// session is told mode, restaurant and level before the game is made. Calling it again replaces
// the earlier game.
void SimTest::StartLevel(int level, int gameMode, std::uint32_t cosmeticSeed,
                         std::uint32_t gameSeed) {
  Publish();
  Session().SetCurrentGameMode(gameMode);
  Session().SetCurrentRestaurant(restaurant.c_str());
  Session().SetCurrentLevel(level);
  // The old game must be removed before the pointer is overwritten, or it would stay under the
  // dialog with nothing left to delete it.
  CloseGame();
  game = new THarnessGame();
  game->SetName("maingamewindow");
  game->SetSize(1024, 768);
  game->SetFlags(game->GetFlags() | FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
  dialog->AddChild(game, true);
  game->afterStep = [this] { trace.push_back(TraceLine()); };
  // Borrowed from the game, so CloseGame clears it too.
  floor = game->GetFloor();
  Reset(cosmeticSeed, gameSeed);
}

// Both sources are seeded before the level starts, so that random draws made while starting repeat
// as well. Clearing the trace last leaves in it only the steps that follow.
void SimTest::Reset(std::uint32_t cosmeticSeed, std::uint32_t gameSeed) {
  TCosmeticRandom::Seed(cosmeticSeed);
  Session().GetRandom().Seed(gameSeed);
  game->StartLevel();
  game->BeginPlay();
  trace.clear();
}

// The window leaves the dialog before it is deleted, so the dialog keeps no dead child. With no
// game it does nothing, which lets TearDown call it after a test has closed the game itself.
void SimTest::CloseGame() {
  if (!game) return;
  dialog->RemoveChild(game);
  delete game;
  game = nullptr;
  floor = nullptr;
}

// Only queues the command, so a test has to step the game before it looks for the party at the
// station.
void SimTest::Seat(int party, IStation::TStationId station, int seat) {
  TCommand command;
  command.kind = eSeatParty;
  command.dueTime = TCommandQueue::CommandDueTime();
  command.target = static_cast<std::int32_t>(station);
  command.partyId = party;
  command.seat = seat;
  game->GetCommandQueue().Push(command);
}

// Queued like Seat; the part travels as the command's use argument.
void SimTest::Send(IStation::TStationId station, int part) {
  TCommand command;
  command.kind = eGoToStation;
  command.dueTime = TCommandQueue::CommandDueTime();
  command.target = static_cast<std::int32_t>(station);
  command.useArgument = part;
  game->GetCommandQueue().Push(command);
}

TParty* SimTest::AddParty(int id, std::vector<int> colours, const char* type) {
  auto party = std::make_unique<TParty>(id, colours, 0, true, type,
                                        &floor->GetLevelManager()->GetCustomerTypes(),
                                        TLevelManager::kDefaultDish);
  // Taken before the move, which empties the unique pointer. The party list owns the party, and
  // the waiting line holds only this plain pointer.
  TParty* raw = party.get();
  floor->GetWaitingLine().push_back(raw);
  floor->GetParties().push_back(std::move(party));
  return raw;
}

void SimTest::Step() { game->Update(kStepSeconds); }

// Must come before the first Frame, which uses the held time without checking that there is one.
// Calling it again starts over from the new value.
void SimTest::HoldTime(std::uint32_t start) { now.emplace(start); }

// Time moves before the animation, so the frame is drawn up for the new moment. It does not go
// through Step.
void SimTest::Frame(std::uint32_t ms) {
  now->Advance(ms);
  game->Animate();
}

// Acts only when the level intro is the top modal window; otherwise it returns false and changes
// nothing. The game is unpaused as well as the window closed, since both are needed for play to go
// on.
bool SimTest::LeaveIntro() {
  FW51::TWindow* top = windows->GetTopModal();
  if (!top || !(top->GetName() == FW51::str("scripts/levelintro.lua"))) return false;
  game->PauseGame(false);
  windows->DoPopModal(top->GetIdString());
  return true;
}

void SimTest::Steps(int n) {
  for (int i = 0; i < n; ++i) Step();
}

// Puts the floor's state on one line, so that two runs can be compared as text. Party 3 on the
// bench followed by party 4 off it reads "line=3b,4,". Positions are rounded to two decimals, so
// smaller differences do not show.
std::string SimTest::TraceLine() const {
  std::string text = "t=" + std::to_string(clock->GetTime()) + " line=";
  for (const TParty* party : floor->GetWaitingLine())
    text += std::to_string(party->GetPartyId()) + (party->IsOnBench() ? "b," : ",");
  text += " parties=";
  for (const auto& party : floor->GetParties()) {
    text += std::to_string(party->GetPartyId()) + ":" + std::to_string(party->GetState()) + "/" +
            std::to_string(party->GetHearts());
    // The table id is written only when a station really holds the party.
    if (IsSeated(party.get())) text += "@" + std::to_string(party->GetTableId());
    text += " ";
  }
  if (const TNelo* nelo = floor->GetHeroine(0)) {
    text +=
        FW51::Format("nelo=%.2f,%.2f hands=", nelo->GetPosition().x, nelo->GetPosition().y).c_str();
    for (int i = 0; i < nelo->GetHandsInUse(); ++i)
      text +=
          std::to_string(nelo->GetHand(i).kind) + ":" + std::to_string(nelo->GetHand(i).id) + ",";
    text += " visits=" + std::to_string(nelo->GetVisits().size());
  }
  return text + " score=" + std::to_string(floor->GetScoreManager()->GetScore(0));
}

// Asks the stations rather than the party, so it reports what the floor holds.
bool SimTest::IsSeated(const TParty* party) const {
  const auto& stations = floor->GetEatingStations();
  return std::any_of(stations.begin(), stations.end(), [party](const TEatingStation* station) {
    return station->GetSeatedParty() == party;
  });
}

// Searches the recorded lines, not the step trace, for the text anywhere within a line.
bool SimTest::Traced(const std::string& text) const {
  return std::any_of(lines.begin(), lines.end(), [&text](const std::string& line) {
    return line.find(text) != std::string::npos;
  });
}

// The floor keeps the ownership. An unknown id gives null, which the caller has to check.
TEatingStation* SimTest::Table(int tableId) const {
  for (const auto& table : floor->GetTables()) {
    if (table->GetTableId() == tableId) return table.get();
  }
  return nullptr;
}

// Searches the floor's own list, so it finds waiting and seated parties alike, and gives null once
// a party has left that list.
TParty* SimTest::Party(int partyId) const {
  for (const auto& party : floor->GetParties()) {
    if (party->GetPartyId() == partyId) return party.get();
  }
  return nullptr;
}

}  // namespace sim_test
