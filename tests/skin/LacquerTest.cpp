// The skinning library the program carries, mapped from the program's bytes,
// and SkinWindow on real windows: the exports it offers, the colours the
// windows get. (The exact calls SkinWindow makes are checked against the
// library's test build, in LacquerCallsTest.cpp.)
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "SkinTestWindow.h"
#include "SkinWindowTest.h"
#include "skin/CallAddress.h"
#include "skin/PeBytes.h"
#include "skin/SkinAttach.h"
#include "skin/SkinImage.h"
#include "skin/SkinScheme.h"

namespace {

SkinScheme EmbeddedScheme() {
  SkinScheme scheme{};
  EXPECT_TRUE(ReadSkinScheme(SKIN_DATA, static_cast<std::uint32_t>(SKIN_DATA_SIZE), scheme));
  return scheme;
}

// The embedded library's file image, read with the layout of the program's own machine.
struct LibraryFile {
  std::vector<unsigned char> bytes{SKIN_LIBRARY_IMAGE, SKIN_LIBRARY_IMAGE + SKIN_LIBRARY_IMAGE_SIZE};
  const pe::ImageFormat& format = pe::FormatFor(pe::OWN_MACHINE);

  pe::ByteRange Range() const { return {bytes.data(), bytes.size()}; }
  std::uint32_t Nt() const { return pe::NtHeaders(Range(), format).value_or(0); }
  pe::Directory Directory(int index) const { return pe::DataDirectory(Range(), Nt(), format, index); }
  // The file offset of an RVA, 0 when no section holds it.
  std::size_t FileOffset(std::uint32_t rva) const {
    const pe::ByteRange range = Range();
    const std::uint32_t nt = Nt();
    const int sections = range.U16(nt + pe::NUMBER_OF_SECTIONS);
    for (int i = 0; i < sections; ++i) {
      const std::uint32_t header = nt + format.ntHeadersSize + pe::SECTION_HEADER_SIZE * i;
      const std::uint32_t address = range.U32(header + pe::VIRTUAL_ADDRESS);
      if (rva >= address && rva < address + range.U32(header + pe::SIZE_OF_RAW_DATA)) {
        return range.U32(header + pe::POINTER_TO_RAW_DATA) + (rva - address);
      }
    }
    return 0;
  }
};

TEST(Lacquer, ExportsTheTwoSkinningFunctionsAlone) {
  ASSERT_GE(SKIN_DATA_SIZE, 4u);
  EXPECT_EQ(std::memcmp(SKIN_DATA, ".LQR", 4), 0);

  // Every export the file lists, by name and by number: a test seam (the call
  // log of the library's test build) must not ship.
  const LibraryFile file;
  ASSERT_NE(file.Nt(), 0u);
  const std::size_t exports = file.FileOffset(file.Directory(pe::EXPORT_DIRECTORY).address);
  ASSERT_NE(exports, 0u);
  const pe::ByteRange range = file.Range();
  EXPECT_EQ(range.U32(exports + 20), 2u) << "NumberOfFunctions";
  std::set<std::string> names;
  const std::size_t nameTable = file.FileOffset(range.U32(exports + 32));
  for (std::uint32_t i = 0; i < range.U32(exports + 24); ++i) {
    names.insert(std::string(range.Text(file.FileOffset(range.U32(nameTable + 4 * i))).value_or("?")));
  }
  EXPECT_EQ(names, (std::set<std::string>{"Lacquer_AttachRes", "Lacquer_SetWindowAlpha"}));

  MappedDll dll;
  ASSERT_TRUE(dll.Load({SKIN_LIBRARY_IMAGE, SKIN_LIBRARY_IMAGE_SIZE}));
  EXPECT_NE(dll.FindExport("Lacquer_AttachRes"), 0u);
  EXPECT_NE(dll.FindExport("Lacquer_SetWindowAlpha"), 0u);
  EXPECT_EQ(dll.FindExport("lacquer_attachres"), 0u);
  EXPECT_EQ(dll.FindExport("Lacquer_CallCount"), 0u);
  EXPECT_EQ(dll.FindExport("Lacquer_CallArgument"), 0u);
  EXPECT_TRUE(dll.Free());
}

TEST(Lacquer, ImportsAreBoundThroughFirstThunkAlone) {
  // With every OriginalFirstThunk cleared the library still maps and works.
  LibraryFile file;
  std::size_t descriptor = file.FileOffset(file.Directory(pe::IMPORT_DIRECTORY).address);
  ASSERT_NE(descriptor, 0u);
  int cleared = 0;
  for (; file.Range().U32(descriptor + 16) != 0; descriptor += 20, ++cleared) {
    std::memset(&file.bytes[descriptor], 0, 4);
  }
  EXPECT_GE(cleared, 2);  // user32 and gdi32 at least
  MappedDll dll;
  ASSERT_TRUE(dll.Load(file.bytes));
  EXPECT_EQ(static_cast<DWORD>(CallAddress(dll.FindExport("Lacquer_AttachRes"),
                                           reinterpret_cast<std::uintptr_t>(SKIN_DATA), SKIN_DATA_SIZE)),
            1u);
  SkinTestWindow test = CreateSkinTestWindow(false);
  EXPECT_EQ(static_cast<DWORD>(CallAddress(dll.FindExport("Lacquer_SetWindowAlpha"),
                                           reinterpret_cast<std::uintptr_t>(test.window), 255)),
            1u);
  DestroyWindow(test.window);
  EXPECT_TRUE(dll.Free());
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

// A list view shows no focus while it has no rows: the skin rings the
// focused one in the group caption's colour, in its parent's margin, and the
// ring goes with the focus.
TEST_F(SkinWindowTest, AFocusedListViewIsRingedInTheCaptionColour) {
  const SkinScheme scheme = EmbeddedScheme();
  SkinTestWindow test = CreateSkinTestWindow(true);
  ShowAndPaint(test.window);
  RECT list{};
  GetWindowRect(test.list, &list);
  MapWindowPoints(HWND_DESKTOP, test.window, reinterpret_cast<POINT*>(&list), 2);
  const int middle = (list.top + list.bottom) / 2;
  // Where the ring lies (left and below the list) and the gap inside it.
  const POINT ring[] = {{list.left - 3, middle}, {list.left - 2, middle}, {list.left + 40, list.bottom + 2}};
  const POINT gap{list.left - 1, middle};
  const struct {
    HWND focus;
    COLORREF ringColour;
  } cases[] = {{test.list, scheme.colour[SKIN_GROUP_TEXT]},
               {test.button, scheme.colour[SKIN_WINDOW_BACKGROUND]},
               {test.list, scheme.colour[SKIN_GROUP_TEXT]}};
  for (const auto& c : cases) {
    SetFocus(c.focus);
    ASSERT_EQ(GetFocus(), c.focus);
    UpdateWindow(test.window);
    for (const POINT& at : ring)
      EXPECT_EQ(PixelAt(test.window, at.x, at.y), c.ringColour)
          << "at " << at.x << "," << at.y << (c.focus == test.list ? " with the list focused" : "");
    EXPECT_EQ(PixelAt(test.window, gap.x, gap.y), scheme.colour[SKIN_WINDOW_BACKGROUND]);
  }
  DestroyWindow(test.window);
}

TEST_F(SkinWindowTest, SubclassesTheWindowAndSetsItsOpacity) {
  SkinTestWindow opaque = CreateSkinTestWindow(true);
  EXPECT_TRUE(InLibrary(GetWindowLongPtrA(opaque.window, GWLP_WNDPROC))) << "subclassed";
  EXPECT_FALSE(GetWindowLongA(opaque.window, GWL_EXSTYLE) & WS_EX_LAYERED) << "fully opaque";
  DestroyWindow(opaque.window);

  // Below full opacity the window becomes layered, and back at 255 it is not.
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
