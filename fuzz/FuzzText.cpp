// Arbitrary bytes through the text helpers: no crash, no read outside the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "text/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string all(reinterpret_cast<const char*>(data), size);
  std::size_t cut = size ? data[0] % (size + 1) : 0;
  std::string a = all.substr(0, cut), b = all.substr(cut);
  (void)text::Find(a, b, size ? data[size - 1] % 8 : 1, size & 1);
  (void)text::FindLast(a, b, true);
  (void)text::Trim(all);
  (void)text::IntegerValue(all);
  (void)text::Split(a, b.substr(0, 2));
  (void)text::ReplaceAll(a, b.substr(0, 3), "xy", true);
  (void)text::Mid(all, size ? data[0] : 0, 5);
  return 0;
}
