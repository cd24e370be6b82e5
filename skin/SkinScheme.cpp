/*
 * Parses a skin file into a scratch scheme that is copied out only on success. The file is an
 * 8-byte header (".LQR", version, entry count) followed by 6-byte entries, each a 16-bit role and
 * a 24-bit colour.
 */
#include "skin/SkinScheme.h"

#include "text/LittleEndian.h"

namespace {

constexpr std::uint32_t HEADER_SIZE = 8;
constexpr std::uint32_t ENTRY_SIZE = 6;
constexpr std::uint16_t VERSION = 1;
constexpr std::uint32_t UNSET = 0xFFFFFFFF;

std::uint16_t U16(const unsigned char* at) { return ReadLittleEndian<std::uint16_t>(at); }

// Roles a file leaves out take the colour of a related role.
constexpr SkinRole FALLBACK[SKIN_ROLE_END] = {
    SKIN_ROLE_END,    SKIN_ROLE_END,          SKIN_ROLE_END,    SKIN_WINDOW_TEXT,     SKIN_WINDOW_BACKGROUND,
    SKIN_WINDOW_TEXT, SKIN_WINDOW_BACKGROUND, SKIN_WINDOW_TEXT, SKIN_EDIT_BACKGROUND, SKIN_EDIT_TEXT,
};

}  // namespace

bool ReadSkinScheme(const unsigned char* data, std::uint32_t length, SkinScheme& scheme) {
  if (!data || length < HEADER_SIZE) return false;
  if (data[0] != '.' || data[1] != 'L' || data[2] != 'Q' || data[3] != 'R') return false;
  if (U16(data + 4) != VERSION) return false;
  const std::uint32_t count = U16(data + 6);
  // Dividing rather than multiplying avoids overflow. A 20-byte file allows (20 - 8) / 6 = 2
  // entries at most.
  if (count > (length - HEADER_SIZE) / ENTRY_SIZE) return false;

  SkinScheme read;
  // A 24-bit colour can never equal UNSET, so UNSET marks a role the file left out.
  for (std::uint32_t& colour : read.colour) colour = UNSET;
  for (std::uint32_t i = 0; i < count; ++i) {
    const unsigned char* entry = data + HEADER_SIZE + ENTRY_SIZE * i;
    const std::uint16_t role = U16(entry);
    // When a role appears twice, the later entry's colour wins.
    if (role == 0 || role >= SKIN_ROLE_END) continue;  // a role of a later version
    read.colour[role] = static_cast<std::uint32_t>(ReadLittleEndian(entry + 2, 3));
  }
  if (read.colour[SKIN_WINDOW_BACKGROUND] == UNSET || read.colour[SKIN_WINDOW_TEXT] == UNSET) return false;
  // Roles are filled in ascending order, so a fallback to a lower role is already resolved. For
  // example, missing list text (9) takes edit text (7), which may itself have come from window
  // text.
  for (int role = SKIN_GROUP_TEXT; role < SKIN_ROLE_END; ++role) {
    if (read.colour[role] == UNSET) read.colour[role] = read.colour[FALLBACK[role]];
  }
  // Role 0 names no colour; it is set to 0 so it is never left as UNSET.
  read.colour[0] = 0;
  scheme = read;
  return true;
}
