// The image loader on the fake platform: header checks, placement,
// relocation, binding, entry point and export lookup, with small synthetic
// images. Every behaviour runs for PE32 images on a 32-bit x86 loader and,
// where the host's addresses are 64-bit, for PE32+ images on an x86-64 loader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeLoaderPlatform.h"
#include "ImageBuilder.h"
#include "skin/MappedDll.h"

namespace {

using Address = FakeLoaderPlatform::Address;
using Addresses = std::vector<Address>;

// Fixed RVAs of the synthetic tables. All lie between 0x1000 and 0x2000, inside the default
// image's block of 0x2000 bytes (the size Placement sees allocated). Cases that push a field to
// 0x1FFC or 0x1FFE therefore probe the block's last bytes.
constexpr std::uint32_t ENTRY = 0x1010;
constexpr std::uint32_t EXPORTS = 0x1100;
constexpr std::uint32_t IMPORTS = 0x1400;
constexpr std::uint32_t RELOCATIONS = 0x1800;
constexpr std::uint32_t FUNCTION_TABLE = 0x1C00;
constexpr std::uint32_t UNWIND_DATA = 0x1D00;

// One slot of the export function array; `rva` may point anywhere, including 0 or outside the
// block, to test how the lookup treats such slots.
struct Export {
  std::string name;  // empty: exported by ordinal only
  std::uint32_t rva;
};

// An export table at 0x1100 with ordinal base `ordinalBase`; the names lie one
// after another from 0x1300 in table order.
void AddExports(ImageBuilder& image, std::uint32_t ordinalBase, const std::vector<Export>& exports) {
  // Function addresses at 0x1140, name pointers at 0x1200, name ordinals at 0x1280. An
  // ordinal-only export takes a function slot but no name slot, so `named` lags `i`.
  const std::uint32_t functions = 0x1140, names = 0x1200, ordinals = 0x1280;
  std::uint32_t text = 0x1300, named = 0;
  for (std::uint32_t i = 0; i < exports.size(); ++i) {
    image.Put32(functions + 4 * i, exports[i].rva);
    // Ordinal-only: its slot in the function array is filled, but it gets no name pointer and no
    // name ordinal.
    if (exports[i].name.empty()) continue;
    // The name ordinal stored is the plain index `i`, not biased by `ordinalBase`. With base 5,
    // "Alpha" at index 0 is ordinal 5 and the nameless export at index 1 is ordinal 6.
    image.Put32(names + 4 * named, text).Put16(ordinals + 2 * named, static_cast<std::uint16_t>(i));
    image.PutText(text, exports[i].name);
    // Each name plus its NUL: "Alpha" sits at 0x1300..0x1305, so the next name starts at 0x1306.
    text += static_cast<std::uint32_t>(exports[i].name.size()) + 1;
    ++named;
  }
  // IMAGE_EXPORT_DIRECTORY fields at +16 Base, +20 NumberOfFunctions, +24 NumberOfNames, +28
  // AddressOfFunctions, +32 AddressOfNames, +36 AddressOfNameOrdinals. Directory 0 is the export
  // directory.
  image.Put32(EXPORTS + 16, ordinalBase)
      .Put32(EXPORTS + 20, static_cast<std::uint32_t>(exports.size()))
      .Put32(EXPORTS + 24, named)
      .Put32(EXPORTS + 28, functions)
      .Put32(EXPORTS + 32, names)
      .Put32(EXPORTS + 36, ordinals)
      .Directory(0, EXPORTS, 40);
}

// One import descriptor for `library` at 0x1400 whose FirstThunk array (at
// 0x1440) lists `entries`: a name gives a hint/name entry, "#N" an ordinal.
void AddImports(ImageBuilder& image, const std::string& library, const std::vector<std::string>& entries) {
  // The thunk array and the hint/name entries both lie in the default section, after the
  // descriptor at 0x1400 and the library name at 0x14F0.
  const std::uint32_t thunks = 0x1440;
  std::uint32_t text = 0x1500;
  // Descriptor fields: +12 the library name's RVA, +16 FirstThunk. Directory 1 (imports) is 40
  // bytes, room for two 20-byte descriptors; the second is never written here.
  image
      .Put32(IMPORTS + 0, 0xDEADBEEF)  // OriginalFirstThunk: never used
      .Put32(IMPORTS + 12, 0x14F0)
      .Put32(IMPORTS + 16, thunks)
      .PutText(0x14F0, library)
      .Directory(1, IMPORTS, 40);
  // Entries fill the thunk array in order; the tests read them back by index through
  // Fixture::Thunk.
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    // "#6" becomes the format's ordinal flag ORed with 6. The flag is the entry's top bit, so it
    // sits at a different position in PE32 and PE32+.
    if (entries[i][0] == '#') {
      // Thunk entries are AddressSize() wide: 4 bytes in PE32, 8 in PE32+.
      image.PutAddress(thunks + image.AddressSize() * i,
                       image.OrdinalFlag() | std::stoul(entries[i].substr(1)));
    } else {
      // A 16-bit hint of 7, the name after it, and the thunk holding the hint's RVA. The first
      // name therefore lies at 0x1502, the address ImportBinding expects the resolver to receive.
      image.Put16(text, 7).PutText(text + 2, entries[i]).PutAddress(thunks + image.AddressSize() * i, text);
      // Advance by the name, its NUL and the 2-byte hint: "FromResolver" (12 characters) at 0x1500
      // moves the next entry to 0x150F.
      text += static_cast<std::uint32_t>(entries[i].size()) + 3;
    }
  }
}

// A function table (exception directory) at 0x1C00 of `count` entries:
// function i spans 0x40 bytes from 0x1000 + 0x40 i; all share the unwind
// data at 0x1D00 (version 1, two unwind codes, no handler).
void AddFunctionTable(ImageBuilder& image, std::uint32_t count) {
  // UNWIND_INFO layout: byte 0 is the version with no flags, byte 1 the prolog size, byte 2 the
  // count of 16-bit codes. The two codes follow at +4 and +6.
  image.Put8(UNWIND_DATA, 1).Put8(UNWIND_DATA + 1, 4).Put8(UNWIND_DATA + 2, 2);
  image.Put16(UNWIND_DATA + 4, 0x3204).Put16(UNWIND_DATA + 6, 0x5001);
  // Entries are 12-byte RUNTIME_FUNCTION records (begin, end, unwind RVA). For i = 2 the function
  // spans 0x1080..0x10C0.
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t entry = FUNCTION_TABLE + 12 * i;
    image.Put32(entry, 0x1000 + 0x40 * i).Put32(entry + 4, 0x1040 + 0x40 * i).Put32(entry + 8, UNWIND_DATA);
  }
  // Directory 3 is the exception directory; its size is the whole table, 12 bytes per entry.
  image.Directory(3, FUNCTION_TABLE, 12 * count);
}

// The images of one format, the loader for their machine and the addresses
// the fake platform hands out for them.
struct Format {
  // Used as the test-name suffix via FormatName.
  const char* name;
  // Selects the builder's header layout and the width of thunks and DIR64 targets.
  bool pe32Plus;
  pe::Machine machine;
  // The address range the fake platform allocates from; anywhereFirst is the address it gives when
  // the preferred one is taken.
  FakeLoaderPlatform::AddressSpace space;
  Address base;     // the test images' preferred address
  // ORed into procedure addresses by Far(). A thunk written only 32 bits wide then compares
  // unequal.
  Address farBits;  // set in procedure addresses, so a thunk written too narrow shows
};

// PE32 everywhere; PE32+ where the host's addresses are 64-bit, as the
// made-up addresses of its images are.
std::vector<Format> Formats() {
  // PE32 on the low space, with no far bits, since its thunks hold only 32-bit addresses.
  std::vector<Format> formats{{"PE32", false, pe::Machine::I386, FakeLoaderPlatform::LOW, 0x10000000, 0}};
#if UINTPTR_MAX > 0xFFFFFFFFu
  // The PE32+ preferred base 0x180000000 lies above 4 GiB, so any truncation to 32 bits shows.
  formats.push_back(
      {"PE32plus", true, pe::Machine::AMD64, FakeLoaderPlatform::HIGH, 0x180000000, 0x7FFA00000000});
#endif
  return formats;
}

// Members are built in declaration order: `format`, then BASE, then the platform on the format's
// space, then the loader on that platform and machine. Reordering them would read uninitialised
// members.
struct Fixture : ::testing::TestWithParam<Format> {
  const Format& format = GetParam();
  const Address BASE = format.base;
  FakeLoaderPlatform platform{format.space};
  MappedDll dll{platform, format.machine};

  // An image of the format, with the builder's defaults otherwise.
  ImageBuilder Image() const {
    // A builder of this format with the format's preferred base; every other field keeps the
    // builder's default.
    ImageBuilder image;
    image.pe32Plus = format.pe32Plus;
    image.imageBase = format.base;
    return image;
  }
  // Marks an address with the far bits; for PE32 it returns `low` unchanged.
  Address Far(Address low) const { return low | format.farBits; }
  // Entry `index` of an import thunk array, as wide as the format's addresses.
  std::uint64_t Thunk(Address array, int index) const {
    // Reads entry `index` at the format's width: 8 bytes apart in PE32+, 4 in PE32.
    return format.pe32Plus ? platform.U64At(array + 8 * index) : platform.U32At(array + 4 * index);
  }
};

// gtest parameter names may hold only letters, digits and underscores, which is why the PE32+
// format is named "PE32plus".
std::string FormatName(const ::testing::TestParamInfo<Format>& info) { return info.param.name; }

using MalformedImage = Fixture;
using Placement = Fixture;
using Relocation = Fixture;
using EntryPointCall = Fixture;
using ImportBinding = Fixture;
using ExportLookup = Fixture;
using Lifecycle = Fixture;
using FunctionTables = Fixture;

// Each spoiled image goes to a loader on a fresh platform. No recorded allocation and no call
// proves it was refused while only its bytes were read.
TEST_P(MalformedImage, IsRefusedBeforeAnythingIsAllocated) {
  struct Case {
    const char* what;
    std::vector<unsigned char> image;
  };
  std::vector<Case> cases;
  // Sets a valid ENTRY so only `change` makes the image bad, then keeps the built bytes.
  auto spoil = [&](const char* what, auto change) {
    ImageBuilder image = Image();
    image.entryPoint = ENTRY;
    change(image);
    cases.push_back({what, image.Build()});
  };
  // The NT headers' size differs between the formats (the PE32+ optional header is larger), so the
  // cut offsets below follow it.
  const std::uint32_t ntSize = Image().NtHeadersSize();
  // One byte short of the 64-byte DOS header.
  cases.push_back({"shorter than a DOS header", std::vector<unsigned char>(63, 0)});
  {
    auto image = Image().Build();
    image[0] = 'X';
    cases.push_back({"no MZ", image});
  }
  {
    auto image = Image().Build();
    // e_lfanew at offset 60 becomes 0xFFF0, far past the file's end.
    image[60] = 0xF0;
    image[61] = 0xFF;
    cases.push_back({"e_lfanew + NT headers past the end", image});
    auto cut = Image().Build();
    // The builder places the NT headers at 64, right after the DOS header; cutting one byte short
    // of 64 + ntSize leaves them incomplete.
    cut.resize(64 + ntSize - 1);
    cases.push_back({"NT headers cut short", cut});
  }
  {
    // Another machine's code, or headers laid out as the other format.
    ImageBuilder other = Image();
    // Built with the other header layout but loaded by this format's machine, so the format and
    // the machine disagree.
    other.pe32Plus = !format.pe32Plus;
    other.entryPoint = ENTRY;
    cases.push_back({"an image of the other machine", other.Build()});
    // The Machine field at NT + 4, after the 4-byte signature: 0x014C is I386, 0x8664 is AMD64.
    const std::uint16_t otherMachine = format.pe32Plus ? 0x014C : 0x8664;
    auto machine = Image().Build();
    machine[64 + 4] = otherMachine & 0xFF;
    machine[64 + 5] = otherMachine >> 8;
    cases.push_back({"the other machine in the file header", machine});
    auto magic = Image().Build();
    // The optional header's magic is at NT + 24; rewriting only its high byte at +25 turns 0x010B
    // into 0x020B or back.
    magic[64 + 25] = format.pe32Plus ? 0x01 : 0x02;  // 0x020B <-> 0x010B
    cases.push_back({"the other format's optional header magic", magic});
  }
  spoil("signature not PE\\0\\0", [](ImageBuilder& i) { i.signature = 0x00014550; });
  // 0x2100 lacks the 0x0002 executable-image bit. The 0x0102 used elsewhere has that bit but not
  // the 0x2000 DLL bit, so those images load without being entered.
  spoil("not an executable image", [](ImageBuilder& i) { i.characteristics = 0x2100; });
  {
    ImageBuilder image = Image();
    // Three section headers are declared, but the file ends one byte before the third header ends.
    image.sectionCount = 3;
    auto bytes = image.Build();
    bytes.resize(64 + ntSize + 40 * 3 - 1);
    cases.push_back({"section table past the end", bytes});
  }
  // An image with nothing to map.
  spoil("no sections and SizeOfImage 0", [](ImageBuilder& i) {
    i.sections.clear();
    i.sizeOfImage = 0;
  });
  // An alignment of 0 gives nothing to round section ends to.
  spoil("SectionAlignment 0", [](ImageBuilder& i) { i.sectionAlignment = 0; });
  {
    ImageBuilder image = Image();
    // The file is resized to hold the whole section table and more, so this is refused for its
    // count alone, not for missing bytes.
    image.sectionCount = 0x8000;
    auto bytes = image.Build();
    bytes.resize(64 + ntSize + 40 * 0x8000 + 0x2000, 0);
    cases.push_back({"32768 sections", bytes});
  }
  {
    auto image = Image().Build();
    // The last byte of the section's raw data is cut off.
    image.resize(image.size() - 1);
    cases.push_back({"section data past the end of the image", image});
  }
  // A block of 0x100 bytes is smaller than the headers that must be copied into it.
  spoil("headers larger than the block", [](ImageBuilder& i) {
    i.sections.clear();
    i.entryPoint = 0;
    i.sizeOfImage = 0x100;
  });
  // 0xFFFFF000 + 0x2000 passes 2^32, so the block's end cannot be held in 32 bits.
  spoil("block beyond 32-bit addresses", [](ImageBuilder& i) {
    i.sections[0].virtualAddress = 0xFFFFF000;
    i.sections[0].virtualSize = 0x2000;
  });
  // 0x2000 equals the block's end (the block is 0x2000 bytes), so the entry point lies just
  // outside it.
  spoil("DLL entry point outside the block", [](ImageBuilder& i) { i.entryPoint = 0x2000; });

  // A fresh platform per case keeps allocationSizes and calls from mixing across cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeLoaderPlatform fresh(format.space);
    MappedDll loader(fresh, format.machine);
    EXPECT_FALSE(loader.Load(c.image));
    EXPECT_EQ(loader.BaseAddress(), 0u);
    // Both the allocation list and the call list are empty, so the refusal came before any
    // platform call.
    EXPECT_TRUE(fresh.allocationSizes.empty());
    EXPECT_TRUE(fresh.calls.empty());
  }
}

// Offsets in the file near the top of 32 bits: read with a length, they pass
// 4 GiB. Wrapped there (as in a 32-bit size_t) they would fall back inside
// the image, so the loader would read its headers or copy a section from
// outside the file.
TEST_P(MalformedImage, OffsetsThatPassFourGiBWithTheirLengthAreRefused) {
  // One little-endian 32-bit field of the built file is overwritten per case.
  struct Case {
    const char* what;
    std::uint32_t at;  // the field's offset in the built file
    std::uint32_t value;
  };
  // The first section header follows the NT headers; in it +16 is SizeOfRawData and +20
  // PointerToRawData.
  const std::uint32_t sectionHeader = 64 + Image().NtHeadersSize();
  const Case cases[] = {
      {"e_lfanew just below 4 GiB", 60, 0xFFFFFFF0},
      {"section data at an offset that wraps at 4 GiB", sectionHeader + 20, 0xFFFFFF00},
      {"section data whose length wraps at 4 GiB", sectionHeader + 16, 0xFFFFFD00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageBuilder builder = Image();
    builder.entryPoint = ENTRY;
    auto image = builder.Build();
    // Little-endian store: for 0xFFFFFF00, bytes 00 FF FF FF.
    for (int i = 0; i < 4; ++i) image[c.at + i] = static_cast<unsigned char>(c.value >> (8 * i));
    FakeLoaderPlatform fresh(format.space);
    MappedDll loader(fresh, format.machine);
    // The refusal must come before allocating, as in a 64-bit size_t sum that does not wrap.
    EXPECT_FALSE(loader.Load(image));
    EXPECT_TRUE(fresh.allocationSizes.empty());
  }
}

// These faults lie in directories read from the mapped block, so the loader has already allocated.
// The block must be released exactly once and the image never entered.
TEST_P(MalformedImage, FoundInTheMappedBlockIsReleased) {
  struct Case {
    const char* what;
    void (*change)(ImageBuilder&);
  };
  const Case cases[] = {
      {"relocation block shorter than its header",
       [](ImageBuilder& i) {
         // SizeOfBlock 0 is less than the 8-byte block header.
         i.Put32(RELOCATIONS, 0x1000).Put32(RELOCATIONS + 4, 0).Directory(5, RELOCATIONS, 16);
       }},
      {"relocation block beyond its directory",
       [](ImageBuilder& i) {
         // SizeOfBlock 24 runs past the 16-byte directory.
         i.Put32(RELOCATIONS, 0x1000).Put32(RELOCATIONS + 4, 24).Directory(5, RELOCATIONS, 16);
       }},
      {"relocation directory beyond the block",
       [](ImageBuilder& i) { i.Directory(5, 0x1FFC, 16).Put32(0x1FFC, 0x1000); }},
      {"relocation target beyond the block",
       [](ImageBuilder& i) {
         // Type 3 at page offset 0xFFE targets 0x1FFE, and its 4-byte word would cross the block's
         // end at 0x2000.
         i.Put32(RELOCATIONS, 0x1000).Put32(RELOCATIONS + 4, 10).Put16(RELOCATIONS + 8, 0x3FFE);
         i.Directory(5, RELOCATIONS, 10);
       }},
      {"import descriptor beyond the block", [](ImageBuilder& i) { i.Directory(1, 0x1FF0, 20); }},
      {"thunk array beyond the block",
       [](ImageBuilder& i) {
         AddImports(i, "a.dll", {"F"});
         // FirstThunk moved to 0x3000, past the block.
         i.Put32(IMPORTS + 16, 0x3000);
       }},
      {"library name without its end",
       [](ImageBuilder& i) {
         AddImports(i, "a.dll", {"F"});
         // The library name starts at 0x1FFC and the block's last four bytes are all 'x', so no
         // NUL ends it inside the block.
         i.Put32(IMPORTS + 12, 0x1FFC);
         for (std::uint32_t a = 0x1FFC; a < 0x2000; ++a) i.Put8(a, 'x');
       }},
      {"import name beyond the block",
       [](ImageBuilder& i) {
         AddImports(i, "a.dll", {"F"});
         // 0x7FFFFFFF lacks the ordinal flag in either width (bit 31 or bit 63), so it is read as
         // a hint/name RVA far past the block.
         i.PutAddress(0x1440, 0x7FFFFFFF);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeLoaderPlatform fresh(format.space);
    // With the preferred base taken the image lands at anywhereFirst, so relocation entries are
    // really applied.
    fresh.taken.insert(BASE);  // relocation with a real difference
    // "F" resolves, so only the planted fault can make the load fail.
    fresh.procedures["F"] = Far(0x77000000);
    ImageBuilder image = Image();
    image.entryPoint = ENTRY;
    c.change(image);
    MappedDll loader(fresh, format.machine);
    EXPECT_FALSE(loader.Load(image.Build()));
    EXPECT_EQ(loader.BaseAddress(), 0u);
    // Only the one block at anywhereFirst is released; no attempt at BASE is recorded, because
    // that allocation failed.
    EXPECT_EQ(fresh.releases, Addresses{format.space.anywhereFirst});
    EXPECT_TRUE(fresh.blocks.empty());
    EXPECT_TRUE(fresh.calls.empty());  // never entered
  }
}

// 0x0102 marks an executable image without the DLL bit, so Load never calls the entry point.
TEST_P(Placement, PreferredAddressFirstThenAnywhere) {
  ImageBuilder image = Image();
  // With the preferred base free, the first allocation succeeds there.
  image.characteristics = 0x0102;
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_EQ(dll.BaseAddress(), BASE);

  FakeLoaderPlatform busy(format.space);
  // The preferred base is taken: the first allocation fails and a second, of the same size, lands
  // at the platform's anywhere address.
  busy.taken.insert(BASE);
  MappedDll elsewhere(busy, format.machine);
  ASSERT_TRUE(elsewhere.Load(image.Build()));
  EXPECT_EQ(elsewhere.BaseAddress(), busy.space.anywhereFirst);
  // Both attempts ask for the full 0x2000 block.
  EXPECT_EQ(busy.allocationSizes, (std::vector<std::uint32_t>{0x2000, 0x2000}));

  FakeLoaderPlatform full(format.space);
  // No allocation of 0x2000 can succeed, so both attempts are made and Load fails.
  full.largestBlock = 0x1000;
  MappedDll nowhere(full, format.machine);
  EXPECT_FALSE(nowhere.Load(image.Build()));
  EXPECT_EQ(full.allocationSizes.size(), 2u);
}

// The block must cover every section's end, even past SizeOfImage.
TEST_P(Placement, SectionPastSizeOfImageEnlargesTheBlockNotTheHeaders) {
  ImageBuilder image = Image();
  image.characteristics = 0x0102;
  // The block reaches 0x6000: the 0x1801 raw bytes at 0x2000 end at 0x3801 and round up to 0x4000,
  // then the section at 0x5000 of size 0x20 rounds up to 0x6000.
  image.sizeOfImage = 0x2000;
  // File data larger than the virtual size counts; the end rounds up to 0x1000.
  image.sections.push_back(TestSection{0x2000, 0x10, std::vector<unsigned char>(0x1801, 0xAB), 0});
  // The section at RVA 0 overlaps the headers.
  image.sections.push_back(TestSection{0, 0x100, std::vector<unsigned char>(0x10, 0xCD), 0});  // not copied
  image.sections.push_back(TestSection{0x5000, 0x20, {}, 0});  // no file data: zeros
  image.PutText(0x1000, "first");
  ASSERT_TRUE(dll.Load(image.Build()));
  // One allocation of the enlarged size.
  EXPECT_EQ(platform.allocationSizes, std::vector<std::uint32_t>{0x6000});
  const auto& block = platform.blocks.at(BASE);
  // SizeOfImage is at NT + 80 (optional header + 56); the mapped copy keeps the file's value while
  // the block grows.
  EXPECT_EQ(platform.U32At(BASE + 64 + 80), 0x2000u) << "SizeOfImage as in the file";
  EXPECT_EQ(platform.TextAt(BASE + 0x1000), "first");
  // The 0x1801 bytes of 0xAB occupy 0x2000 through 0x3800; 0x3801 onward stays zero.
  EXPECT_EQ(block[0x2000], 0xAB);
  EXPECT_EQ(block[0x3800], 0xAB);
  EXPECT_EQ(block[0x3801], 0);
  EXPECT_EQ(block[0x5000], 0);
}

// Relocation targets at 0x1020 (type 3), 0x1024 (type 0 padding),
// 0x1028 (type 10: a 64-bit address in a PE32+ image, not handled in a PE32
// one) and 0x1FFC (type 3, last word of the block); a second block after the
// zero header must never be applied. Type-3 targets hold the low 32 bits of
// an address in either format.
ImageBuilder RelocatedImage(ImageBuilder image) {
  // 0x0102: an executable image, so it maps without being entered and only relocation changes its
  // bytes.
  image.characteristics = 0x0102;
  const auto low32 = [](std::uint64_t address) { return static_cast<std::uint32_t>(address); };
  // For the PE32+ base 0x180000000 the type-3 word holds 0x80001100, only the low half of the
  // address.
  image.Put32(0x1020, low32(image.imageBase + 0x1100)).Put32(0x1024, 0x11111111);
  if (image.pe32Plus) {
    image.Put64(0x1028, image.imageBase + 0x1200);
  } else {
    image.Put32(0x1028, 0x22222222);
  }
  image.Put32(0x1FFC, low32(image.imageBase + 0x1FF0)).Put32(0x1030, 0x33333333);
  // One block for page 0x1000: SizeOfBlock 16 is the 8-byte header plus four 2-byte entries.
  image.Put32(RELOCATIONS, 0x1000).Put32(RELOCATIONS + 4, 16);
  // Each entry is a type in the top 4 bits and a page offset in the low 12: 0x3020 is type 3 at
  // 0x020, 0x0024 type 0 at 0x024.
  image.Put16(RELOCATIONS + 8, 0x3020).Put16(RELOCATIONS + 10, 0x0024);
  // 0xA028 is type 10 at 0x028; 0x3FFC is type 3 at 0xFFC, the block's last 4 bytes.
  image.Put16(RELOCATIONS + 12, 0xA028).Put16(RELOCATIONS + 14, 0x3FFC);
  image.Put32(RELOCATIONS + 16, 0).Put32(RELOCATIONS + 20, 0);  // end of the walk
  // The second block's entry 0x3030 would change 0x1030. The directory's size of 34 covers it, so
  // only the zero header stops it being applied.
  image.Put32(RELOCATIONS + 24, 0x1000).Put32(RELOCATIONS + 28, 10).Put16(RELOCATIONS + 32, 0x3030);
  image.Directory(5, RELOCATIONS, 34);
  return image;
}

// The base is forced off BASE, so each target must move by base - BASE.
TEST_P(Relocation, ElsewhereMovesEveryAddressTargetByTheDifference) {
  platform.taken.insert(BASE);
  ASSERT_TRUE(dll.Load(RelocatedImage(Image()).Build()));
  const Address base = dll.BaseAddress();
  ASSERT_NE(base, BASE);
  // Only the 32-bit word is relocated, so only the low bits of base + 0x1100 are expected.
  EXPECT_EQ(platform.U32At(base + 0x1020), static_cast<std::uint32_t>(base + 0x1100));
  EXPECT_EQ(platform.U32At(base + 0x1FFC), static_cast<std::uint32_t>(base + 0x1FF0));
  EXPECT_EQ(platform.U32At(base + 0x1024), 0x11111111u) << "padding";
  if (format.pe32Plus) {
    EXPECT_EQ(platform.U64At(base + 0x1028), base + 0x1200) << "DIR64";
  } else {
    EXPECT_EQ(platform.U32At(base + 0x1028), 0x22222222u) << "other type";
  }
  EXPECT_EQ(platform.U32At(base + 0x1030), 0x33333333u) << "past the zero header";
}

// At the preferred address the difference is zero and no word changes.
TEST_P(Relocation, AtThePreferredAddressChangesNothing) {
  const auto bytes = RelocatedImage(Image()).Build();
  ASSERT_TRUE(dll.Load(bytes));
  ASSERT_EQ(dll.BaseAddress(), BASE);
  const auto& block = platform.blocks.at(BASE);
  // Every byte from 0x1000 to the block's end (0x2000) equals the section's raw data from file
  // offset 0x400.
  const std::size_t raw = 0x400;  // where the builder put the section's file data
  EXPECT_TRUE(std::equal(block.begin() + 0x1000, block.end(), bytes.begin() + raw));
}

// The preferred base is above anywhereFirst, so the difference is negative and the additions must
// wrap.
TEST_P(Relocation, WrapsAroundAndEndsWithTheDirectory) {
  ImageBuilder image = Image();
  image.characteristics = 0x0102;
  // The block lands below the preferred address: a negative difference.
  const Address preferred = platform.space.anywhereFirst + 0x10000000;
  image.imageBase = preferred;
  // With a difference of -0x10000000 the word 0x10 becomes 0xF0000010 in 32 bits.
  image.Put32(0x1020, 0x00000010);
  // One block: a type-3 entry and, in a PE32+ image, a type-10 one.
  const std::uint32_t blockSize = format.pe32Plus ? 12 : 10;
  image.Put32(RELOCATIONS, 0x1000).Put32(RELOCATIONS + 4, blockSize).Put16(RELOCATIONS + 8, 0x3020);
  if (format.pe32Plus) image.Put16(RELOCATIONS + 10, 0xA028).Put64(0x1028, 0x10);
  // If the loader read past the directory, these words would form another block header.
  image.Put32(RELOCATIONS + 12, 0xFFFF).Put32(RELOCATIONS + 16, 0);  // outside the directory: not read
  image.Directory(5, RELOCATIONS, blockSize);
  platform.taken.insert(preferred);
  ASSERT_TRUE(dll.Load(image.Build()));
  // Unsigned subtraction, so the negative difference becomes a wrapped Address.
  const Address difference = dll.BaseAddress() - preferred;  // wraps
  // Only the low 32 bits of the wrapped sum are expected.
  EXPECT_EQ(platform.U32At(dll.BaseAddress() + 0x1020), static_cast<std::uint32_t>(0x10 + difference));
  if (format.pe32Plus) {
    EXPECT_EQ(platform.U64At(dll.BaseAddress() + 0x1028), 0x10 + difference);
  }
}

// The entry point is still reported even though an image without the DLL bit is never called.
TEST_P(EntryPointCall, ExecutableImageIsNeverEntered) {
  ImageBuilder image = Image();
  image.characteristics = 0x0102;
  image.entryPoint = ENTRY;
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_EQ(dll.EntryPoint(), BASE + ENTRY);
}

TEST_P(EntryPointCall, AttachWithNullHandle) {
  ImageBuilder image = Image();
  image.entryPoint = ENTRY;
  ASSERT_TRUE(dll.Load(image.Build()));
  // CallRecord is target, handle, reason, reserved: one attach (reason 1) with a null module
  // handle and 0 reserved.
  EXPECT_EQ(platform.calls, (std::vector<FakeLoaderPlatform::CallRecord>{{BASE + ENTRY, 0, 1, 0}}));
}

TEST_P(EntryPointCall, RefusalGetsDetachAndTheBlockIsReleased) {
  // The entry point answers a BOOL: only the low 32 bits of its result count,
  // whatever the rest of a 64-bit result register holds.
  for (const Address refusal : {Address{0}, static_cast<Address>(0xFFFFFFFF00000000u)}) {
    SCOPED_TRACE(refusal);
    FakeLoaderPlatform fresh(format.space);
    // Refuses only the attach; answers 1 to the detach that follows.
    fresh.code[BASE + ENTRY] = [refusal](Address, Address reason, Address) -> Address {
      return reason == 1 ? refusal : 1;
    };
    ImageBuilder image = Image();
    image.entryPoint = ENTRY;
    MappedDll loader(fresh, format.machine);
    EXPECT_FALSE(loader.Load(image.Build()));
    // The refused attach is followed by a detach (reason 0) before the block at BASE is released.
    EXPECT_EQ(fresh.calls, (std::vector<FakeLoaderPlatform::CallRecord>{{BASE + ENTRY, 0, 1, 0},
                                                                        {BASE + ENTRY, 0, 0, 0}}));
    EXPECT_EQ(fresh.releases, Addresses{BASE});
    EXPECT_EQ(loader.BaseAddress(), 0u);
  }
}

TEST_P(EntryPointCall, DllWithoutEntryPointIsNotEntered) {
  // The builder's default entry point is 0, read as "no entry point".
  ImageBuilder image = Image();  // AddressOfEntryPoint 0 would be the headers
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_TRUE(dll.Free());
  // Free of an image with no entry point makes no detach call either.
  EXPECT_TRUE(platform.calls.empty());
}

TEST_P(ImportBinding, ResolverFirstThenTheLibrary) {
  // The resolver is fake code at a far address; the platform records every call to it in `calls`.
  const Address RESOLVER = Far(0x7F000000);
  std::vector<std::string> asked;
  platform.code[RESOLVER] = [&](Address library, Address name, Address user) -> Address {
    asked.push_back(platform.TextAt(library) + "!" + platform.TextAt(name) + "/" + std::to_string(user));
    // The resolver supplies only "FromResolver" and answers 0 otherwise, which hands the import to
    // the library.
    return platform.TextAt(name) == "FromResolver" ? Far(0x55000000) : 0;
  };
  platform.procedures = {
      {"FromResolver", Far(0x66000000)}, {"FromLibrary", Far(0x66000004)}, {"#6", Far(0x66000006)}};
  ImageBuilder image = Image();
  image.characteristics = 0x0102;
  AddImports(image, "user32.dll", {"FromResolver", "FromLibrary", "#6"});
  // 42 is the user value passed through to every resolver call.
  ASSERT_TRUE(dll.Load(image.Build(), RESOLVER, 42));

  // The resolver is asked about all three imports, including the ordinal one, which it sees as the
  // text "6".
  EXPECT_EQ(asked, (std::vector<std::string>{"user32.dll!FromResolver/42", "user32.dll!FromLibrary/42",
                                             "user32.dll!6/42"}));
  // The library is opened once, even for three imports.
  EXPECT_EQ(platform.librariesOpened, std::vector<std::string>{"user32.dll"});
  // Only the two imports the resolver declined reach the library; the ordinal request carries an
  // empty name and ordinal 6.
  ASSERT_EQ(platform.procedureRequests.size(), 2u);
  EXPECT_EQ(platform.procedureRequests[0].name, "FromLibrary");
  EXPECT_EQ(platform.procedureRequests[1].name, "");
  EXPECT_EQ(platform.procedureRequests[1].ordinal, 6);
  EXPECT_EQ(Thunk(BASE + 0x1440, 0), Far(0x55000000));
  EXPECT_EQ(Thunk(BASE + 0x1440, 1), Far(0x66000004));
  EXPECT_EQ(Thunk(BASE + 0x1440, 2), Far(0x66000006));
  // The name handed to the resolver lies in the mapped image, past its hint.
  EXPECT_EQ(platform.calls[0].a2, BASE + 0x1502);
}

// Without a resolver no fake code is called, and each thunk takes the platform's address for its
// name.
TEST_P(ImportBinding, WithoutResolverEveryImportComesFromTheLibrary) {
  platform.procedures = {{"A", 1}, {"B", 2}};
  ImageBuilder image = Image();
  image.characteristics = 0x0102;
  AddImports(image, "kernel32.dll", {"A", "B"});
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_EQ(Thunk(BASE + 0x1440, 0), 1u);
  EXPECT_EQ(Thunk(BASE + 0x1440, 1), 2u);
}

// Imports are bound before the entry point runs, so one unresolved name fails Load with no call
// made and the block at BASE released.
TEST_P(ImportBinding, MissingImportReleasesTheBlockBeforeAnyEntry) {
  platform.procedures = {{"Present", 1}};
  ImageBuilder image = Image();
  image.entryPoint = ENTRY;
  AddImports(image, "gdi32.dll", {"Present", "Absent"});
  EXPECT_FALSE(dll.Load(image.Build()));
  EXPECT_EQ(platform.releases, Addresses{BASE});
  EXPECT_EQ(platform.librariesOpened, std::vector<std::string>{"gdi32.dll"});
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_EQ(dll.BaseAddress(), 0u);
}

TEST_P(ExportLookup, ByExactNameOrCanonicalOrdinal) {
  ImageBuilder image = Image();
  image.characteristics = 0x0102;
  // Base 5 gives ordinals 5 through 9. "06" is a name with a zero address; "Delta" points at
  // 0x1F000, past the 0x2000 block.
  AddExports(image, 5, {{"Alpha", 0x1A00}, {"", 0x1B00}, {"06", 0}, {"Gamma", 0x1C00}, {"Delta", 0x1F000}});
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_EQ(dll.FindExport("Alpha"), BASE + 0x1A00);
  EXPECT_EQ(dll.FindExport("Gamma"), BASE + 0x1C00) << "names follow one another";
  EXPECT_EQ(dll.FindExport("alpha"), 0u);
  EXPECT_EQ(dll.FindExport("Alph"), 0u);
  // A decimal string is an ordinal: 5 minus base 5 is index 0, Alpha's slot.
  EXPECT_EQ(dll.FindExport("5"), BASE + 0x1A00);
  EXPECT_EQ(dll.FindExport("6"), BASE + 0x1B00);
  // "06" is not canonical decimal, so it is looked up as a name and found with address 0.
  EXPECT_EQ(dll.FindExport("06"), 0u) << "a name: found, but its address is 0";
  // "4" is below the base, "10" gives index 5 of five functions, and "-1" is not a decimal
  // ordinal; none finds anything.
  EXPECT_EQ(dll.FindExport("4"), 0u);
  EXPECT_EQ(dll.FindExport("10"), 0u);
  EXPECT_EQ(dll.FindExport("-1"), 0u);
  EXPECT_EQ(dll.FindExport("Delta"), 0u) << "address outside the block";
  EXPECT_EQ(dll.FindExport(""), 0u);
}

// "07" is a name at index 1, ordinal 2 with base 1. "7" is ordinal 7, index 6 of two.
TEST_P(ExportLookup, LeadingZeroIsLookedUpAsAName) {
  ImageBuilder image = Image();
  image.characteristics = 0x0102;
  AddExports(image, 1, {{"First", 0x1A00}, {"07", 0x1B00}});
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_EQ(dll.FindExport("07"), BASE + 0x1B00);
  EXPECT_EQ(dll.FindExport("2"), BASE + 0x1B00);
  EXPECT_EQ(dll.FindExport("7"), 0u);
}

TEST_P(ExportLookup, OnlyTheFirstNamePointerIsRead) {
  ImageBuilder image = Image();
  image.characteristics = 0x0102;
  AddExports(image, 1, {{"One", 0x1A00}, {"Two", 0x1B00}});
  // The garbage second pointer does not stop "Two" from being found, so the lookup steps over the
  // NUL-ended names from the first one.
  image.Put32(0x1204, 0x7FFFFFF0);  // the second pointer: ignored
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_EQ(dll.FindExport("Two"), BASE + 0x1B00);
}

TEST_P(ExportLookup, TablesOutsideTheBlockFindNothing) {
  struct Case {
    const char* what;
    std::uint32_t at, value;
  };
  // Each case moves one table or count so its reads reach past 0x2000: the directory (case at 0)
  // to 0x1FE0 with 40 bytes, the names to 0x1FFE, the ordinals to 0x1FFF, the functions to 0x1FFC.
  const Case cases[] = {{"directory", 0, 0},
                        {"names", EXPORTS + 32, 0x1FFE},
                        {"first name", 0x1200, 0x5000},
                        {"ordinals", EXPORTS + 36, 0x1FFF},
                        {"functions", EXPORTS + 28, 0x1FFC},
                        {"name count", EXPORTS + 24, 0x7FFFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeLoaderPlatform fresh(format.space);
    ImageBuilder image = Image();
    image.characteristics = 0x0102;
    AddExports(image, 1, {{"One", 0x1A00}, {"Two", 0x1B00}});
    if (c.at == 0) {
      image.Directory(0, 0x1FE0, 40);
    } else {
      image.Put32(c.at, c.value);
    }
    MappedDll loader(fresh, format.machine);
    // Export tables are read only by FindExport, so the image still loads.
    ASSERT_TRUE(loader.Load(image.Build()));
    // The absent name must give 0. The two lookups below only have to stay inside the block; their
    // results are not checked.
    EXPECT_EQ(loader.FindExport("Three"), 0u);
    (void)loader.FindExport("Two");
    (void)loader.FindExport("2");
  }
}

// Before any Load, lookups and EntryPoint all give 0.
TEST_P(ExportLookup, NothingWithoutAnImageOrExportTable) {
  EXPECT_EQ(dll.FindExport("Alpha"), 0u);
  EXPECT_EQ(dll.FindExport("1"), 0u);
  EXPECT_EQ(dll.EntryPoint(), 0u);
  ImageBuilder image = Image();
  image.characteristics = 0x0102;
  ASSERT_TRUE(dll.Load(image.Build()));
  // An image without an export directory also finds nothing by ordinal.
  EXPECT_EQ(dll.FindExport("1"), 0u);
}

TEST_P(Lifecycle, FreeDetachesAndReleases) {
  // Free on an empty object succeeds with nothing to do.
  EXPECT_TRUE(dll.Free()) << "nothing held";
  ImageBuilder image = Image();
  image.entryPoint = ENTRY;
  AddExports(image, 1, {{"F", 0x1A00}});
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_TRUE(dll.Free());
  // Free detaches (reason 0) before releasing the block.
  EXPECT_EQ(platform.calls.back(), (FakeLoaderPlatform::CallRecord{BASE + ENTRY, 0, 0, 0}));
  EXPECT_EQ(platform.releases, Addresses{BASE});
  EXPECT_EQ(dll.BaseAddress(), 0u);
  // After Free the object holds nothing, so the export is gone.
  EXPECT_EQ(dll.FindExport("F"), 0u);
}

// A refused release makes Free fail and leaves the object holding its image.
TEST_P(Lifecycle, RefusedReleaseKeepsTheImage) {
  ImageBuilder image = Image();
  image.characteristics = 0x0102;
  ASSERT_TRUE(dll.Load(image.Build()));
  platform.refuseRelease = true;
  EXPECT_FALSE(dll.Free());
  EXPECT_EQ(dll.BaseAddress(), BASE);
}

TEST_P(Lifecycle, LoadOnALoadedObjectFreesFirst) {
  ImageBuilder first = Image();
  first.entryPoint = ENTRY;
  ImageBuilder second = Image();
  // The two images differ in entry point and preferred base so the call record shows which is
  // which.
  second.entryPoint = 0x1020;
  const Address secondBase = BASE + 0x10000000;
  second.imageBase = secondBase;
  ASSERT_TRUE(dll.Load(first.Build()));
  ASSERT_TRUE(dll.Load(second.Build()));
  // The first image is detached and released before the second is mapped and attached at its own
  // preferred base.
  EXPECT_EQ(platform.calls,
            (std::vector<FakeLoaderPlatform::CallRecord>{
                {BASE + ENTRY, 0, 1, 0}, {BASE + ENTRY, 0, 0, 0}, {secondBase + 0x1020, 0, 1, 0}}));
  EXPECT_EQ(platform.releases, Addresses{BASE});
  EXPECT_EQ(dll.BaseAddress(), secondBase);

  // Ten bytes are refused by the header checks.
  EXPECT_FALSE(dll.Load(std::vector<unsigned char>(10)));
  EXPECT_EQ(dll.BaseAddress(), 0u) << "a failed Load leaves the object empty";
}

// Copies refer to the same mapping; neither a copy's nor the original's destruction detaches or
// releases it, only Free does.
TEST_P(Lifecycle, CopiesShareOneMappingAndDestructionLeavesItMapped) {
  ImageBuilder image = Image();
  image.entryPoint = ENTRY;
  AddExports(image, 1, {{"F", 0x1A00}});
  ASSERT_TRUE(dll.Load(image.Build()));
  {
    MappedDll copy(dll);
    EXPECT_EQ(copy.BaseAddress(), BASE);
    EXPECT_EQ(copy.FindExport("F"), BASE + 0x1A00);
  }
  auto* owned = new MappedDll(dll);
  delete owned;
  // The one call is the original attach.
  EXPECT_EQ(platform.calls.size(), 1u) << "no detach on destruction";
  EXPECT_TRUE(platform.releases.empty());
  EXPECT_EQ(dll.FindExport("F"), BASE + 0x1A00);
}

// Fields as wide as an address (import thunks, DIR64 targets) must lie in the
// block whole: four bytes before its end hold a PE32 thunk (0: the end of the
// list) but not a PE32+ one, and a type-10 entry there is skipped in PE32.
TEST_P(MalformedImage, WideFieldsAtTheEndOfTheBlock) {
  struct Case {
    const char* what;
    void (*change)(ImageBuilder&);
  };
  const Case cases[] = {
      {"thunk array in the last four bytes",
       [](ImageBuilder& i) {
         // An empty import list: the thunk array holds only its end entry, moved to the block's
         // last four bytes.
         AddImports(i, "a.dll", {});
         i.Put32(IMPORTS + 16, 0x1FFC);
       }},
      {"type-10 target in the last four bytes",
       [](ImageBuilder& i) {
         // Type 10 at offset 0xFFC targets 0x1FFC, and its 8-byte write would cross 0x2000.
         i.Put32(RELOCATIONS, 0x1000).Put32(RELOCATIONS + 4, 10).Put16(RELOCATIONS + 8, 0xAFFC);
         i.Directory(5, RELOCATIONS, 10);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeLoaderPlatform fresh(format.space);
    // BASE is taken so relocation entries are really applied.
    fresh.taken.insert(BASE);
    ImageBuilder image = Image();
    image.characteristics = 0x0102;
    c.change(image);
    MappedDll loader(fresh, format.machine);
    // PE32 loads (a 4-byte zero thunk fits; type 10 is skipped) and PE32+ is refused with its
    // block released.
    EXPECT_EQ(loader.Load(image.Build()), !format.pe32Plus);
    EXPECT_EQ(fresh.blocks.empty(), format.pe32Plus);
  }
}

// A PE32+ image's function table reaches the system before its code first
// runs and leaves it when the image goes; a PE32 image's is never read
// (32-bit x86 unwinds by frames).
TEST_P(FunctionTables, HandedOverBeforeTheEntryPointAndWithdrawnByFree) {
  using Tables = std::vector<FakeLoaderPlatform::FunctionTable>;
  // Registration record: the table's address, its entry count, the image base.
  const Tables expected = format.pe32Plus ? Tables{{BASE + FUNCTION_TABLE, 3, BASE}} : Tables{};
  // A sentinel entry shows whether the entry point ran at all; otherwise an empty list at entry
  // could not be told from no call.
  Tables atEntry{{0, 0, 0}};
  // Captures the registered tables at attach time, when the image's code first runs.
  platform.code[BASE + ENTRY] = [&](Address, Address reason, Address) -> Address {
    if (reason == 1) atEntry = platform.functionTables;
    return 1;
  };
  ImageBuilder image = Image();
  image.entryPoint = ENTRY;
  AddFunctionTable(image, 3);
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_EQ(atEntry, expected);
  EXPECT_EQ(platform.functionTables, expected);
  EXPECT_TRUE(dll.Free());
  EXPECT_TRUE(platform.functionTables.empty());
  // One deletion per table registered, none for PE32.
  EXPECT_EQ(platform.functionTablesDeleted.size(), expected.size());
}

TEST_P(FunctionTables, StayWithAnImageThatStaysAndGoWithOneThatGoes) {
  using Tables = std::vector<FakeLoaderPlatform::FunctionTable>;
  // A PE32 image offers none: the system's answers change nothing for it.
  const bool offered = format.pe32Plus;
  const Tables held = offered ? Tables{{BASE + FUNCTION_TABLE, 1, BASE}} : Tables{};
  ImageBuilder image = Image();
  image.entryPoint = ENTRY;
  AddFunctionTable(image, 1);
  const auto bytes = image.Build();
  {
    SCOPED_TRACE("the system refuses the table: the image is not entered");
    FakeLoaderPlatform fresh(format.space);
    // A PE32+ load then fails before entry with its block released; a PE32 load never offers the
    // table and succeeds.
    fresh.refuseFunctionTables = true;
    MappedDll loader(fresh, format.machine);
    EXPECT_EQ(loader.Load(bytes), !offered);
    EXPECT_EQ(fresh.calls.empty(), offered);
    EXPECT_EQ(fresh.blocks.empty(), offered);
  }
  {
    SCOPED_TRACE("the entry point refuses: the table goes before the block");
    FakeLoaderPlatform fresh(format.space);
    Tables whileRunning{{0, 0, 0}};
    // Records the tables on every call. The last record comes from the detach after the refused
    // attach, so the table is still held then and withdrawn only afterwards.
    fresh.code[BASE + ENTRY] = [&](Address, Address reason, Address) -> Address {
      whileRunning = fresh.functionTables;
      return reason == 1 ? 0 : 1;
    };
    MappedDll loader(fresh, format.machine);
    EXPECT_FALSE(loader.Load(bytes));
    EXPECT_EQ(whileRunning, held);
    EXPECT_TRUE(fresh.functionTables.empty());
    EXPECT_EQ(fresh.functionTablesDeleted.size(), held.size());
    EXPECT_EQ(fresh.releases, Addresses{BASE});
  }
  {
    SCOPED_TRACE("the release is refused: the image and its table stay");
    FakeLoaderPlatform fresh(format.space);
    MappedDll loader(fresh, format.machine);
    ASSERT_TRUE(loader.Load(bytes));
    // A refused release keeps the table registered; once releases succeed, Free withdraws it.
    fresh.refuseRelease = true;
    EXPECT_FALSE(loader.Free());
    EXPECT_EQ(fresh.functionTables, held);
    fresh.refuseRelease = false;
    EXPECT_TRUE(loader.Free());
    EXPECT_TRUE(fresh.functionTables.empty());
  }
}

// The system follows every address of the table blindly, so a table that
// points outside the image refuses the image (as any malformed directory
// does). What cannot mislead it is let be: no table at all, or entries out of
// order (a lookup may then miss one; nothing outside the image is read).
TEST_P(FunctionTables, MalformedRefusesTheImageBeforeItIsEntered) {
  struct Case {
    const char* what;
    void (*change)(ImageBuilder&);
    bool loads;
  };
  const Case cases[] = {
      {"no table", [](ImageBuilder&) {}, true},
      {"size 0, address beyond the block", [](ImageBuilder& i) { i.Directory(3, 0x7000, 0); }, true},
      {"entries out of order",
       [](ImageBuilder& i) {
         AddFunctionTable(i, 2);
         // The first entry moves to 0x1080..0x10C0, after the second (0x1040..0x1080).
         i.Put32(FUNCTION_TABLE, 0x1080).Put32(FUNCTION_TABLE + 4, 0x10C0);
       },
       true},
      {"directory beyond the block", [](ImageBuilder& i) { i.Directory(3, 0x1FF8, 12); }, false},
      {"directory of a size beyond 32-bit addresses",
       [](ImageBuilder& i) { i.Directory(3, 0x1C00, 0xFFFFFFFC); }, false},
      {"size not a whole number of entries",
       [](ImageBuilder& i) {
         // 16 bytes are not a multiple of the 12-byte entry.
         AddFunctionTable(i, 1);
         i.Directory(3, FUNCTION_TABLE, 16);
       },
       false},
      {"directory not aligned",
       [](ImageBuilder& i) {
         AddFunctionTable(i, 1);
         // FUNCTION_TABLE + 2 is not 4-byte aligned.
         i.Directory(3, FUNCTION_TABLE + 2, 12);
       },
       false},
      {"function ending where it begins",
       [](ImageBuilder& i) {
         AddFunctionTable(i, 1);
         // The end equals the begin 0x1000, an empty function.
         i.Put32(FUNCTION_TABLE + 4, 0x1000);
       },
       false},
      {"function ending beyond the block",
       [](ImageBuilder& i) {
         AddFunctionTable(i, 2);
         // The second entry's end 0x2001 is one byte past the block.
         i.Put32(FUNCTION_TABLE + 12 + 4, 0x2001);
       },
       false},
      {"unwind data beyond the block",
       [](ImageBuilder& i) {
         AddFunctionTable(i, 1);
         // The unwind RVA 0x80000000 is far past the block.
         i.Put32(FUNCTION_TABLE + 8, 0x80000000);
       },
       false},
      {"unwind codes running past the block",
       [](ImageBuilder& i) {
         AddFunctionTable(i, 1);
         // The header at 0x1FFC takes its four bytes to 0x2000, so the two codes would start past
         // the block.
         i.Put32(FUNCTION_TABLE + 8, 0x1FFC).Put8(0x1FFC, 1).Put8(0x1FFE, 2);
       },
       false},
      {"unwind data not aligned",
       [](ImageBuilder& i) {
         AddFunctionTable(i, 1);
         // UNWIND_DATA + 2 is not 4-byte aligned.
         i.Put32(FUNCTION_TABLE + 8, UNWIND_DATA + 2);
       },
       false},
      {"handler beyond the block",
       [](ImageBuilder& i) {
         AddFunctionTable(i, 1);
         // Flag 1 in byte 0's upper five bits asks for a handler RVA after the two codes, at +8;
         // 0x9000 lies past the block.
         i.Put8(UNWIND_DATA, 1 | 1 << 3).Put32(UNWIND_DATA + 8, 0x9000);
       },
       false},
      {"chained entry beyond the block",
       [](ImageBuilder& i) {
         AddFunctionTable(i, 1);
         // Flag 4 marks chained info. With zero codes the chained 12-byte entry starts at 0x1FFC
         // and would run past 0x2000.
         i.Put32(FUNCTION_TABLE + 8, 0x1FF8).Put8(0x1FF8, 1 | 4 << 3).Put8(0x1FFA, 0);
       },
       false},
      {"chain that comes back to itself",
       [](ImageBuilder& i) {
         AddFunctionTable(i, 1);
         // The chained entry after the unwind data leads back to that data.
         i.Put8(UNWIND_DATA, 1 | 4 << 3).Put8(UNWIND_DATA + 2, 0);
         // That entry's unwind RVA is UNWIND_DATA itself, so following the chain would loop
         // forever.
         i.Put32(UNWIND_DATA + 4, 0x1000).Put32(UNWIND_DATA + 8, 0x1040).Put32(UNWIND_DATA + 12, UNWIND_DATA);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeLoaderPlatform fresh(format.space);
    ImageBuilder image = Image();
    image.entryPoint = ENTRY;
    c.change(image);
    MappedDll loader(fresh, format.machine);
    // A PE32 image's table is not read: every one of them loads.
    const bool loads = c.loads || !format.pe32Plus;
    EXPECT_EQ(loader.Load(image.Build()), loads);
    EXPECT_EQ(fresh.calls.empty(), !loads) << "entered only when mapped";
    EXPECT_EQ(fresh.blocks.empty(), !loads);
    // A refused image leaves no table registered.
    if (!loads) {
      EXPECT_TRUE(fresh.functionTables.empty());
    }
  }
}

// Each suite runs once per entry of Formats(): PE32 alone on a 32-bit host, PE32 and PE32+ on a
// 64-bit one.
INSTANTIATE_TEST_SUITE_P(Images, MalformedImage, ::testing::ValuesIn(Formats()), FormatName);
INSTANTIATE_TEST_SUITE_P(Images, Placement, ::testing::ValuesIn(Formats()), FormatName);
INSTANTIATE_TEST_SUITE_P(Images, Relocation, ::testing::ValuesIn(Formats()), FormatName);
INSTANTIATE_TEST_SUITE_P(Images, EntryPointCall, ::testing::ValuesIn(Formats()), FormatName);
INSTANTIATE_TEST_SUITE_P(Images, ImportBinding, ::testing::ValuesIn(Formats()), FormatName);
INSTANTIATE_TEST_SUITE_P(Images, ExportLookup, ::testing::ValuesIn(Formats()), FormatName);
INSTANTIATE_TEST_SUITE_P(Images, Lifecycle, ::testing::ValuesIn(Formats()), FormatName);
INSTANTIATE_TEST_SUITE_P(Images, FunctionTables, ::testing::ValuesIn(Formats()), FormatName);

TEST(LoaderMachine, IsTheProgramsOwnUnlessToldOtherwise) {
  for (const bool pe32Plus : {false, true}) {
    SCOPED_TRACE(pe32Plus ? "PE32+" : "PE32");
    ImageBuilder image;
    image.pe32Plus = pe32Plus;
    image.characteristics = 0x0102;
    // Without a machine argument the loader takes pe::OWN_MACHINE, so only the image of the
    // program's own format loads.
    const bool own = pe32Plus == (pe::OWN_MACHINE == pe::Machine::AMD64);
    FakeLoaderPlatform platform;
    EXPECT_EQ(MappedDll(platform).Load(image.Build()), own);
    FakeLoaderPlatform told;
    // Told the machine of the image's format, the loader accepts either format.
    EXPECT_TRUE(MappedDll(told, pe32Plus ? pe::Machine::AMD64 : pe::Machine::I386).Load(image.Build()));
  }
}

}  // namespace
