/*
 * Checks that a name is shown in single quotes with well-formed UTF-8 unchanged, while control
 * bytes and bytes outside valid UTF-8 each become \x and two upper-case hex digits.
 */
#include "state/shown_text.h"

#include <gtest/gtest.h>

namespace swctt {
namespace {

TEST(ShownName, BytesThatAreNotUtf8OrControlsShowAsHex) {
  struct Case {
    int line;
    std::string name;
    std::string shown;
  };
  // The explicit length 4 keeps the NUL, at which a plain literal would end.
  const Case cases[] = {
      {__LINE__, "deck.dat", "'deck.dat'"},
      {__LINE__, "bad\xFF.dat", "'bad\\xFF.dat'"},
      {__LINE__, "caf\xC3\xA9.dat", "'caf\xC3\xA9.dat'"},  // UTF-8 stays as it is
      {__LINE__, "cut\xC3", "'cut\\xC3'"},                 // a sequence cut short
      {__LINE__, "over\xC0\xAF", "'over\\xC0\\xAF'"},      // an overlong "/"
      {__LINE__, "tab\tnew\nline", "'tab\\x09new\\x0Aline'"},
      {__LINE__, std::string("nul\0", 4), "'nul\\x00'"},
      {__LINE__, "", "''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(shown_name(c.name), c.shown);
  }
}

}  // namespace
}  // namespace swctt
