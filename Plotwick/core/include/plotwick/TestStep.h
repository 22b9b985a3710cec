// The editor's step record and the ordered step list of one test case. Plain C++:
// no user interface and no file access.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plotwick {

// The numeric values are the positions of the choices in the step dialog, which
// stores a selected position directly into the field: they must not change.
enum class EventKind : std::int32_t { Mouse = 0, KeyText = 1, SpecialKey = 2 };
enum class MouseAction : std::int32_t {
  Move = 0,
  Click = 1,
  DoubleClick = 2,
  RightClick = 3,
  RightDoubleClick = 4,
  LeftPress = 5,
  LeftRelease = 6,
};
enum class LocationMode : std::int32_t { Position = 0, ImageMatch = 1, TitleMatch = 2 };
enum class CheckKind : std::int32_t { None = 0, Image = 1, Title = 2 };

constexpr int kMouseActionCount = 7;
constexpr int kSpecialKeyCount = 12;

// The script key names, in the order of the dialog's special-key list.
extern const std::array<const char*, kSpecialKeyCount> SpecialKeyNames;

// One step: an input event, a first wait, an optional result check, a second wait
// and a memo. Texts are CP932 bytes as typed. Every field has a fixed value after
// construction; the three that nothing asks for a value start at 0.
struct TestStep {
  std::string memo;
  EventKind eventKind = EventKind::Mouse;
  MouseAction mouseAction = MouseAction::Move;
  LocationMode locationMode = LocationMode::Position;
  std::int32_t posX = 0;
  std::int32_t posY = 0;
  std::string eventText;        // KeyText: text to type; ImageMatch: bitmap number; TitleMatch: window title
  std::int32_t specialKey = 0;  // index into SpecialKeyNames
  std::int32_t wait1 = 0;
  CheckKind checkKind = CheckKind::None;
  std::int32_t checkShown = 0;  // 1: the target must be shown, 0: it must not
  std::string checkText;        // Image: bitmap number; Title: window title
  std::int32_t wait2 = 0;

  bool operator==(const TestStep&) const = default;
};

// The step list; a step's number is its position, counted from 0.
class StepList {
 public:
  std::size_t Size() const { return steps_.size(); }
  bool Empty() const { return steps_.empty(); }
  const TestStep& At(std::size_t n) const { return steps_.at(n); }
  void Replace(std::size_t n, const TestStep& step) { steps_.at(n) = step; }
  void Append(const TestStep& step) { steps_.push_back(step); }
  // Exchanges steps n and n + 1, every field.
  void ExchangeWithNext(std::size_t n);
  // Removes step n; the following steps move up by one.
  void Remove(std::size_t n);
  void Clear() { steps_.clear(); }

  std::vector<TestStep>::const_iterator begin() const { return steps_.begin(); }
  std::vector<TestStep>::const_iterator end() const { return steps_.end(); }
  bool operator==(const StepList&) const = default;

 private:
  std::vector<TestStep> steps_;
};

}  // namespace plotwick
