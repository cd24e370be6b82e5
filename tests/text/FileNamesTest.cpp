// The one rule for a file name taken from the site (a pack's name, the last
// segment of an archive's link).
#include "text/FileNames.h"

#include <gtest/gtest.h>

namespace {

using text::IsSafeFileName;

TEST(FileNames, NamesThatLeaveTheFolderNameADeviceOrLoseTheirEndAreUnsafe) {
  const char* unsafe[] = {"../evil.rar", "..\\evil.rar", "a/b.rar", "a\\b.rar", "\\evil.rar", "/evil.rar",
                          "C:evil.rar", "C:\\evil.rar", "name:stream.rar", "..", ".", "...", ". .", "CON",
                          "con.rar", "CON .rar", "Nul.rar", "PRN.rar", "aux.tar.rar", "COM1.rar", "com9",
                          "LPT1.rar", "lpt0.rar", "CONIN$.rar", "CONOUT$.rar", "a|b.rar", "a?b.rar",
                          "a*b.rar", "a<b.rar", "a>b.rar", "a\"b.rar", "tab\tname.rar", "\x7F.rar", "",
                          "new\nline.rar", "\x1F.rar",
                          // Windows strips trailing dots and blanks: another name than asked.
                          "a.rar.", "a.rar ", "a. . ", "包.",
                          // A lead byte without a valid trail byte leaves the next byte alone.
                          "\x81/evil.rar",
                          "\x81"
                          "0\\evil.rar",
                          "\xFE:.rar"};
  for (const char* name : unsafe) EXPECT_FALSE(IsSafeFileName(name)) << name;
}

TEST(FileNames, UnusualButHarmlessNamesAreSafe) {
  const char* safe[] = {"风景图标1之1.rar", "a..b.rar", "..rar", "...rar", ".rar", " lead space.rar",
                        "CONSOLE.rar", "COM10.rar", "LPT.rar", "nul-ish.rar", "my con.rar",
                        "100% (v2) [big] {x} #1 & more!.rar", "a'b.rar",
                        // GBK characters whose trail byte is 5C ("\") or 7C ("|").
                        "\x81\x5C.rar", "\xD5\x7C\xB1\x5C.rar", "\x81\x5C\x81\x5C"};
  for (const char* name : safe) EXPECT_TRUE(IsSafeFileName(name)) << name;
}

}  // namespace
