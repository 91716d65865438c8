/*
 * Tests that children are filed under the current layer, that a change of layer switches only
 * direct children, and that bad layer numbers are refused. Each test hangs its windows under the
 * root screen, adds children with a chosen layer current, and then reads the visible flags and
 * layer lists. The last test checks the flag-clearing visitor that SetLayer relies on.
 */
#include "windows/layered_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>

#include "windows/window_clear_flags.h"
#include "windows/window_test_support.h"

namespace FW51 {
namespace {

using LayeredWindowTest = testing::WindowManagerTest;

bool Visible(const TWindow* window) { return window->HasFlags(TWindow::kFlagVisible); }

TEST_F(LayeredWindowTest, OneLayerIsShownAtATimeAndStraysAreHidden) {
  auto* layered = new TLayeredWindow(3);
  root->AddChild(layered, true);
  auto* a = new TWindow();
  layered->AddChild(a, true);  // layer 0
  // The switch comes before the next child is added, because AddChild files it under the layer
  // current at that moment.
  layered->SetLayer(1);
  auto* b = new TWindow();
  layered->AddChild(b, true);
  auto* grandchild = new TWindow();
  b->AddChild(grandchild, true);
  // Hidden by hand, so that showing its parent b would give away a switch that reached below the
  // direct children.
  grandchild->SetFlags(grandchild->GetFlags() & ~TWindow::kFlagVisible);
  EXPECT_EQ(*layered->GetLayerWindows(0), std::list<TWindow*>{a});
  EXPECT_EQ(*layered->GetLayerWindows(1), std::list<TWindow*>{b});

  layered->SetLayer(0);
  EXPECT_TRUE(Visible(a));
  EXPECT_FALSE(Visible(b));
  layered->SetLayer(1);
  EXPECT_FALSE(Visible(a));
  EXPECT_TRUE(Visible(b));
  EXPECT_FALSE(Visible(grandchild)) << "only direct children are switched";

  // The current layer again changes nothing, even after a flag was changed by hand.
  a->SetFlags(a->GetFlags() | TWindow::kFlagVisible);
  layered->SetLayer(1);
  EXPECT_TRUE(Visible(a));

  // A child in no layer (added through the base) is hidden by every change of layer.
  auto* stray = new TWindow();
  // The qualified call goes past the layered override, so the window becomes a child without
  // joining a layer list.
  layered->TWindow::AddChild(stray, true);
  layered->SetLayer(2);
  EXPECT_FALSE(Visible(stray));
  EXPECT_FALSE(Visible(a));
  EXPECT_FALSE(Visible(b));
}

TEST_F(LayeredWindowTest, ChildrenAddedWhileAllLayersAreCurrentJoinEveryLayer) {
  auto* layered = new TLayeredWindow(4);
  root->AddChild(layered, true);
  auto* first = new TWindow();
  layered->AddChild(first, true);
  // The first child joined layer 0 only, as that was current when it was added; choosing -1 now
  // does not spread it to the other layers.
  layered->SetLayer(TLayeredWindow::kAllLayers);
  EXPECT_TRUE(Visible(first)) << "layer -1 shows layer 0";
  auto* label = new TWindow();
  // Joins all four lists, so it stays visible whichever layer is chosen.
  layered->AddChild(label, true);
  for (int layer = 0; layer < 4; ++layer) {
    layered->SetLayer(layer);
    EXPECT_TRUE(Visible(label)) << layer;
    EXPECT_EQ(Visible(first), layer == 0) << layer;
  }
  // Both windows stand in layer 0, and the one added later is at the front.
  EXPECT_EQ(layered->GetLayerWindows(0)->front(), label);

  // Removal takes it out of every layer list.
  EXPECT_TRUE(layered->RemoveChild(label));
  for (int layer = 0; layer < 4; ++layer) {
    EXPECT_EQ(std::count(layered->GetLayerWindows(layer)->begin(),
                         layered->GetLayerWindows(layer)->end(), label),
              0);
  }
  // The second removal finds it neither among the children nor in a layer, so the answer is false.
  EXPECT_FALSE(layered->RemoveChild(label));
  // Removal took the window out of the tree without deleting it, so the test has to.
  delete label;
}

TEST_F(LayeredWindowTest, ALayerOutsideTheRangeIsTracedAndIgnored) {
  auto* layered = new TLayeredWindow(2);
  root->AddChild(layered, true);
  auto* a = new TWindow();
  layered->AddChild(a, true);
  // With two layers, 2 is the first number past the end and -2 the first below the "all layers"
  // value.
  for (int bad : {2, -2}) {
    // Cleared for each number, so exactly one traced line is expected every time.
    lines.clear();
    layered->SetLayer(bad);
    EXPECT_EQ(layered->GetLayer(), 0);
    EXPECT_TRUE(Visible(a));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("SetLayer(" + std::to_string(bad) + ") ignored"), std::string::npos);
  }
  EXPECT_EQ(layered->GetLayerWindows(2), nullptr);
  EXPECT_TRUE(layered->IsKindOf(TLayeredWindow::ClassId()));
  EXPECT_TRUE(layered->IsKindOf(TWindow::ClassId()));
}

TEST_F(LayeredWindowTest, ClearFlagsMasksTheWindowsItVisits) {
  auto* parent = new TWindow();
  root->AddChild(parent, true);
  auto* child = new TWindow();
  parent->AddChild(child, true);
  auto* grandchild = new TWindow();
  child->AddChild(grandchild, true);
  // The mask holds the bits to keep, here all but the enabled one; false leaves the grandchildren
  // alone.
  TWindowClearFlags flat(~TWindow::kFlagEnabled, false);
  parent->ForEachChild(flat, false);
  EXPECT_FALSE(child->HasFlags(TWindow::kFlagEnabled));
  EXPECT_TRUE(grandchild->HasFlags(TWindow::kFlagEnabled));
  TWindowClearFlags deep(~TWindow::kFlagVisible, true);
  // With true as its second argument, one visit to the child also clears the flag on the
  // grandchild.
  EXPECT_TRUE(deep.Visit(child));
  EXPECT_FALSE(Visible(child));
  EXPECT_FALSE(Visible(grandchild));
  EXPECT_TRUE(lines.empty()) << "unchangeable bits are kept, so nothing is traced";
}

}  // namespace
}  // namespace FW51
