// The calls SkinWindow makes into the skinning library, read from the call
// log of the library's test build (the program carries the library without
// it): their order and exact arguments.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "SkinTestWindow.h"
#include "SkinWindowTest.h"
#include "skin/CallAddress.h"
#include "skin/SkinAttach.h"
#include "skin/SkinImage.h"

namespace {

// The log of `dll`: a DWORD count, and pointer-sized fields (function, then six arguments).
DWORD CallCount(const MappedDll& dll) {
  const std::uintptr_t count = dll.FindExport("Lacquer_CallCount");
  EXPECT_NE(count, 0u) << "not the library's test build";
  return count ? static_cast<DWORD>(CallAddress(count)) : 0;
}
std::vector<std::uintptr_t> Call(const MappedDll& dll, DWORD index) {
  std::vector<std::uintptr_t> fields;
  const std::uintptr_t argument = dll.FindExport("Lacquer_CallArgument");
  for (DWORD field = 0; field < 7 && argument; ++field) fields.push_back(CallAddress(argument, index, field));
  return fields;
}

// The log keeps what each function received, so a check of an argument can fail.
TEST(LacquerCallLog, RecordsTheArgumentsReceived) {
  MappedDll dll;
  ASSERT_TRUE(dll.Load({SKIN_LIBRARY_IMAGE, SKIN_LIBRARY_IMAGE_SIZE}));
  ASSERT_EQ(CallCount(dll), 0u);
  static const char TEXT[] = "text";
  const auto data = reinterpret_cast<std::uintptr_t>(SKIN_DATA);
  const auto text = reinterpret_cast<std::uintptr_t>(TEXT);
  CallAddress(dll.FindExport("Lacquer_AttachRes"), data, 17, text, 4, 5, 6);
  SkinTestWindow test = CreateSkinTestWindow(false);
  const auto window = reinterpret_cast<std::uintptr_t>(test.window);
  CallAddress(dll.FindExport("Lacquer_SetWindowAlpha"), window, 77);
  ASSERT_EQ(CallCount(dll), 2u);
  EXPECT_EQ(Call(dll, 0), (std::vector<std::uintptr_t>{1, data, 17, text, 4, 5, 6}));
  EXPECT_EQ(Call(dll, 1), (std::vector<std::uintptr_t>{2, window, 77, 0, 0, 0, 0}));
  EXPECT_EQ(Call(dll, 2), (std::vector<std::uintptr_t>(7, 0))) << "a call not made";
  DestroyWindow(test.window);
  EXPECT_TRUE(dll.Free());
}

TEST_F(SkinWindowTest, AttachesTheSkinThenSetsTheOpacity) {
  const MappedDll& dll = *g_skinModule;
  const DWORD before = CallCount(dll);
  SkinTestWindow test = CreateSkinTestWindow(true);
  ASSERT_NE(test.window, nullptr);
  ASSERT_EQ(CallCount(dll), before + 2);
  const auto data = reinterpret_cast<std::uintptr_t>(SKIN_DATA);
  const std::uintptr_t size = SKIN_DATA_SIZE;
  EXPECT_EQ(Call(dll, before), (std::vector<std::uintptr_t>{1, data, size, 0, 0, 0, 0}));
  EXPECT_EQ(Call(dll, before + 1),
            (std::vector<std::uintptr_t>{2, reinterpret_cast<std::uintptr_t>(test.window), 255, 0, 0, 0, 0}));
  EXPECT_TRUE(InLibrary(GetWindowLongPtrA(test.window, GWLP_WNDPROC))) << "subclassed";
  EXPECT_FALSE(GetWindowLongA(test.window, GWL_EXSTYLE) & WS_EX_LAYERED) << "fully opaque";

  // A second window: one more pair of calls, with its own handle.
  SkinTestWindow other = CreateSkinTestWindow(true);
  ASSERT_EQ(CallCount(dll), before + 4);
  EXPECT_EQ(Call(dll, before + 2)[0], 1u);
  EXPECT_EQ(Call(dll, before + 3)[1], reinterpret_cast<std::uintptr_t>(other.window));
  DestroyWindow(other.window);
  DestroyWindow(test.window);
}

}  // namespace
