#include "skin/FunctionTable.h"

namespace pe {

namespace {

constexpr std::uint32_t BEGIN_ADDRESS = 0;
constexpr std::uint32_t END_ADDRESS = 4;
constexpr std::uint32_t UNWIND_DATA = 8;

// The unwind data: version and flags, prologue size, number of 16-bit unwind
// codes (padded to an even number), frame register; then a handler's address
// or a chained function entry, as the flags say.
constexpr std::uint32_t UNWIND_HEADER_SIZE = 4;
constexpr std::uint8_t FLAG_EXCEPTION_HANDLER = 1;
constexpr std::uint8_t FLAG_TERMINATION_HANDLER = 2;
constexpr std::uint8_t FLAG_CHAINED = 4;
// Real chains are one or two links long; a longer one is taken for a loop.
constexpr int LONGEST_CHAIN = 32;

bool Aligned(std::uint64_t address) { return address % 4 == 0; }

// One function entry at `at` and the unwind data it leads to, link by link.
bool EntryIsSound(const ByteRange& block, std::uint64_t at) {
  for (int link = 0; link < LONGEST_CHAIN; ++link) {
    const std::uint32_t begin = block.U32(at + BEGIN_ADDRESS);
    const std::uint32_t end = block.U32(at + END_ADDRESS);
    const std::uint32_t unwind = block.U32(at + UNWIND_DATA);
    if (begin >= end || end > block.size()) return false;
    if (!Aligned(unwind) || !block.Holds(unwind, UNWIND_HEADER_SIZE)) return false;
    const std::uint8_t flags = block.U8(unwind) >> 3;
    const std::uint32_t codes = 2 * ((block.U8(unwind + 2) + 1u) & ~1u);
    const std::uint64_t tail = static_cast<std::uint64_t>(unwind) + UNWIND_HEADER_SIZE + codes;
    if (flags & FLAG_CHAINED) {
      if (!block.Holds(tail, FUNCTION_ENTRY_SIZE)) return false;
      at = tail;
      continue;
    }
    if (flags & (FLAG_EXCEPTION_HANDLER | FLAG_TERMINATION_HANDLER)) {
      return block.Holds(tail, 4) && block.U32(tail) < block.size();
    }
    return block.Holds(unwind, UNWIND_HEADER_SIZE + codes);
  }
  return false;
}

}  // namespace

std::optional<std::uint32_t> FunctionTableEntries(const ByteRange& block, Directory exceptions) {
  // Whole, aligned entries inside the block: the system reads the table as
  // an array of them.
  if (exceptions.size == 0 || exceptions.size % FUNCTION_ENTRY_SIZE != 0) return std::nullopt;
  if (!Aligned(exceptions.address) || !block.Holds(exceptions.address, exceptions.size)) return std::nullopt;
  const std::uint32_t count = exceptions.size / FUNCTION_ENTRY_SIZE;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!EntryIsSound(block, exceptions.address + static_cast<std::uint64_t>(FUNCTION_ENTRY_SIZE) * i)) {
      return std::nullopt;
    }
  }
  return count;
}

}  // namespace pe
