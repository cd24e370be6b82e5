// The skin file (".LQR", described in docs/skin-format.md) read into a colour
// scheme. Plain computation with no library beyond the language itself: the
// skinning library compiles it in without a C runtime.
#pragma once

#include <cstdint>

enum SkinRole : std::uint16_t {
  SKIN_WINDOW_BACKGROUND = 1,
  SKIN_WINDOW_TEXT = 2,
  SKIN_GROUP_TEXT = 3,
  SKIN_BUTTON_FACE = 4,
  SKIN_BUTTON_TEXT = 5,
  SKIN_EDIT_BACKGROUND = 6,
  SKIN_EDIT_TEXT = 7,
  SKIN_LIST_BACKGROUND = 8,
  SKIN_LIST_TEXT = 9,
  SKIN_ROLE_END
};

struct SkinScheme {
  // Colours as Windows keeps them: 0x00BBGGRR, indexed by SkinRole.
  std::uint32_t colour[SKIN_ROLE_END];
};

// Fills `scheme` from a skin file; false (and `scheme` untouched) when the
// bytes are not a skin this reader understands.
bool ReadSkinScheme(const unsigned char* data, std::uint32_t length, SkinScheme& scheme);
