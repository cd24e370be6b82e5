// MappedDll: a DLL mapped from a file image held in memory.
//
// A loader maps images of one machine: PE32 for 32-bit x86, PE32+ for
// x86-64 (by default the machine this program runs on); an image of another
// machine is refused before anything is allocated. Load places the headers and sections in one fresh block,
// applies the base relocations, binds the imports through FirstThunk (an optional resolver is asked first)
// and calls the entry point; FindExport then finds functions by exact name or by decimal ordinal. Every read
// of the image and of the block is bounded: a malformed image is refused, never read past its end.
// A PE32+ image's function table (its exception directory) is handed to the
// system before the entry point runs and withdrawn when the image is freed, so
// exceptions and stack walks can unwind through its code; 32-bit x86 unwinds
// by the frames themselves and has no such table.
//
// The object holds only the block's address (and its function table's): a
// copy refers to the same mapping, and destroying an object leaves its image
// mapped (no detach call) and its function table with the system.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "skin/LoaderPlatform.h"
#include "skin/PeBytes.h"

class MappedDll {
 public:
  // On the system's own platform, for its own machine (defined by the Windows layer).
  MappedDll();
  explicit MappedDll(LoaderPlatform& platform, pe::Machine machine = pe::OWN_MACHINE)
      : platform_(&platform), format_(&pe::FormatFor(machine)) {}
  MappedDll(const MappedDll&) = default;
  MappedDll& operator=(const MappedDll&) = default;
  ~MappedDll() = default;

  // Maps `image` (freeing what the object held first). `resolver` is the
  // address of resolver(libraryName, functionName, userValue) or 0.
  bool Load(std::span<const unsigned char> image, std::uintptr_t resolver = 0, std::uintptr_t userValue = 0);
  // Detaches and releases the image; true when nothing is held afterwards.
  bool Free();
  // Address of an export given by exact name or canonical decimal ordinal; 0 if none.
  std::uintptr_t FindExport(std::string_view name) const;
  // Base plus AddressOfEntryPoint of the mapped headers; 0 when empty.
  std::uintptr_t EntryPoint() const;
  std::uintptr_t BaseAddress() const { return base_; }

 private:
  bool MapImage(std::span<const unsigned char> image, std::uintptr_t resolver, std::uintptr_t userValue);

  LoaderPlatform* platform_;
  const pe::ImageFormat* format_;
  std::uintptr_t base_ = 0;
  std::uint32_t size_ = 0;  // bytes in the block: the bound of every access to it
  // The function table handed to the system (address 0: none).
  std::uintptr_t functionTable_ = 0;
  std::uint32_t functionCount_ = 0;
};
