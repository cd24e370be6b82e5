// What the program file says of itself, read through the system's own
// functions: its version resource (as Explorer's Properties read it), its
// first icon group (as Explorer picks an icon for the file) and the icons on
// its windows' classes (the frame, the taskbar, Alt+Tab).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SharedMainWindow.h"
#include "TuvalenVersion.h"
#include "WindowTestSupport.h"
#include "app/ResourceIds.h"
#include "ui/MainControls.h"

using namespace windowtest;

namespace {

// The version texts as wide strings, read from the UTF-8 sources.
#define WIDE_TEXT(text) WIDE_TEXT_(text)
#define WIDE_TEXT_(text) L##text

// The resource types by their wide names (the narrow ones are the defaults here).
const LPCWSTR GROUP_ICON_TYPE = reinterpret_cast<LPCWSTR>(RT_GROUP_ICON);
const LPCWSTR ICON_TYPE = reinterpret_cast<LPCWSTR>(RT_ICON);

std::wstring ProgramPath() {
  const std::string narrow = TUVALEN_EXE;  // ASCII: a path under the build tree
  return std::wstring(narrow.begin(), narrow.end());
}

// The pixels of an icon's colour image, top row first, with its size.
struct IconImage {
  int width = 0, height = 0;
  std::vector<DWORD> pixels;
};

IconImage ImageOf(HICON icon) {
  IconImage image;
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return image;
  BITMAP bitmap{};
  if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) {
    image.width = bitmap.bmWidth;
    image.height = bitmap.bmHeight;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = image.width;
    format.bmiHeader.biHeight = -image.height;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, info.hbmColor, 0, image.height, image.pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return image;
}

TEST(ProgramResources, VersionResourceHoldsTheVersionFileAndTheProgramsNames) {
  const std::wstring path = ProgramPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource, error " << GetLastError();
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(length, sizeof *fixed);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const DWORD high = MAKELONG(TUVALEN_VERSION_MINOR, TUVALEN_VERSION_MAJOR);
  const DWORD low = MAKELONG(0, TUVALEN_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);  // not a debug or private build
  // No build time in the resource: the same sources give the same bytes.
  EXPECT_EQ(fixed->dwFileDateMS, 0u);
  EXPECT_EQ(fixed->dwFileDateLS, 0u);

  // One translation, Simplified Chinese in UTF-16, and the texts under it.
  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  ASSERT_EQ(length, 2 * sizeof(WORD));
  EXPECT_EQ(translation[0], 0x0804);
  EXPECT_EQ(translation[1], 1200);

  const struct {
    const wchar_t* name;
    const wchar_t* expected;
  } fields[] = {
      {L"FileVersion", WIDE_TEXT(TUVALEN_VERSION_TEXT)},
      {L"ProductVersion", WIDE_TEXT(TUVALEN_VERSION_TEXT)},
      {L"ProductName", WIDE_TEXT(TUVALEN_PRODUCT_NAME)},
      {L"InternalName", WIDE_TEXT(TUVALEN_PRODUCT_NAME)},
      {L"FileDescription", WIDE_TEXT(TUVALEN_FILE_DESCRIPTION)},
      {L"OriginalFilename", WIDE_TEXT(TUVALEN_ORIGINAL_FILE_NAME)},
      {L"CompanyName", WIDE_TEXT(TUVALEN_COMPANY_NAME)},
      {L"LegalCopyright", WIDE_TEXT(TUVALEN_COPYRIGHT)},
  };
  for (const auto& field : fields) {
    const std::wstring query = std::wstring(L"\\StringFileInfo\\080404b0\\") + field.name;
    wchar_t* value = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        << "no " << testing::PrintToString(std::wstring(field.name));
    EXPECT_EQ(std::wstring(value, wcsnlen(value, length)), field.expected);
  }
}

BOOL CALLBACK KeepFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR first) {
  *reinterpret_cast<ULONG_PTR*>(first) = reinterpret_cast<ULONG_PTR>(name);  // an id, as the group's is
  return FALSE;
}

TEST(ProgramResources, FirstIconGroupHoldsEverySizeAndLoadsAt16And32Pixels) {
  HMODULE program = LoadLibraryExW(ProgramPath().c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr);
  ULONG_PTR first = 0;
  EnumResourceNamesW(program, GROUP_ICON_TYPE, KeepFirstName, reinterpret_cast<LONG_PTR>(&first));
  ASSERT_EQ(first, static_cast<ULONG_PTR>(IDI_TUVALEN)) << "the first icon group is not the program's";

  HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(IDI_TUVALEN), GROUP_ICON_TYPE);
  ASSERT_NE(found, nullptr);
  auto* group = static_cast<BYTE*>(LockResource(LoadResource(program, found)));
  ASSERT_NE(group, nullptr);
  // The group's directory: 6 bytes of header, then 14 bytes per image.
  WORD count = 0;
  std::memcpy(&count, group + 4, sizeof count);
  ASSERT_EQ(SizeofResource(program, found), 6u + 14u * count);
  std::vector<int> sizes;
  for (int i = 0; i < count; ++i) {
    const BYTE* entry = group + 6 + 14 * i;
    WORD bits = 0;
    std::memcpy(&bits, entry + 6, sizeof bits);
    EXPECT_EQ(bits, 32) << "image " << i;
    sizes.push_back(entry[0] == 0 ? 256 : entry[0]);  // 0 stands for 256
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));

  for (int size : {16, 32}) {
    // The image the system picks for the size is one drawn for it, not a
    // larger one scaled down.
    const int id = LookupIconIdFromDirectoryEx(group, TRUE, size, size, LR_DEFAULTCOLOR);
    HRSRC image = FindResourceW(program, MAKEINTRESOURCEW(id), ICON_TYPE);
    ASSERT_NE(image, nullptr) << size;
    HICON exact = CreateIconFromResourceEx(static_cast<BYTE*>(LockResource(LoadResource(program, image))),
                                           SizeofResource(program, image), TRUE, 0x00030000, size, size,
                                           LR_DEFAULTCOLOR);
    const IconImage drawn = ImageOf(exact);
    EXPECT_EQ(drawn.width, size);
    EXPECT_EQ(drawn.height, size);
    int opaque = 0;
    for (DWORD pixel : drawn.pixels) opaque += (pixel >> 24) == 0xFF;
    EXPECT_GT(opaque, size * size / 2) << size;  // a tile, not an empty square

    HICON loaded = static_cast<HICON>(
        LoadImageW(program, MAKEINTRESOURCEW(IDI_TUVALEN), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    ASSERT_NE(loaded, nullptr) << size;
    EXPECT_EQ(ImageOf(loaded).pixels, drawn.pixels) << size;
    DestroyIcon(loaded);
    DestroyIcon(exact);
  }
  FreeLibrary(program);
}

// A window class's icons equal the program's icon at the system's large and
// small sizes.
void ExpectProgramIcons(const char* windowClass, HICON large, HICON small) {
  const struct {
    HICON icon;
    int width, height;
  } kinds[] = {{large, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)},
               {small, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(testing::Message() << windowClass << " at " << kind.width << " pixels");
    ASSERT_NE(kind.icon, nullptr);
    HICON expected = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_TUVALEN),
                                                   IMAGE_ICON, kind.width, kind.height, LR_DEFAULTCOLOR));
    ASSERT_NE(expected, nullptr);
    const IconImage actual = ImageOf(kind.icon);
    EXPECT_EQ(actual.width, kind.width);
    EXPECT_EQ(actual.height, kind.height);
    EXPECT_EQ(actual.pixels, ImageOf(expected).pixels);
    DestroyIcon(expected);
  }
}

TEST(ProgramResources, MainAndAboutWindowClassesCarryTheProgramIcon) {
  ShowSharedMainWindow();
  HWND main = ui::MainWindowHandle();
  ASSERT_NE(main, nullptr);
  ExpectProgramIcons("TuvalenMainWindow", reinterpret_cast<HICON>(GetClassLongPtrW(main, GCLP_HICON)),
                     reinterpret_cast<HICON>(GetClassLongPtrW(main, GCLP_HICONSM)));

  // The about window's class is registered when the window is first shown,
  // and stays when it has closed.
  bool shown = false;
  Helper watcher([&] {
    HWND about = WaitForTopLevel("TuvalenAboutWindow", 3000, GetCurrentProcessId());
    shown = about != nullptr;
    if (about) PostMessageW(about, WM_CLOSE, 0, 0);
  });
  SendMessageW(ui::Controls().按钮4, BM_CLICK, 0, 0);  // returns when the box has closed
  ASSERT_TRUE(watcher.Join(5000));
  ASSERT_TRUE(shown);
  WNDCLASSEXW about{};
  about.cbSize = sizeof about;
  ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"TuvalenAboutWindow", &about));
  ExpectProgramIcons("TuvalenAboutWindow", about.hIcon, about.hIconSm);
}

}  // namespace
