// The step record and the step list.
#include <gtest/gtest.h>

#include "plotwick/TestStep.h"
#include "sjis/Cp932Literals.h"

namespace plotwick {
namespace {

TestStep Numbered(int n) {
  TestStep step;
  step.memo = "step " + std::to_string(n);
  step.posX = n;
  return step;
}

StepList NumberedList(int count) {
  StepList steps;
  for (int n = 0; n < count; ++n) steps.Append(Numbered(n));
  return steps;
}

TEST(TestStep, ConstructionGivesAMouseMoveAtZeroWithNoCheckAndZeroesTheOpenFields) {
  const TestStep step;
  EXPECT_EQ(step.eventKind, EventKind::Mouse);
  EXPECT_EQ(step.mouseAction, MouseAction::Move);
  EXPECT_EQ(step.locationMode, LocationMode::Position);
  EXPECT_EQ(step.checkKind, CheckKind::None);
  EXPECT_EQ(step.specialKey, 0);
  EXPECT_EQ(step.checkShown, 0);
  EXPECT_EQ(step.posX | step.posY | step.wait1 | step.wait2, 0);
  EXPECT_TRUE(step.memo.empty() && step.eventText.empty() && step.checkText.empty());
}

TEST(TestStep, SpecialKeyNamesAreTheScriptKeyNamesInListOrder) {
  const std::array<std::string, kSpecialKeyCount> expected = {"UP",  "DOWN", "RIGHT", "LEFT", "BS",      "RET",
                                                              "WIN", "CTRL", "ALT",   "DEL",  "PRT_SCR", "ESC"};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(SpecialKeyNames[i], expected[i]) << i;
}

TEST(StepList, RemovingAStepMovesTheFollowingOnesUp) {
  StepList steps = NumberedList(5);
  steps.Remove(2);
  ASSERT_EQ(steps.Size(), 4u);
  EXPECT_EQ(steps.At(2), Numbered(3));
  EXPECT_EQ(steps.At(3), Numbered(4));
  EXPECT_EQ(steps.At(1), Numbered(1));
}

TEST(StepList, ExchangingNeighboursSwapsEveryFieldAndNothingElse) {
  StepList steps = NumberedList(4);
  TestStep full;
  full.memo = "メモ";
  full.eventKind = EventKind::KeyText;
  full.mouseAction = MouseAction::RightDoubleClick;
  full.locationMode = LocationMode::TitleMatch;
  full.posX = 1;
  full.posY = 2;
  full.eventText = "text";
  full.specialKey = 11;
  full.wait1 = 3;
  full.checkKind = CheckKind::Title;
  full.checkShown = 1;
  full.checkText = "title";
  full.wait2 = 4;
  steps.Replace(2, full);
  steps.ExchangeWithNext(1);
  EXPECT_EQ(steps.At(1), full);
  EXPECT_EQ(steps.At(2), Numbered(1));
  EXPECT_EQ(steps.At(0), Numbered(0));
  EXPECT_EQ(steps.At(3), Numbered(3));
}

TEST(StepList, ACopiedStepSharesNothing) {
  StepList steps = NumberedList(1);
  TestStep copy = steps.At(0);
  copy.memo += " changed";
  steps.Append(copy);
  EXPECT_EQ(steps.At(0), Numbered(0));
  EXPECT_NE(steps.At(1), steps.At(0));
}

}  // namespace
}  // namespace plotwick
