// The iconv side of the Shift-JIS helpers (Linux and other POSIX systems).
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <string>

#include "sjis/Cp932Literals.h"
#include "sjis/Sjis.h"
#include "sjis/Trace.h"

// This binary is linked with --wrap=iconv_open: every converter the helpers open is
// counted here.
namespace {
int iconvOpens = 0;
}
extern "C" iconv_t __real_iconv_open(const char* to, const char* from);
extern "C" iconv_t __wrap_iconv_open(const char* to, const char* from) {
  ++iconvOpens;
  return __real_iconv_open(to, from);
}

namespace {

// Texts here are CP932 bytes (this test is compiled with a CP932 execution charset).

// A long script traces a line per command; opening a converter for each line made a
// million comment lines take most of a minute.
TEST(Sjis, ConverterIsOpenedOncePerDirection) {
  sjis::ToUtf8("warm");
  sjis::FromUtf8("warm");
  sjis::FromEncoding("warm", "ISO-8859-1");
  std::FILE* sink = std::tmpfile();
  ASSERT_NE(sink, nullptr);
  trace::SetOutput(sink);
  const int before = iconvOpens;
  for (int i = 0; i < 1000; ++i) {
    trace::Printf("COMLIST: [; 行 %d]\n", i);
    EXPECT_EQ(sjis::FromUtf8(sjis::ToUtf8("設定")), "設定");
    sjis::FromEncoding("caf\xE9", "ISO-8859-1");
  }
  trace::SetOutput(nullptr);
  std::fclose(sink);
  EXPECT_EQ(iconvOpens, before);
}

}  // namespace
