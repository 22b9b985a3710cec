// The mapping of an absolute move between a script's pixel and the normalised
// coordinate it is sent as: the engine maps forward, a backend maps back. Checked here
// for every pixel of many screen sizes; the real-X tests move the pointer a few times.
#include <gtest/gtest.h>

#include <cstdint>

#include "desktop/Desktop.h"

namespace {

using desktop::NormalisedFromPixel;
using desktop::PixelFromNormalised;

TEST(Coordinates, EveryPixelOfEveryScreenSizeComesBackToItself) {
  for (const int size :
       {1,    2,    3,    480,  600,  640,  720,  768,  800,  900,  1024, 1050, 1080,  1200,  1280,  1366,
        1440, 1536, 1600, 1920, 2160, 2560, 2880, 3440, 3840, 4096, 5120, 7680, 10000, 32767, 65534, 65535}) {
    int wrong = 0;
    for (int pixel = 0; pixel < size; ++pixel) {
      const int back = PixelFromNormalised(NormalisedFromPixel(pixel, size), size);
      if (back != pixel && ++wrong <= 3)
        ADD_FAILURE() << "size " << size << ": pixel " << pixel << " came back as " << back;
    }
    EXPECT_EQ(wrong, 0) << "size " << size;
  }
}

TEST(Coordinates, PixelsOffTheScreenGoToTheNearestEdge) {
  const struct {
    int pixel;
    int size;
    std::uint32_t normalised;
  } cases[] = {
      {0, 1920, 0},   {1919, 1920, 65500}, {1920, 1920, 65500},
      {-1, 1920, 0},  {-100000, 1366, 0},  {100000, 1366, 65487},
      {7, 1366, 335}, {959, 1920, 32733},  {0, 0, 0},
      {5, -3, 0},     {0, 1, 0},           {1, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalisedFromPixel(c.pixel, c.size), c.normalised) << c.pixel << " on " << c.size;
  }
}

TEST(Coordinates, NormalisedValuesBeyondTheScreenStayOnIt) {
  const struct {
    std::uint32_t normalised;
    int size;
    int pixel;
  } cases[] = {
      {0, 1920, 0},  {65535, 1920, 1919},       {65500, 1920, 1919}, {32767, 1920, 960},
      {65535, 1, 0}, {0xFFFFFFFFu, 1366, 1365}, {123, 0, 0},         {123, -5, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PixelFromNormalised(c.normalised, c.size), c.pixel) << c.normalised << " on " << c.size;
  }
}

}  // namespace
