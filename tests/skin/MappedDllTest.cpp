// The image loader on the fake platform: header checks, placement,
// relocation, binding, entry point and export lookup, with small synthetic
// images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeLoaderPlatform.h"
#include "ImageBuilder.h"
#include "skin/MappedDll.h"

namespace {

constexpr std::uint32_t BASE = 0x10000000;
constexpr std::uint32_t ENTRY = 0x1010;
constexpr std::uint32_t EXPORTS = 0x1100;
constexpr std::uint32_t IMPORTS = 0x1400;
constexpr std::uint32_t RELOCATIONS = 0x1800;

struct Export {
  std::string name;  // empty: exported by ordinal only
  std::uint32_t rva;
};

// An export table at 0x1100 with ordinal base `ordinalBase`; the names lie one
// after another from 0x1300 in table order.
void AddExports(ImageBuilder& image, std::uint32_t ordinalBase, const std::vector<Export>& exports) {
  const std::uint32_t functions = 0x1140, names = 0x1200, ordinals = 0x1280;
  std::uint32_t text = 0x1300, named = 0;
  for (std::uint32_t i = 0; i < exports.size(); ++i) {
    image.Put32(functions + 4 * i, exports[i].rva);
    if (exports[i].name.empty()) continue;
    image.Put32(names + 4 * named, text).Put16(ordinals + 2 * named, static_cast<std::uint16_t>(i));
    image.PutText(text, exports[i].name);
    text += static_cast<std::uint32_t>(exports[i].name.size()) + 1;
    ++named;
  }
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
  const std::uint32_t thunks = 0x1440;
  std::uint32_t text = 0x1500;
  image
      .Put32(IMPORTS + 0, 0xDEADBEEF)  // OriginalFirstThunk: never used
      .Put32(IMPORTS + 12, 0x14F0)
      .Put32(IMPORTS + 16, thunks)
      .PutText(0x14F0, library)
      .Directory(1, IMPORTS, 40);
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    if (entries[i][0] == '#') {
      image.Put32(thunks + 4 * i, 0x80000000u | std::stoul(entries[i].substr(1)));
    } else {
      image.Put16(text, 7).PutText(text + 2, entries[i]).Put32(thunks + 4 * i, text);
      text += static_cast<std::uint32_t>(entries[i].size()) + 3;
    }
  }
}

struct Fixture : ::testing::Test {
  FakeLoaderPlatform platform;
  MappedDll dll{platform};
};

using MalformedImage = Fixture;
using Placement = Fixture;
using Relocation = Fixture;
using EntryPointCall = Fixture;
using ImportBinding = Fixture;
using ExportLookup = Fixture;
using Lifecycle = Fixture;

TEST_F(MalformedImage, IsRefusedBeforeAnythingIsAllocated) {
  struct Case {
    const char* what;
    std::vector<unsigned char> image;
  };
  std::vector<Case> cases;
  auto spoil = [&](const char* what, auto change) {
    ImageBuilder image;
    image.entryPoint = ENTRY;
    change(image);
    cases.push_back({what, image.Build()});
  };
  cases.push_back({"shorter than a DOS header", std::vector<unsigned char>(63, 0)});
  {
    auto image = ImageBuilder().Build();
    image[0] = 'X';
    cases.push_back({"no MZ", image});
  }
  {
    auto image = ImageBuilder().Build();
    image[60] = 0xF0;
    image[61] = 0xFF;
    cases.push_back({"e_lfanew + 248 past the end", image});
    auto cut = ImageBuilder().Build();
    cut.resize(64 + 247);
    cases.push_back({"NT headers cut short", cut});
  }
  spoil("signature not PE\\0\\0", [](ImageBuilder& i) { i.signature = 0x00014550; });
  spoil("not an executable image", [](ImageBuilder& i) { i.characteristics = 0x2100; });
  {
    ImageBuilder image;
    image.sectionCount = 3;
    auto bytes = image.Build();
    bytes.resize(64 + 248 + 40 * 3 - 1);
    cases.push_back({"section table past the end", bytes});
  }
  spoil("no sections and SizeOfImage 0", [](ImageBuilder& i) {
    i.sections.clear();
    i.sizeOfImage = 0;
  });
  spoil("SectionAlignment 0", [](ImageBuilder& i) { i.sectionAlignment = 0; });
  {
    ImageBuilder image;
    image.sectionCount = 0x8000;
    auto bytes = image.Build();
    bytes.resize(64 + 248 + 40 * 0x8000 + 0x2000, 0);
    cases.push_back({"32768 sections", bytes});
  }
  {
    auto image = ImageBuilder().Build();
    image.resize(image.size() - 1);
    cases.push_back({"section data past the end of the image", image});
  }
  spoil("headers larger than the block", [](ImageBuilder& i) {
    i.sections.clear();
    i.entryPoint = 0;
    i.sizeOfImage = 0x100;
  });
  spoil("block beyond 32-bit addresses", [](ImageBuilder& i) {
    i.sections[0].virtualAddress = 0xFFFFF000;
    i.sections[0].virtualSize = 0x2000;
  });
  spoil("DLL entry point outside the block", [](ImageBuilder& i) { i.entryPoint = 0x2000; });

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeLoaderPlatform fresh;
    MappedDll loader(fresh);
    EXPECT_FALSE(loader.Load(c.image));
    EXPECT_EQ(loader.BaseAddress(), 0u);
    EXPECT_TRUE(fresh.allocationSizes.empty());
    EXPECT_TRUE(fresh.calls.empty());
  }
}

TEST_F(MalformedImage, FoundInTheMappedBlockIsReleased) {
  struct Case {
    const char* what;
    void (*change)(ImageBuilder&);
  };
  const Case cases[] = {
      {"relocation block shorter than its header",
       [](ImageBuilder& i) {
         i.Put32(RELOCATIONS, 0x1000).Put32(RELOCATIONS + 4, 0).Directory(5, RELOCATIONS, 16);
       }},
      {"relocation block beyond its directory",
       [](ImageBuilder& i) {
         i.Put32(RELOCATIONS, 0x1000).Put32(RELOCATIONS + 4, 24).Directory(5, RELOCATIONS, 16);
       }},
      {"relocation directory beyond the block",
       [](ImageBuilder& i) { i.Directory(5, 0x1FFC, 16).Put32(0x1FFC, 0x1000); }},
      {"relocation target beyond the block",
       [](ImageBuilder& i) {
         i.Put32(RELOCATIONS, 0x1000).Put32(RELOCATIONS + 4, 10).Put16(RELOCATIONS + 8, 0x3FFE);
         i.Directory(5, RELOCATIONS, 10);
       }},
      {"import descriptor beyond the block", [](ImageBuilder& i) { i.Directory(1, 0x1FF0, 20); }},
      {"thunk array beyond the block",
       [](ImageBuilder& i) {
         AddImports(i, "a.dll", {"F"});
         i.Put32(IMPORTS + 16, 0x3000);
       }},
      {"library name without its end",
       [](ImageBuilder& i) {
         AddImports(i, "a.dll", {"F"});
         i.Put32(IMPORTS + 12, 0x1FFC);
         for (std::uint32_t a = 0x1FFC; a < 0x2000; ++a) i.Put8(a, 'x');
       }},
      {"import name beyond the block",
       [](ImageBuilder& i) {
         AddImports(i, "a.dll", {"F"});
         i.Put32(0x1440, 0x7FFFFFFF);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeLoaderPlatform fresh;
    fresh.taken.insert(BASE);  // relocation with a real difference
    fresh.procedures["F"] = 0x77000000;
    ImageBuilder image;
    image.entryPoint = ENTRY;
    c.change(image);
    MappedDll loader(fresh);
    EXPECT_FALSE(loader.Load(image.Build()));
    EXPECT_EQ(loader.BaseAddress(), 0u);
    EXPECT_EQ(fresh.releases, std::vector<std::uint32_t>{FakeLoaderPlatform::ANYWHERE_FIRST});
    EXPECT_TRUE(fresh.blocks.empty());
    EXPECT_TRUE(fresh.calls.empty());  // never entered
  }
}

TEST_F(Placement, PreferredAddressFirstThenAnywhere) {
  ImageBuilder image;
  image.characteristics = 0x0102;
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_EQ(dll.BaseAddress(), BASE);

  FakeLoaderPlatform busy;
  busy.taken.insert(BASE);
  MappedDll elsewhere(busy);
  ASSERT_TRUE(elsewhere.Load(image.Build()));
  EXPECT_EQ(elsewhere.BaseAddress(), FakeLoaderPlatform::ANYWHERE_FIRST);
  EXPECT_EQ(busy.allocationSizes, (std::vector<std::uint32_t>{0x2000, 0x2000}));

  FakeLoaderPlatform full;
  full.largestBlock = 0x1000;
  MappedDll nowhere(full);
  EXPECT_FALSE(nowhere.Load(image.Build()));
  EXPECT_EQ(full.allocationSizes.size(), 2u);
}

TEST_F(Placement, SectionPastSizeOfImageEnlargesTheBlockNotTheHeaders) {
  ImageBuilder image;
  image.characteristics = 0x0102;
  image.sizeOfImage = 0x2000;
  // File data larger than the virtual size counts; the end rounds up to 0x1000.
  image.sections.push_back(TestSection{0x2000, 0x10, std::vector<unsigned char>(0x1801, 0xAB), 0});
  image.sections.push_back(TestSection{0, 0x100, std::vector<unsigned char>(0x10, 0xCD), 0});  // not copied
  image.sections.push_back(TestSection{0x5000, 0x20, {}, 0});  // no file data: zeros
  image.PutText(0x1000, "first");
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_EQ(platform.allocationSizes, std::vector<std::uint32_t>{0x6000});
  const auto& block = platform.blocks.at(BASE);
  EXPECT_EQ(platform.U32At(BASE + 64 + 80), 0x2000u) << "SizeOfImage as in the file";
  EXPECT_EQ(platform.TextAt(BASE + 0x1000), "first");
  EXPECT_EQ(block[0x2000], 0xAB);
  EXPECT_EQ(block[0x3800], 0xAB);
  EXPECT_EQ(block[0x3801], 0);
  EXPECT_EQ(block[0x5000], 0);
}

// Relocation targets at 0x1020 (type 3), 0x1024 (type 0 padding),
// 0x1028 (type 10, not handled) and 0x1FFC (type 3, last word of the block);
// a second block after the zero header must never be applied.
ImageBuilder RelocatedImage() {
  ImageBuilder image;
  image.characteristics = 0x0102;
  image.Put32(0x1020, BASE + 0x1100).Put32(0x1024, 0x11111111).Put32(0x1028, 0x22222222);
  image.Put32(0x1FFC, BASE + 0x1FF0).Put32(0x1030, 0x33333333);
  image.Put32(RELOCATIONS, 0x1000).Put32(RELOCATIONS + 4, 16);
  image.Put16(RELOCATIONS + 8, 0x3020).Put16(RELOCATIONS + 10, 0x0024);
  image.Put16(RELOCATIONS + 12, 0xA028).Put16(RELOCATIONS + 14, 0x3FFC);
  image.Put32(RELOCATIONS + 16, 0).Put32(RELOCATIONS + 20, 0);  // end of the walk
  image.Put32(RELOCATIONS + 24, 0x1000).Put32(RELOCATIONS + 28, 10).Put16(RELOCATIONS + 32, 0x3030);
  image.Directory(5, RELOCATIONS, 34);
  return image;
}

TEST_F(Relocation, ElsewhereMovesEveryHighLowTargetByTheDifference) {
  platform.taken.insert(BASE);
  ASSERT_TRUE(dll.Load(RelocatedImage().Build()));
  const std::uint32_t base = dll.BaseAddress();
  ASSERT_NE(base, BASE);
  EXPECT_EQ(platform.U32At(base + 0x1020), base + 0x1100);
  EXPECT_EQ(platform.U32At(base + 0x1FFC), base + 0x1FF0);
  EXPECT_EQ(platform.U32At(base + 0x1024), 0x11111111u) << "padding";
  EXPECT_EQ(platform.U32At(base + 0x1028), 0x22222222u) << "other type";
  EXPECT_EQ(platform.U32At(base + 0x1030), 0x33333333u) << "past the zero header";
}

TEST_F(Relocation, AtThePreferredAddressChangesNothing) {
  const auto bytes = RelocatedImage().Build();
  ASSERT_TRUE(dll.Load(bytes));
  ASSERT_EQ(dll.BaseAddress(), BASE);
  const auto& block = platform.blocks.at(BASE);
  const std::size_t raw = 0x400;  // where the builder put the section's file data
  EXPECT_TRUE(std::equal(block.begin() + 0x1000, block.end(), bytes.begin() + raw));
}

TEST_F(Relocation, WrapsAroundAndEndsWithTheDirectory) {
  ImageBuilder image;
  image.characteristics = 0x0102;
  image.imageBase = 0x70000000;  // the block lands below it: a negative difference
  image.Put32(0x1020, 0x00000010);
  image.Put32(RELOCATIONS, 0x1000).Put32(RELOCATIONS + 4, 10).Put16(RELOCATIONS + 8, 0x3020);
  image.Put32(RELOCATIONS + 12, 0xFFFF).Put32(RELOCATIONS + 16, 0);  // outside the directory: not read
  image.Directory(5, RELOCATIONS, 10);
  platform.taken.insert(0x70000000);
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_EQ(platform.U32At(dll.BaseAddress() + 0x1020), 0x00000010u + (dll.BaseAddress() - 0x70000000u));
}

TEST_F(EntryPointCall, ExecutableImageIsNeverEntered) {
  ImageBuilder image;
  image.characteristics = 0x0102;
  image.entryPoint = ENTRY;
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_EQ(dll.EntryPoint(), BASE + ENTRY);
}

TEST_F(EntryPointCall, AttachWithNullHandle) {
  ImageBuilder image;
  image.entryPoint = ENTRY;
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_EQ(platform.calls, (std::vector<FakeLoaderPlatform::CallRecord>{{BASE + ENTRY, 0, 1, 0}}));
}

TEST_F(EntryPointCall, RefusalGetsDetachAndTheBlockIsReleased) {
  platform.code[BASE + ENTRY] = [](std::uint32_t, std::uint32_t reason, std::uint32_t) {
    return reason == 1 ? 0u : 1u;
  };
  ImageBuilder image;
  image.entryPoint = ENTRY;
  EXPECT_FALSE(dll.Load(image.Build()));
  EXPECT_EQ(platform.calls,
            (std::vector<FakeLoaderPlatform::CallRecord>{{BASE + ENTRY, 0, 1, 0}, {BASE + ENTRY, 0, 0, 0}}));
  EXPECT_EQ(platform.releases, std::vector<std::uint32_t>{BASE});
  EXPECT_EQ(dll.BaseAddress(), 0u);
}

TEST_F(EntryPointCall, DllWithoutEntryPointIsNotEntered) {
  ImageBuilder image;  // AddressOfEntryPoint 0 would be the headers
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_TRUE(dll.Free());
  EXPECT_TRUE(platform.calls.empty());
}

TEST_F(ImportBinding, ResolverFirstThenTheLibrary) {
  constexpr std::uint32_t RESOLVER = 0x7F000000;
  std::vector<std::string> asked;
  platform.code[RESOLVER] = [&](std::uint32_t library, std::uint32_t name,
                                std::uint32_t user) -> std::uint32_t {
    asked.push_back(platform.TextAt(library) + "!" + platform.TextAt(name) + "/" + std::to_string(user));
    return platform.TextAt(name) == "FromResolver" ? 0x55000000 : 0;
  };
  platform.procedures = {{"FromResolver", 0x66000000}, {"FromLibrary", 0x66000004}, {"#6", 0x66000006}};
  ImageBuilder image;
  image.characteristics = 0x0102;
  AddImports(image, "user32.dll", {"FromResolver", "FromLibrary", "#6"});
  ASSERT_TRUE(dll.Load(image.Build(), RESOLVER, 42));

  EXPECT_EQ(asked, (std::vector<std::string>{"user32.dll!FromResolver/42", "user32.dll!FromLibrary/42",
                                             "user32.dll!6/42"}));
  EXPECT_EQ(platform.librariesOpened, std::vector<std::string>{"user32.dll"});
  ASSERT_EQ(platform.procedureRequests.size(), 2u);
  EXPECT_EQ(platform.procedureRequests[0].name, "FromLibrary");
  EXPECT_EQ(platform.procedureRequests[1].name, "");
  EXPECT_EQ(platform.procedureRequests[1].ordinal, 6);
  EXPECT_EQ(platform.U32At(BASE + 0x1440), 0x55000000u);
  EXPECT_EQ(platform.U32At(BASE + 0x1444), 0x66000004u);
  EXPECT_EQ(platform.U32At(BASE + 0x1448), 0x66000006u);
  // The name handed to the resolver lies in the mapped image, past its hint.
  EXPECT_EQ(platform.calls[0].a2, BASE + 0x1502);
}

TEST_F(ImportBinding, WithoutResolverEveryImportComesFromTheLibrary) {
  platform.procedures = {{"A", 1}, {"B", 2}};
  ImageBuilder image;
  image.characteristics = 0x0102;
  AddImports(image, "kernel32.dll", {"A", "B"});
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_EQ(platform.U32At(BASE + 0x1440), 1u);
  EXPECT_EQ(platform.U32At(BASE + 0x1444), 2u);
}

TEST_F(ImportBinding, MissingImportReleasesTheBlockBeforeAnyEntry) {
  platform.procedures = {{"Present", 1}};
  ImageBuilder image;
  image.entryPoint = ENTRY;
  AddImports(image, "gdi32.dll", {"Present", "Absent"});
  EXPECT_FALSE(dll.Load(image.Build()));
  EXPECT_EQ(platform.releases, std::vector<std::uint32_t>{BASE});
  EXPECT_EQ(platform.librariesOpened, std::vector<std::string>{"gdi32.dll"});
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_EQ(dll.BaseAddress(), 0u);
}

TEST_F(ExportLookup, ByExactNameOrCanonicalOrdinal) {
  ImageBuilder image;
  image.characteristics = 0x0102;
  AddExports(image, 5, {{"Alpha", 0x1A00}, {"", 0x1B00}, {"06", 0}, {"Gamma", 0x1C00}, {"Delta", 0x1F000}});
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_EQ(dll.FindExport("Alpha"), BASE + 0x1A00);
  EXPECT_EQ(dll.FindExport("Gamma"), BASE + 0x1C00) << "names follow one another";
  EXPECT_EQ(dll.FindExport("alpha"), 0u);
  EXPECT_EQ(dll.FindExport("Alph"), 0u);
  EXPECT_EQ(dll.FindExport("5"), BASE + 0x1A00);
  EXPECT_EQ(dll.FindExport("6"), BASE + 0x1B00);
  EXPECT_EQ(dll.FindExport("06"), 0u) << "a name: found, but its address is 0";
  EXPECT_EQ(dll.FindExport("4"), 0u);
  EXPECT_EQ(dll.FindExport("10"), 0u);
  EXPECT_EQ(dll.FindExport("-1"), 0u);
  EXPECT_EQ(dll.FindExport("Delta"), 0u) << "address outside the block";
  EXPECT_EQ(dll.FindExport(""), 0u);
}

TEST_F(ExportLookup, LeadingZeroIsLookedUpAsAName) {
  ImageBuilder image;
  image.characteristics = 0x0102;
  AddExports(image, 1, {{"First", 0x1A00}, {"07", 0x1B00}});
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_EQ(dll.FindExport("07"), BASE + 0x1B00);
  EXPECT_EQ(dll.FindExport("2"), BASE + 0x1B00);
  EXPECT_EQ(dll.FindExport("7"), 0u);
}

TEST_F(ExportLookup, OnlyTheFirstNamePointerIsRead) {
  ImageBuilder image;
  image.characteristics = 0x0102;
  AddExports(image, 1, {{"One", 0x1A00}, {"Two", 0x1B00}});
  image.Put32(0x1204, 0x7FFFFFF0);  // the second pointer: ignored
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_EQ(dll.FindExport("Two"), BASE + 0x1B00);
}

TEST_F(ExportLookup, TablesOutsideTheBlockFindNothing) {
  struct Case {
    const char* what;
    std::uint32_t at, value;
  };
  const Case cases[] = {{"directory", 0, 0},
                        {"names", EXPORTS + 32, 0x1FFE},
                        {"first name", 0x1200, 0x5000},
                        {"ordinals", EXPORTS + 36, 0x1FFF},
                        {"functions", EXPORTS + 28, 0x1FFC},
                        {"name count", EXPORTS + 24, 0x7FFFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeLoaderPlatform fresh;
    ImageBuilder image;
    image.characteristics = 0x0102;
    AddExports(image, 1, {{"One", 0x1A00}, {"Two", 0x1B00}});
    if (c.at == 0) {
      image.Directory(0, 0x1FE0, 40);
    } else {
      image.Put32(c.at, c.value);
    }
    MappedDll loader(fresh);
    ASSERT_TRUE(loader.Load(image.Build()));
    EXPECT_EQ(loader.FindExport("Three"), 0u);
    (void)loader.FindExport("Two");
    (void)loader.FindExport("2");
  }
}

TEST_F(ExportLookup, NothingWithoutAnImageOrExportTable) {
  EXPECT_EQ(dll.FindExport("Alpha"), 0u);
  EXPECT_EQ(dll.FindExport("1"), 0u);
  EXPECT_EQ(dll.EntryPoint(), 0u);
  ImageBuilder image;
  image.characteristics = 0x0102;
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_EQ(dll.FindExport("1"), 0u);
}

TEST_F(Lifecycle, FreeDetachesAndReleases) {
  EXPECT_TRUE(dll.Free()) << "nothing held";
  ImageBuilder image;
  image.entryPoint = ENTRY;
  AddExports(image, 1, {{"F", 0x1A00}});
  ASSERT_TRUE(dll.Load(image.Build()));
  EXPECT_TRUE(dll.Free());
  EXPECT_EQ(platform.calls.back(), (FakeLoaderPlatform::CallRecord{BASE + ENTRY, 0, 0, 0}));
  EXPECT_EQ(platform.releases, std::vector<std::uint32_t>{BASE});
  EXPECT_EQ(dll.BaseAddress(), 0u);
  EXPECT_EQ(dll.FindExport("F"), 0u);
}

TEST_F(Lifecycle, RefusedReleaseKeepsTheImage) {
  ImageBuilder image;
  image.characteristics = 0x0102;
  ASSERT_TRUE(dll.Load(image.Build()));
  platform.refuseRelease = true;
  EXPECT_FALSE(dll.Free());
  EXPECT_EQ(dll.BaseAddress(), BASE);
}

TEST_F(Lifecycle, LoadOnALoadedObjectFreesFirst) {
  ImageBuilder first;
  first.entryPoint = ENTRY;
  ImageBuilder second;
  second.entryPoint = 0x1020;
  second.imageBase = 0x20000000;
  ASSERT_TRUE(dll.Load(first.Build()));
  ASSERT_TRUE(dll.Load(second.Build()));
  EXPECT_EQ(platform.calls, (std::vector<FakeLoaderPlatform::CallRecord>{
                                {BASE + ENTRY, 0, 1, 0}, {BASE + ENTRY, 0, 0, 0}, {0x20001020, 0, 1, 0}}));
  EXPECT_EQ(platform.releases, std::vector<std::uint32_t>{BASE});
  EXPECT_EQ(dll.BaseAddress(), 0x20000000u);

  EXPECT_FALSE(dll.Load(std::vector<unsigned char>(10)));
  EXPECT_EQ(dll.BaseAddress(), 0u) << "a failed Load leaves the object empty";
}

TEST_F(Lifecycle, CopiesShareOneMappingAndDestructionLeavesItMapped) {
  ImageBuilder image;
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
  EXPECT_EQ(platform.calls.size(), 1u) << "no detach on destruction";
  EXPECT_TRUE(platform.releases.empty());
  EXPECT_EQ(dll.FindExport("F"), BASE + 0x1A00);
}

}  // namespace
