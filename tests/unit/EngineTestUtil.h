// Helpers for engine tests: a fresh engine over an in-memory desktop, and script files
// in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "desktop/MemoryDesktop.h"
#include "engine/EventMaker.h"
#include "support/ScratchFolder.h"

using TempDir = test::ScratchFolder;

struct EngineFixture : ::testing::Test {
  desktop::MemoryDesktop desk{1920, 1080};
  CEvent_Maker engine{desk};

  int Run(const std::string& line) { return engine.ExecuteLine(line); }
  std::vector<desktop::RecordedEvent> Keys() const {
    std::vector<desktop::RecordedEvent> out;
    for (const auto& e : desk.Events())
      if (e.kind == desktop::RecordedEvent::Key) out.push_back(e);
    return out;
  }
};

inline desktop::RecordedEvent KeyDown(std::uint32_t vk) { return {desktop::RecordedEvent::Key, vk, 0, 0, false}; }
inline desktop::RecordedEvent KeyUp(std::uint32_t vk) { return {desktop::RecordedEvent::Key, vk, 0, 0, true}; }
inline desktop::RecordedEvent Mouse(std::uint32_t flags, std::uint32_t dx = 0, std::uint32_t dy = 0) {
  return {desktop::RecordedEvent::Mouse, flags, dx, dy, false};
}
