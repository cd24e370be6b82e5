// What Windows would make of a file name put behind a folder, worked out
// apart from the program's own rule, so the fuzz targets can hold the rule
// against it: a name is safe when it stays a file of that folder under that
// very name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace oracle {

// The characters of a GBK text: a lead byte with a valid trail byte is one
// character, any other byte one of its own.
inline std::vector<std::string> GbkCharacters(std::string_view text) {
  std::vector<std::string> characters;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const bool pair = lead >= 0x81 && lead <= 0xFE && at + 1 < text.size() &&
                      static_cast<unsigned char>(text[at + 1]) >= 0x40 &&
                      static_cast<unsigned char>(text[at + 1]) != 0x7F &&
                      static_cast<unsigned char>(text[at + 1]) != 0xFF;
    characters.emplace_back(text.substr(at, pair ? 2 : 1));
    at += pair ? 2 : 1;
  }
  return characters;
}

inline bool SafeFileName(std::string_view name) {
  const auto characters = GbkCharacters(name);
  if (characters.empty()) return false;
  // Windows drops trailing dots and blanks: the file would get another name
  // (or, with nothing else, be the folder itself or the one above it).
  if (characters.back() == "." || characters.back() == " ") return false;
  std::string base;  // up to the first dot, in capitals
  bool inBase = true;
  for (const std::string& c : characters) {
    if (c.size() == 1) {
      const auto byte = static_cast<unsigned char>(c[0]);
      // Separators, a drive or stream colon, wildcards and the other bytes
      // Windows refuses in a name, control bytes.
      if (byte < 0x20 || byte == 0x7F || std::string_view("\\/:*?\"<>|").find(c[0]) != std::string_view::npos)
        return false;
      if (c == ".") inBase = false;
    }
    if (inBase) base += c.size() == 1 && c[0] >= 'a' && c[0] <= 'z' ? std::string(1, c[0] - 'a' + 'A') : c;
  }
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (base == device) return false;
  const bool numbered = base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT"));
  return !(numbered && base[3] >= '0' && base[3] <= '9');
}

}  // namespace oracle
