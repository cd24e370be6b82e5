// The skinning library mapped from the program's bytes, and SkinWindow on
// real windows: the calls it makes and the colours the windows get.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SkinTestWindow.h"
#include "skin/CallAddress.h"
#include "skin/SkinAttach.h"
#include "skin/SkinImage.h"
#include "skin/SkinScheme.h"

namespace {

SkinScheme EmbeddedScheme() {
  SkinScheme scheme{};
  EXPECT_TRUE(ReadSkinScheme(SKIN_DATA, static_cast<std::uint32_t>(SKIN_DATA_SIZE), scheme));
  return scheme;
}

std::uint32_t U32(const unsigned char* at) {
  std::uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

// The file offset of an RVA in a file image.
std::size_t FileOffset(const std::vector<unsigned char>& image, std::uint32_t rva) {
  const std::uint32_t nt = U32(&image[60]);
  const int sections = image[nt + 6] | image[nt + 7] << 8;
  for (int i = 0; i < sections; ++i) {
    const unsigned char* header = &image[nt + 248 + 40 * i];
    const std::uint32_t address = U32(header + 12), rawSize = U32(header + 16);
    if (rva >= address && rva < address + rawSize) return U32(header + 20) + (rva - address);
  }
  return 0;
}

TEST(Lacquer, MapsWithItsExportsFoundByName) {
  ASSERT_GE(SKIN_DATA_SIZE, 4u);
  EXPECT_EQ(std::memcmp(SKIN_DATA, ".LQR", 4), 0);
  MappedDll dll;
  ASSERT_TRUE(dll.Load({SKIN_LIBRARY_IMAGE, SKIN_LIBRARY_IMAGE_SIZE}));
  EXPECT_NE(dll.FindExport("Lacquer_AttachRes"), 0u);
  EXPECT_NE(dll.FindExport("Lacquer_SetWindowAlpha"), 0u);
  EXPECT_EQ(dll.FindExport("lacquer_attachres"), 0u);
  EXPECT_TRUE(dll.Free());
}

TEST(Lacquer, ImportsAreBoundThroughFirstThunkAlone) {
  // With every OriginalFirstThunk cleared the library still maps and works.
  std::vector<unsigned char> image(SKIN_LIBRARY_IMAGE, SKIN_LIBRARY_IMAGE + SKIN_LIBRARY_IMAGE_SIZE);
  const std::uint32_t nt = U32(&image[60]);
  std::size_t descriptor = FileOffset(image, U32(&image[nt + 128]));
  ASSERT_NE(descriptor, 0u);
  int cleared = 0;
  for (; U32(&image[descriptor + 16]) != 0; descriptor += 20, ++cleared) {
    std::memset(&image[descriptor], 0, 4);
  }
  EXPECT_GE(cleared, 2);  // user32 and gdi32 at least
  MappedDll dll;
  ASSERT_TRUE(dll.Load(image));
  const std::uintptr_t count = dll.FindExport("Lacquer_CallCount");
  ASSERT_NE(count, 0u);
  EXPECT_EQ(static_cast<DWORD>(CallAddress(count)), 0u);
  SkinTestWindow test = CreateSkinTestWindow(false);
  EXPECT_EQ(static_cast<DWORD>(CallAddress(dll.FindExport("Lacquer_SetWindowAlpha"),
                                           reinterpret_cast<std::uintptr_t>(test.window), 255)),
            1u);
  DestroyWindow(test.window);
  EXPECT_TRUE(dll.Free());
}

struct SkinWindowTest : ::testing::Test {
  void SetUp() override {
    SkinStartupCreate();
    SkinStartupLoad();
    ASSERT_NE(g_skinModule->BaseAddress(), 0u);
  }
  void TearDown() override { SkinRelease(); }

  // The library's call log: a DWORD count, and pointer-sized fields.
  DWORD CallCount() { return static_cast<DWORD>(CallAddress(g_skinModule->FindExport("Lacquer_CallCount"))); }
  std::vector<std::uintptr_t> Call(DWORD index) {
    std::vector<std::uintptr_t> fields;
    for (DWORD field = 0; field < 7; ++field) {
      fields.push_back(CallAddress(g_skinModule->FindExport("Lacquer_CallArgument"), index, field));
    }
    return fields;
  }
  bool InLibrary(LONG_PTR address) {
    const std::uintptr_t base = g_skinModule->BaseAddress();
    return static_cast<std::uintptr_t>(address) - base < 0x100000;
  }
};

TEST_F(SkinWindowTest, AttachesTheSkinThenSetsTheOpacity) {
  const DWORD before = CallCount();
  SkinTestWindow test = CreateSkinTestWindow(true);
  ASSERT_NE(test.window, nullptr);
  ASSERT_EQ(CallCount(), before + 2);
  const auto data = reinterpret_cast<std::uintptr_t>(SKIN_DATA);
  const std::uintptr_t size = SKIN_DATA_SIZE;
  EXPECT_EQ(Call(before), (std::vector<std::uintptr_t>{1, data, size, 0, 0, 0, 0}));
  EXPECT_EQ(Call(before + 1),
            (std::vector<std::uintptr_t>{2, reinterpret_cast<std::uintptr_t>(test.window), 255, 0, 0, 0, 0}));
  EXPECT_TRUE(InLibrary(GetWindowLongPtrA(test.window, GWLP_WNDPROC))) << "subclassed";
  EXPECT_FALSE(GetWindowLongA(test.window, GWL_EXSTYLE) & WS_EX_LAYERED) << "fully opaque";

  // A second window: one more pair of calls, with its own handle.
  SkinTestWindow other = CreateSkinTestWindow(true);
  ASSERT_EQ(CallCount(), before + 4);
  EXPECT_EQ(Call(before + 2)[0], 1u);
  EXPECT_EQ(Call(before + 3)[1], reinterpret_cast<std::uintptr_t>(other.window));
  DestroyWindow(other.window);
  DestroyWindow(test.window);
}

TEST_F(SkinWindowTest, WindowAndControlsAreDrawnWithTheSkinColours) {
  const SkinScheme scheme = EmbeddedScheme();
  SkinTestWindow plain = CreateSkinTestWindow(false);
  ShowAndPaint(plain.window);
  const COLORREF plainBackground = PixelAt(plain.window, 300, 200);
  const COLORREF plainLabel = PixelAt(plain.labelInGroup, 140, 20);
  DestroyWindow(plain.window);
  ASSERT_NE(plainBackground, scheme.colour[SKIN_WINDOW_BACKGROUND]);

  SkinTestWindow skinned = CreateSkinTestWindow(true);  // controls created after the skin
  ShowAndPaint(skinned.window);
  EXPECT_EQ(PixelAt(skinned.window, 350, 250), scheme.colour[SKIN_WINDOW_BACKGROUND]);
  EXPECT_EQ(PixelAt(skinned.label, 140, 20), scheme.colour[SKIN_WINDOW_BACKGROUND]);
  EXPECT_EQ(PixelAt(skinned.groupBox, 185, 60), scheme.colour[SKIN_WINDOW_BACKGROUND])
      << "inside the group box";
  EXPECT_EQ(PixelAt(skinned.labelInGroup, 140, 20), scheme.colour[SKIN_WINDOW_BACKGROUND])
      << "a label inside the group box (was " << std::hex << plainLabel << ")";
  EXPECT_EQ(PixelAt(skinned.editInGroup, 140, 15), scheme.colour[SKIN_EDIT_BACKGROUND]);
  EXPECT_EQ(PixelAt(skinned.list, 250, 80), scheme.colour[SKIN_LIST_BACKGROUND]);
  DestroyWindow(skinned.window);

  SkinTestWindow late = CreateSkinTestWindow(false);  // controls there before the skin
  SkinWindow(late.window);
  ShowAndPaint(late.window);
  EXPECT_EQ(PixelAt(late.window, 350, 250), scheme.colour[SKIN_WINDOW_BACKGROUND]);
  EXPECT_EQ(PixelAt(late.labelInGroup, 140, 20), scheme.colour[SKIN_WINDOW_BACKGROUND]);
  DestroyWindow(late.window);
}

TEST_F(SkinWindowTest, OpacityBelowFullMakesTheWindowLayered) {
  SkinTestWindow test = CreateSkinTestWindow(true, 128);
  ASSERT_TRUE(GetWindowLongA(test.window, GWL_EXSTYLE) & WS_EX_LAYERED);
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(test.window, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_TRUE(flags & LWA_ALPHA);
  SkinWindow(test.window, 255);
  EXPECT_FALSE(GetWindowLongA(test.window, GWL_EXSTYLE) & WS_EX_LAYERED);
  DestroyWindow(test.window);
}

TEST(SkinRelease, LeavesTheLibraryMappedForWindowsStillSkinned) {
  SkinStartupCreate();
  SkinStartupLoad();
  const std::uintptr_t base = g_skinModule->BaseAddress();
  ASSERT_NE(base, 0u);
  SkinTestWindow test = CreateSkinTestWindow(true);
  SkinRelease();
  EXPECT_EQ(g_skinModule, nullptr);
  MEMORY_BASIC_INFORMATION block{};
  ASSERT_NE(VirtualQuery(reinterpret_cast<void*>(base), &block, sizeof block), 0u);
  EXPECT_EQ(block.State, static_cast<DWORD>(MEM_COMMIT));
  ShowAndPaint(test.window);  // the subclassed window still runs code in the library
  SkinWindow(test.window);    // no module: no call, no crash
  DestroyWindow(test.window);
}

}  // namespace
