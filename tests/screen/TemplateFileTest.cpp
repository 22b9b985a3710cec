// The template decoder: every BMP depth by content, a PNG under a .bmp name, and
// broken files that must give false, never a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "core/TemplateFile.h"
#include "support/Bitmap.h"
#include "support/ScratchFolder.h"

namespace {

using desktop::Image;

struct Bgr {
  std::uint8_t b, g, r;
  bool operator==(const Bgr&) const = default;
};

using Scratch = test::ScratchFolder;

void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A BMP with a 40-byte header. rowBytes(x) appends the bytes of row y (top row 0),
// before padding.
std::string Bmp(int bpp, int width, int height, const std::vector<Bgr>& palette,
                const std::function<std::string(int)>& row, bool topDown = false, std::uint32_t compression = 0) {
  std::string rows;
  for (int i = 0; i < height; ++i) {
    std::string r = row(topDown ? i : height - 1 - i);
    while (r.size() % 4) r += '\0';
    rows += r;
  }
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size()) * 4;
  std::string s = "BM";
  Put32(s, offset + static_cast<std::uint32_t>(rows.size()));
  Put32(s, 0);
  Put32(s, offset);
  Put32(s, 40);
  Put32(s, static_cast<std::uint32_t>(width));
  Put32(s, static_cast<std::uint32_t>(topDown ? -height : height));
  Put16(s, 1);
  Put16(s, static_cast<unsigned>(bpp));
  Put32(s, compression);
  Put32(s, static_cast<std::uint32_t>(rows.size()));
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, static_cast<std::uint32_t>(palette.size()));
  Put32(s, 0);
  for (const Bgr& c : palette) {
    s += static_cast<char>(c.b);
    s += static_cast<char>(c.g);
    s += static_cast<char>(c.r);
    s += '\0';
  }
  return s + rows;
}

constexpr int kW = 5, kH = 3;  // odd width: rows need padding, bits straddle bytes

std::vector<Bgr> Palette(int n) {
  std::vector<Bgr> p;
  for (int i = 0; i < n; ++i)
    p.push_back({static_cast<std::uint8_t>(i * 255 / (n - 1)), static_cast<std::uint8_t>(255 - i),
                 static_cast<std::uint8_t>(i / 2 + 7)});
  return p;
}

struct DepthCase {
  const char* name;
  std::string file;
  std::function<Bgr(int x, int y)> expected;
};
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

int Index(int x, int y, int n) { return (x * 7 + y * 3) % n; }
Bgr Colour(int x, int y) {
  return {static_cast<std::uint8_t>(x * 50 + y), static_cast<std::uint8_t>(200 - y * 60),
          static_cast<std::uint8_t>(x * y * 17)};
}

std::vector<DepthCase> DepthCases() {
  std::vector<DepthCase> cases;
  for (const int bpp : {1, 4, 8}) {
    const int n = 1 << bpp;
    const std::vector<Bgr> palette = Palette(n);
    cases.push_back({bpp == 1   ? "1_bit"
                     : bpp == 4 ? "4_bit"
                                : "8_bit",
                     Bmp(bpp, kW, kH, palette,
                         [bpp, n](int y) {
                           std::string r;
                           unsigned acc = 0;
                           int bits = 0;
                           for (int x = 0; x < kW; ++x) {
                             acc = acc << bpp | static_cast<unsigned>(Index(x, y, n));
                             bits += bpp;
                             if (bits == 8) {
                               r += static_cast<char>(acc);
                               acc = 0;
                               bits = 0;
                             }
                           }
                           if (bits) r += static_cast<char>(acc << (8 - bits));
                           return r;
                         }),
                     [palette, n](int x, int y) { return palette[static_cast<std::size_t>(Index(x, y, n))]; }});
  }
  // 5 bits a channel, x555; the decoder widens 5 bits to 8 by repeating the top bits.
  cases.push_back({"16_bit",
                   Bmp(16, kW, kH, {},
                       [](int y) {
                         std::string r;
                         for (int x = 0; x < kW; ++x)
                           Put16(r, static_cast<unsigned>((x * 6) << 10 | (y * 9) << 5 | (31 - x)));
                         return r;
                       }),
                   [](int x, int y) {
                     const auto widen = [](int v) { return static_cast<std::uint8_t>(v << 3 | v >> 2); };
                     return Bgr{widen(31 - x), widen(y * 9), widen(x * 6)};
                   }});
  const auto bytes = [](int bpp) {
    return [bpp](int y) {
      std::string r;
      for (int x = 0; x < kW; ++x) {
        const Bgr c = Colour(x, y);
        r += static_cast<char>(c.b);
        r += static_cast<char>(c.g);
        r += static_cast<char>(c.r);
        if (bpp == 32) r += '\x80';
      }
      return r;
    };
  };
  cases.push_back({"24_bit", Bmp(24, kW, kH, {}, bytes(24)), Colour});
  cases.push_back({"24_bit_top_down", Bmp(24, kW, kH, {}, bytes(24), true), Colour});
  cases.push_back({"32_bit", Bmp(32, kW, kH, {}, bytes(32)), Colour});
  return cases;
}

class TemplateDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(TemplateDepths, DecodeToTheirColours) {
  Scratch dir;
  Image image;
  ASSERT_TRUE(desktop::match::ReadTemplateFile(dir.Write("1.bmp", GetParam().file), image));
  ASSERT_EQ(image.width, kW);
  ASSERT_EQ(image.height, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint8_t* p = image.Row(y) + x * 3;
      EXPECT_EQ((Bgr{p[0], p[1], p[2]}), GetParam().expected(x, y)) << "pixel " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TemplateDepths, ::testing::ValuesIn(DepthCases()),
                         [](const ::testing::TestParamInfo<DepthCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(TemplateFile, ReadsAPngNamedBmpAndDropsItsAlpha) {
  Scratch dir;
  cv::Mat bgra(4, 6, CV_8UC4);
  cv::RNG(3).fill(bgra, cv::RNG::UNIFORM, 0, 256);
  ASSERT_TRUE(cv::imwrite(dir.File("1.png"), bgra));
  std::filesystem::rename(dir.File("1.png"), dir.File("1.bmp"));
  Image image;
  ASSERT_TRUE(desktop::match::ReadTemplateFile(dir.File("1.bmp"), image));
  ASSERT_EQ(image.width, 6);
  ASSERT_EQ(image.height, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(image.Row(y)[x * 3 + c], bgra.at<cv::Vec4b>(y, x)[c]);
}

// The tests' own bitmap writer, which the search tests of every tier make their
// templates with: read back pixel for pixel, whatever padding its rows need.
TEST(TemplateFile, ReadsWhatTheTestsBitmapWriterWrites) {
  Scratch dir;
  for (const int width : {1, 2, 3, 4, 7}) {
    const auto rgb = [](int x, int y) { return static_cast<std::uint32_t>(x * 0x2A0B05 + y * 0x051F3D + 0x102030); };
    Image image;
    ASSERT_TRUE(desktop::match::ReadTemplateFile(dir.Write("1.bmp", test::Bitmap24(width, 3, rgb)), image)) << width;
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = image.Row(y) + x * 3;
        const std::uint32_t colour = rgb(x, y);
        EXPECT_EQ((Bgr{p[0], p[1], p[2]}),
                  (Bgr{static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                       static_cast<std::uint8_t>(colour >> 16)}))
            << "width " << width << ", pixel " << x << "," << y;
      }
  }
}

struct BrokenCase {
  const char* name;
  std::string bytes;
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenTemplates : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenTemplates, GiveFalseAndNoPicture) {
  Scratch dir;
  Image image;
  image.Resize(2, 2);
  EXPECT_FALSE(desktop::match::ReadTemplateFile(dir.Write("1.bmp", GetParam().bytes), image));
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 0);
  EXPECT_TRUE(image.pixels.empty());
}

std::string Truncated() {
  const std::string whole = Bmp(24, 40, 30, {}, [](int) { return std::string(120, 'x'); });
  return whole.substr(0, whole.size() / 2);
}

std::string WithHeight(std::string bmp, std::uint32_t height) {
  std::string h;
  Put32(h, height);
  bmp.replace(22, 4, h);
  return bmp;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenTemplates,
    ::testing::Values(
        BrokenCase{"empty", ""}, BrokenCase{"text", "not a bitmap"},
        BrokenCase{"header_only", Bmp(24, 5, 3, {}, [](int) { return std::string(); }).substr(0, 54)},
        BrokenCase{"truncated_pixels", Truncated()},
        BrokenCase{"rle_compressed", Bmp(
                                         8, kW, kH, Palette(256), [](int) { return std::string(5, '\1'); }, false, 1)},
        BrokenCase{"huge_dimensions",
                   WithHeight(Bmp(24, 5, 3, {}, [](int) { return std::string(15, 'x'); }), 0x7FFFFFF)},
        BrokenCase{"palette_depth_without_palette", Bmp(8, kW, kH, {}, [](int) { return std::string(5, '\3'); })}),
    [](const ::testing::TestParamInfo<BrokenCase>& param) { return std::string(param.param.name); });

TEST(TemplateFile, MissingFileGivesFalse) {
  Scratch dir;
  Image image;
  EXPECT_FALSE(desktop::match::ReadTemplateFile(dir.File("none.bmp"), image));
  EXPECT_FALSE(desktop::match::ReadTemplateFile(dir.File(""), image));  // a folder
}

}  // namespace
