// Export lookup in a mapped image: by canonical decimal ordinal, else by
// exact name. The names are taken one after another from the first entry of
// AddressOfNames; every table and name must lie inside the block.
#include <string>

#include "skin/MappedDll.h"
#include "skin/PeBytes.h"
#include "text/Text.h"

namespace {

constexpr std::uint32_t EXPORT_DIRECTORY_SIZE = 40;
constexpr std::uint32_t ORDINAL_BASE = 16;
constexpr std::uint32_t NUMBER_OF_FUNCTIONS = 20;
constexpr std::uint32_t NUMBER_OF_NAMES = 24;
constexpr std::uint32_t ADDRESS_OF_FUNCTIONS = 28;
constexpr std::uint32_t ADDRESS_OF_NAMES = 32;
constexpr std::uint32_t ADDRESS_OF_NAME_ORDINALS = 36;

// "6" and "-3" are ordinals; "06", "+6" and " 6" are names.
bool IsCanonicalDecimal(std::string_view name, std::int32_t& value) {
  // The text is an ordinal only if formatting its parsed value gives back the same text exactly,
  // so "06" parses to 6, formats as "6", fails to match and is looked up as a name.
  value = text::IntegerValue(name);
  return !name.empty() && text::DecimalText(value) == name;
}

}  // namespace

std::uintptr_t MappedDll::FindExport(std::string_view name) const {
  // Every read below goes through a ByteRange bounded by size_, so a header field pointing outside
  // the block gives 0 rather than reading past the block.
  if (base_ == 0) return 0;
  const pe::ByteRange bytes(platform_->Bytes(base_), size_);
  const auto nt = pe::NtHeaders(bytes, *format_);
  if (!nt) return 0;
  const pe::Directory exports = pe::DataDirectory(bytes, *nt, *format_, pe::EXPORT_DIRECTORY);
  if (exports.size == 0) return 0;
  const std::uint32_t directory = exports.address;
  if (!bytes.Holds(directory, EXPORT_DIRECTORY_SIZE)) return 0;
  const std::uint32_t functionCount = bytes.U32(directory + NUMBER_OF_FUNCTIONS);
  const std::uint32_t functions = bytes.U32(directory + ADDRESS_OF_FUNCTIONS);

  // The index is checked against NumberOfFunctions and the entry against the block; an RVA of 0,
  // or one at or beyond size_, means no function. The 64-bit arithmetic keeps functions + 4 *
  // index from wrapping.
  auto functionAt = [&](std::uint64_t index) -> std::uintptr_t {
    if (index >= functionCount) return 0;
    const std::uint64_t at = functions + 4 * index;
    if (!bytes.Holds(at, 4)) return 0;
    const std::uint32_t rva = bytes.U32(at);
    return rva != 0 && rva < size_ ? base_ + rva : 0;
  };

  std::int32_t ordinal;
  if (IsCanonicalDecimal(name, ordinal)) {
    // Subtracting Base turns an ordinal into an index: with Base 1, "3" gives index 2. A result
    // below zero gives 0.
    const std::int64_t index = static_cast<std::int64_t>(ordinal) - bytes.U32(directory + ORDINAL_BASE);
    return index >= 0 ? functionAt(static_cast<std::uint64_t>(index)) : 0;
  }

  const std::uint32_t nameCount = bytes.U32(directory + NUMBER_OF_NAMES);
  const std::uint32_t names = bytes.U32(directory + ADDRESS_OF_NAMES);
  const std::uint32_t nameOrdinals = bytes.U32(directory + ADDRESS_OF_NAME_ORDINALS);
  // Only the first AddressOfNames entry is read; each later name is taken to start right after the
  // previous one's NUL.
  if (nameCount == 0 || !bytes.Holds(names, 4)) return 0;
  std::uint64_t textAt = bytes.U32(names);
  for (std::uint32_t i = 0; i < nameCount; ++i) {
    const auto exportName = bytes.Text(textAt);
    // The i-th name pairs with the i-th 16-bit entry of AddressOfNameOrdinals, which indexes the
    // function table directly, without Base.
    const std::uint64_t ordinalAt = nameOrdinals + 2 * static_cast<std::uint64_t>(i);
    if (!exportName || !bytes.Holds(ordinalAt, 2)) return 0;
    if (*exportName == name) {
      const std::uintptr_t address = functionAt(bytes.U16(ordinalAt));
      // A matching name whose function entry is empty does not end the search, so a later entry
      // with the same name can still match.
      if (address != 0) return address;
    }
    textAt += exportName->size() + 1;
  }
  return 0;
}
