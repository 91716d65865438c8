/*
 * Puts the entertainer on a small level, runs the clock in 20 ms steps and checks its timetable,
 * its note flights and the hearts they bring. Each test calls the fixture's Start first, as that
 * loads the level and fetches the entertainer from the floor. A duty then begins with the
 * entertainer's own Start, given in seconds. Flights leave by themselves at each interval, or at
 * once through SpawnNotes, which lets a test choose the tables.
 */
#include "game/stations/entertainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/testing/helpers_test_support.h"
#include "sprites/animated_sprite.h"

namespace {

using FW51::TVec2;

class EntertainerTest : public helpers_test::HelpersTest {
 protected:
  // Loads a level with two tables, the two "r2b" marks that tests reach as Table(0) and Table(1),
  // and one group for each party asked for. A setup file a test wants changed must be in place
  // before this call.
  void Start(int parties = 0) {
    std::vector<sim_test::TGroupSpec> groups;
    for (int i = 0; i < parties; ++i) groups.emplace_back(20);
    Level({"", "", "..r2b......r2b"}, "", groups);
    StartLevel(0);
    entertainer = floor->GetEntertainer();
  }

  // Null until Start has run.
  TEntertainer* entertainer = nullptr;
};

TEST_F(EntertainerTest, ElevenFlightsLeaveInAMinuteOfDutyEveryFiveSeconds) {
  Start();
  ASSERT_TRUE(entertainer->HasArt());
  EXPECT_EQ(entertainer->GetInterval(), 5.0f) << "no \"entertainerTime\" in the globals";
  entertainer->Start(60);
  EXPECT_TRUE(entertainer->IsActive());
  EXPECT_EQ(entertainer->GetFirstPoint(), TVec2(600, 650));
  EXPECT_EQ(entertainer->GetSecondPoint(), TVec2(700, 640));
  EXPECT_EQ(entertainer->GetNoteSource(), TVec2(700, 640)) << "the notes come from the prop";
  EXPECT_EQ(entertainer->GetPoofPoint(), TVec2(650, 645));
  EXPECT_TRUE(entertainer->GetPoof()->IsAnimating(-1));

  std::vector<int> flights;
  float before = entertainer->GetNextFlight();
  while (entertainer->IsActive() && clock->GetTime() < 70000) {
    Step();
    // The time to the next flight runs down between flights, so a rise from one step to the next
    // means a flight has just left and the countdown was set again.
    if (entertainer->GetNextFlight() > before) flights.push_back(static_cast<int>(clock->GetTime()));
    before = entertainer->GetNextFlight();
  }
  std::vector<int> expected;
  // A 5 s interval takes 251 steps of 20 ms here, so flights leave at 5020, 10040 and so on. The
  // eleventh leaves at 55220 ms; a twelfth would need 60240 ms, after the 60 s duty is over.
  for (int k = 1; k <= 11; ++k) expected.push_back(k * 5020);
  EXPECT_EQ(flights, expected);
  EXPECT_FALSE(entertainer->IsActive());
  EXPECT_NEAR(static_cast<double>(clock->GetTime()), 60000.0, 20.0)
      << "the duty ends in the step its minute runs out";
  EXPECT_TRUE(entertainer->GetFlights().empty());
  EXPECT_TRUE(entertainer->GetPoof()->IsAnimating(-1)) << "it leaves with a poof";
}

TEST_F(EntertainerTest, NotesGrowToTheTableFadeInTheirLastFiftyPixelsAndCheerTheParty) {
  Start(2);
  SeatWhenHere(0, 0);
  // The second party sits at a table that gets no flight, to show that the hearts go only to the
  // table the notes reach.
  SeatWhenHere(1, 1);
  entertainer->Start(60);
  entertainer->SpawnNotes({Table(0)});
  ASSERT_EQ(entertainer->GetFlights().size(), 1u);
  const TMusicNoteFlight& flight = entertainer->GetFlights()[0];
  const TVec2 to(static_cast<float>(Table(0)->GetNumberPoint().x),
                 static_cast<float>(Table(0)->GetNumberPoint().y));
  EXPECT_NEAR(flight.distance, (to - TVec2(700, 640)).Length(), 1e-3);
  EXPECT_NEAR(flight.direction.x, (to.x - 700) / flight.distance, 1e-5);
  EXPECT_NEAR(flight.direction.y, (to.y - 640) / flight.distance, 1e-5);

  const int hearts = Party(0)->GetHearts();
  // It starts at a scale far from the expected 0.8, so the check fails if no flying note was ever
  // sampled.
  float halfway = 2;  // the scale of note 0 in the step that began half-way
  float bestGap = 1e9f;
  int steps = 0;
  bool secondStarted = false;
  while (!entertainer->GetFlights().empty() && steps < 500) {
    Step();
    ++steps;
    // The step itself can end the flight, and the lines below index the first one.
    if (entertainer->GetFlights().empty()) break;
    const auto& note = entertainer->GetFlights()[0].notes[0];
    if (!note.flying) continue;
    // Where it was when this step began: one 5 px move back.
    const float left = (to - note.position).Length() + 5.0f;
    const float gap = std::fabs(left - flight.distance / 2);
    // Steps of 5 px rarely hit the exact middle, so the scale is kept from the step that began
    // nearest to it.
    if (gap < bestGap) {
      bestGap = gap;
      halfway = note.scale;
    }
    if (left >= 50) EXPECT_EQ(note.alpha, 1.0f);
    const auto& second = entertainer->GetFlights()[0].notes[1];
    if (second.flying && !secondStarted) {
      secondStarted = true;
      // The first note's distance is taken from where the step began, up to one 5 px move short of
      // where the second was released, hence 45 and not 50.
      EXPECT_GT(flight.distance - left, 50.0f - 5.0f) << "50 px behind the first";
    }
  }
  EXPECT_TRUE(secondStarted);
  EXPECT_NEAR(halfway, 0.8f, 0.4f * 5.0f / flight.distance + 1e-4f);
  EXPECT_EQ(Party(0)->GetHearts(), hearts + 1);
  EXPECT_EQ(Party(1)->GetHearts(), hearts) << "no flight to its table";
  // About the flight time of the first note and five more a little over 50 px apart.
  EXPECT_NEAR(steps * 0.02f, (flight.distance + 250) / 250.0f, 0.25f);
}

TEST_F(EntertainerTest, APayingPartyGainsNothingAndATableThatLeavesLosesItsFlight) {
  Start(2);
  SeatWhenHere(0, 0);
  SeatWhenHere(1, 1);
  Party(0)->SetState(ePaying);
  const int hearts = Party(0)->GetHearts();
  entertainer->Start(60);
  entertainer->SpawnNotes({Table(0), Table(1)});
  ASSERT_EQ(entertainer->GetFlights().size(), 2u);
  // Both flights are already under way; taking the second table off the list must drop its flight
  // by the next step and leave the first one flying.
  entertainer->SetStations({Table(0)});
  Step();
  ASSERT_EQ(entertainer->GetFlights().size(), 1u) << "the second table is gone from the list";
  // The limit of 1000 steps is 20 s, well within the 60 s duty, so it is the reset below that ends
  // the duty and not its time running out.
  ASSERT_TRUE(StepUntil([&] { return entertainer->GetFlights().empty(); }, 1000));
  EXPECT_EQ(Party(0)->GetHearts(), hearts);
  Reset();
  EXPECT_FALSE(entertainer->IsActive());
}

TEST_F(EntertainerTest, ASetupWithoutThePropKeepsTheNotesAtThePerformer) {
  std::string setup = helpers_test::ReadText(
      std::filesystem::path(kxtest::SourcePath(helpers_test::kFixture)) / "setup.xml");
  // Cuts from the prop's element up to the high chair's, so the high chair must follow the prop in
  // the fixture. Without a prop element, find gives npos and erase throws.
  setup.erase(setup.find("  <entertainerprop"), setup.find("<highchair") - setup.find("  <entertainerprop"));
  Put(std::string(sim_test::kFolder) + "setup.xml", setup);
  Start();
  EXPECT_FALSE(entertainer->HasProp());
  entertainer->Start(60);
  EXPECT_EQ(entertainer->GetNoteSource(), TVec2(600, 650));
  EXPECT_EQ(entertainer->GetSecondPoint(), TVec2(600, 650));
  EXPECT_EQ(entertainer->GetPoofPoint(), TVec2(600, 650));
  // Nothing is asserted here: drawing only has to get through without a prop.
  entertainer->Draw();
}

TEST_F(EntertainerTest, TheHeroineCannotTapItAndItStandsAtItsLayoutPoint) {
  Start();
  // Starts at a value that is not 0, to prove that a missed hit test still writes the part.
  int part = 5;
  const FW51::TRect bounds = entertainer->GetBounds();
  EXPECT_EQ(bounds, FW51::TRect(680, 485, 720, 515)) << "the stereo on (700, 500) until it plays";
  // The tap is at the very middle of the bounds, so the miss is not a matter of position.
  EXPECT_FALSE(entertainer->HitTest(0, FW51::TPoint(700, 500), nullptr, &part));
  EXPECT_EQ(part, 0);
  EXPECT_FALSE(entertainer->Use(floor->GetHeroine(0), nullptr, nullptr, 0));
  EXPECT_EQ(entertainer->GetStandPoint(), FW51::TPoint(600, 680));
  EXPECT_EQ(entertainer->GetMarkerPoint(), FW51::TPoint(600, 680));
}

}  // namespace
