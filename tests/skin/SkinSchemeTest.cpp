// The skin file reader.
#include <gtest/gtest.h>

#include <vector>

#include "skin/SkinScheme.h"

namespace {

// Builds a file from the magic .LQR, the version in byte 4 and the entry count in byte 6, each
// followed by a zero byte, then the entries back to back; the count byte caps a file at 255
// entries.
std::vector<unsigned char> SkinFile(std::vector<std::vector<unsigned char>> entries, int version = 1) {
  std::vector<unsigned char> file{
      '.', 'L', 'Q', 'R', static_cast<unsigned char>(version), 0, static_cast<unsigned char>(entries.size()),
      0};
  for (const auto& entry : entries) file.insert(file.end(), entry.begin(), entry.end());
  return file;
}

TEST(SkinScheme, ReadsColoursAndFillsLeftOutRoles) {
  // Each entry is the role, a zero, three colour bytes read as red, green and blue, then a zero,
  // so 0x10, 0x20, 0x30 becomes the COLORREF 0x302010.
  auto file = SkinFile({{1, 0, 0x10, 0x20, 0x30, 0},
                        {2, 0, 0xF0, 0xE0, 0xD0, 0},
                        {6, 0, 1, 2, 3, 0},
                        {42, 0, 9, 9, 9, 0}});  // unknown role: skipped
  file.push_back('x');                          // trailing bytes: ignored
  SkinScheme scheme{};
  ASSERT_TRUE(ReadSkinScheme(file.data(), static_cast<std::uint32_t>(file.size()), scheme));
  EXPECT_EQ(scheme.colour[SKIN_WINDOW_BACKGROUND], 0x302010u);
  EXPECT_EQ(scheme.colour[SKIN_WINDOW_TEXT], 0xD0E0F0u);
  // Roles left out take another role's colour: group and list text follow the window text, and the
  // button face follows the window background.
  EXPECT_EQ(scheme.colour[SKIN_GROUP_TEXT], 0xD0E0F0u);
  EXPECT_EQ(scheme.colour[SKIN_BUTTON_FACE], 0x302010u);
  EXPECT_EQ(scheme.colour[SKIN_EDIT_BACKGROUND], 0x030201u);
  EXPECT_EQ(scheme.colour[SKIN_LIST_BACKGROUND], 0x030201u) << "follows the edit background";
  EXPECT_EQ(scheme.colour[SKIN_LIST_TEXT], 0xD0E0F0u);
}

TEST(SkinScheme, RefusesWhatItDoesNotUnderstand) {
  const std::vector<unsigned char> background{1, 0, 1, 1, 1, 0}, text{2, 0, 2, 2, 2, 0};
  struct Case {
    const char* what;
    std::vector<unsigned char> file;
  };
  std::vector<Case> cases{{"empty", {}},
                          {"header only, cut", {'.', 'L', 'Q', 'R', 1, 0, 0}},
                          {"other magic", SkinFile({background, text})},
                          {"other version", SkinFile({background, text}, 2)},
                          {"entries past the end", SkinFile({background, text})},
                          {"no window background", SkinFile({text})},
                          {"no window text", SkinFile({background})}};
  // Changing the second magic byte and dropping the last byte of the last entry turn two valid
  // files into the wrong-magic and cut-short cases.
  cases[2].file[1] = 'X';
  cases[4].file.pop_back();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkinScheme scheme{};
    // A sentinel in colour[1] shows that a refused file leaves the scheme untouched.
    scheme.colour[1] = 77;
    EXPECT_FALSE(ReadSkinScheme(c.file.data(), static_cast<std::uint32_t>(c.file.size()), scheme));
    EXPECT_EQ(scheme.colour[1], 77u);
  }
}

}  // namespace
