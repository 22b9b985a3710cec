#include <gtest/gtest.h>

#include "sjis/Sjis.h"

TEST(Sjis, FindStartsOnlyOnCharacterBoundaries) {
  // ア is 0x83 0x41: its second byte is the letter A.
  EXPECT_EQ(sjis::Find("ア", "A"), std::string::npos);
  EXPECT_EQ(sjis::Find("ア", "ア"), 0u);
  EXPECT_EQ(sjis::Find("xabcx", "abc"), 1u);
  EXPECT_EQ(sjis::Find("", ""), 0u);
}
