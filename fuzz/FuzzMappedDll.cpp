// Arbitrary file images through the image loader on an ordinary-memory
// platform: no crash, no read outside the input or the mapped block.
//
// The first input byte chooses: bit 0, every preferred address is taken (so
// relocation applies a real difference); bit 1, a resolver answers; bit 2, the
// rest of the input is not an image but patches (offset lo, offset hi, value)
// laid over a well-formed image with relocations, imports, exports and a
// function table, so the deep walks are reached from the first run on; bit 3, the loader maps PE32+
// images for x86-64 (at addresses above 4 GiB, the well-formed image being a
// PE32+ one) instead of PE32 images for 32-bit x86.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "skin/MappedDll.h"
#include "tests/skin/FakeLoaderPlatform.h"
#include "tests/skin/ImageBuilder.h"

namespace {

std::vector<unsigned char> WellFormedImage(bool pe32Plus) {
  ImageBuilder image;
  image.pe32Plus = pe32Plus;
  image.imageBase = pe32Plus ? 0x180000000 : 0x10000000;
  image.entryPoint = 0x1010;
  image.sections.push_back(TestSection{0x2000, 0x800, std::vector<unsigned char>(0x200, 0x90), 0});
  image.sizeOfImage = 0x3000;
  // Relocations: one block with a HIGHLOW, a DIR64 and a padding entry, then the end.
  image.Put32(0x1800, 0x1000)
      .Put32(0x1804, 14)
      .Put16(0x1808, 0x3020)
      .Put16(0x180A, 0xA028)
      .Put16(0x180C, 0)
      .Directory(5, 0x1800, 22);
  image.Put32(0x1020, 0x10001100).Put64(0x1028, image.imageBase + 0x1100);
  // Imports: one library, a name and an ordinal through FirstThunk.
  const std::uint32_t thunk = image.AddressSize();
  image.Put32(0x1400 + 12, 0x14F0).Put32(0x1400 + 16, 0x1440).PutText(0x14F0, "kernel32.dll");
  image.PutAddress(0x1440, 0x1500).PutAddress(0x1440 + thunk, image.OrdinalFlag() | 6);
  image.Put16(0x1500, 1).PutText(0x1502, "GetTickCount");
  image.Directory(1, 0x1400, 40);
  // Exports: two names one after another, ordinal base 1.
  image.Put32(0x1100 + 16, 1).Put32(0x1100 + 20, 2).Put32(0x1100 + 24, 2);
  image.Put32(0x1100 + 28, 0x1140).Put32(0x1100 + 32, 0x1200).Put32(0x1100 + 36, 0x1280);
  image.Put32(0x1140, 0x1A00).Put32(0x1144, 0x1B00).Put32(0x1200, 0x1300).Put16(0x1282, 1);
  image.PutText(0x1300, "Lacquer_AttachRes").PutText(0x1312, "Lacquer_SetWindowAlpha");
  image.Directory(0, 0x1100, 40);
  // A function table (read in PE32+ images only): one function, its unwind data with two codes.
  image.Put32(0x1C00, 0x1A00).Put32(0x1C04, 0x1A40).Put32(0x1C08, 0x1D00).Directory(3, 0x1C00, 12);
  image.Put8(0x1D00, 1).Put8(0x1D01, 4).Put8(0x1D02, 2).Put16(0x1D04, 0x3204).Put16(0x1D06, 0x5001);
  return image.Build();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const bool pe32Plus = options & 8;
  std::vector<unsigned char> patched;
  std::span<const unsigned char> image(data + 1, size - 1);
  if (options & 4) {
    static const std::vector<unsigned char> wellFormed[] = {WellFormedImage(false), WellFormedImage(true)};
    patched = wellFormed[pe32Plus];
    for (std::size_t i = 1; i + 3 <= size; i += 3) {
      patched[(data[i] | data[i + 1] << 8) % patched.size()] = data[i + 2];
    }
    image = patched;
  }

  FakeLoaderPlatform platform(pe32Plus ? FakeLoaderPlatform::HIGH : FakeLoaderPlatform::LOW);
  platform.largestBlock = 1 << 20;  // keeps each run fast; larger requests fail as on a full system
  platform.everyAddressTaken = options & 1;
  platform.procedures = {{"GetTickCount", 0x7C000010}, {"#6", 0x7C000020}};
  using Address = FakeLoaderPlatform::Address;
  constexpr Address RESOLVER = 0x7E000000;
  platform.code[RESOLVER] = [&](Address library, Address name, Address) -> Address {
    return platform.At(library) && platform.At(name) ? 0x7D000000 : 0;
  };
  MappedDll dll(platform, pe32Plus ? pe::Machine::AMD64 : pe::Machine::I386);
  if (dll.Load(image, (options & 2) ? RESOLVER : 0, 7)) {
    // The system reads a function table without checks: every entry and the
    // unwind data it names must lie in the mapped block.
    for (const FakeLoaderPlatform::FunctionTable& table : platform.functionTables) {
      for (std::uint32_t i = 0; i < table.count; ++i) {
        const Address entry = table.table + 12 * i;
        if (!platform.At(entry) || !platform.At(entry + 11)) __builtin_trap();
        const Address unwind = table.base + platform.U32At(entry + 8);
        if (!platform.At(unwind) || !platform.At(unwind + 3)) __builtin_trap();
      }
    }
    (void)dll.FindExport("Lacquer_SetWindowAlpha");
    (void)dll.FindExport("2");
    (void)dll.EntryPoint();
    (void)dll.Free();
  }
  return 0;
}
