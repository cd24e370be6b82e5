// The loader in real memory: DLLs built by the project, mapped from their
// bytes, called through CallAddress.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "skin/CallAddress.h"
#include "skin/MappedDll.h"
#include "skin/SkinImage.h"

// Each embedded image is a byte array with its length; the tests pass these to MappedDll::Load as
// spans of memory, never as files.
extern const unsigned char TEST_EXPORTS_DLL[];
extern const std::size_t TEST_EXPORTS_DLL_SIZE;
extern const unsigned char TEST_REFUSAL_DLL[];
extern const std::size_t TEST_REFUSAL_DLL_SIZE;
extern const unsigned char TEST_CRT_DLL[];
extern const std::size_t TEST_CRT_DLL_SIZE;

namespace {

const std::span<const unsigned char> EXPORTS_IMAGE(TEST_EXPORTS_DLL, TEST_EXPORTS_DLL_SIZE);

// Looks up an export and calls it with no arguments; a missing export fails the test with its name
// and gives 0 instead of a call to address 0.
std::uintptr_t Call0(const MappedDll& dll, const char* name) {
  const std::uintptr_t address = dll.FindExport(name);
  EXPECT_NE(address, 0u) << name;
  return address ? CallAddress(address) : 0;
}

// A callee's 32-bit result (a DWORD): the rest of the result register is undefined on x86-64.
std::uint32_t Low32(std::uintptr_t result) { return static_cast<std::uint32_t>(result); }

// Arguments with every byte of their width in use: on x86-64 the high halves
// must arrive as well.
constexpr std::uintptr_t Wide(std::uint32_t low, std::uint32_t high) {
  // The high half is shifted in two steps of 16 so the expression stays defined where uintptr_t
  // has 32 bits, a width for which the condition returns only the low value; Wide(3, 0x101) is
  // 0x0000010100000003 on x86-64 and 3 on x86.
  return sizeof(std::uintptr_t) == 8 ? (static_cast<std::uintptr_t>(high) << 16 << 16) | low : low;
}

TEST(CallAddress, StdcallAndCdeclCalleesWithTwoToTenArguments) {
  MappedDll dll;
  ASSERT_TRUE(dll.Load(EXPORTS_IMAGE));
  const std::uintptr_t a[10] = {Wide(3, 0x101),  Wide(5, 0x202),  Wide(7, 0x303),  Wide(11, 0x404),
                                Wide(13, 0x505), Wide(17, 0x606), Wide(19, 0x707), Wide(23, 0x808),
                                Wide(29, 0x909), Wide(31, 0xA0A)};
  // Every callee gets all ten values, and a[i] carries weight i + 1; for count 2 the expected sum
  // is 1*a[0] + 2*a[1], which for the low halves is 3 + 10 = 13.
  for (int count = 2; count <= 10; ++count) {
    std::uintptr_t expected = 0;
    for (int i = 0; i < count; ++i) expected += (i + 1) * a[i];
    // Each count is tried under both names; on 32-bit x86 a stdcall callee pops its own arguments
    // and a cdecl one leaves that to the caller, so CallAddress must restore the stack in both
    // cases.
    for (const char* convention : {"StdSum", "CdeclSum"}) {
      const std::string name = convention + std::to_string(count);
      SCOPED_TRACE(name);
      const std::uintptr_t address = dll.FindExport(name);
      ASSERT_NE(address, 0u);
      // The places beyond the callee's arguments hold values it must not read;
      // a stack left unbalanced would not survive a thousand calls.
      for (int repeat = 0; repeat < 1000; ++repeat) {
        ASSERT_EQ(CallAddress(address, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]), expected);
      }
    }
  }
  EXPECT_EQ(Low32(Call0(dll, "StackMisalignment")), 0u) << "the stack as the callee finds it";
  EXPECT_TRUE(dll.Free());
}

TEST(MappedDllWine, EntryPointGetsANullHandleOnce) {
  MappedDll dll;
  ASSERT_TRUE(dll.Load(EXPORTS_IMAGE));
  // Load runs the entry point exactly once, and the module handle it passes is null, not the
  // mapped base.
  EXPECT_EQ(Low32(Call0(dll, "AttachCalls")), 1u);
  EXPECT_EQ(Call0(dll, "LastEntryHandle"), 0u);
  const auto* headers = reinterpret_cast<const unsigned char*>(dll.BaseAddress());
  std::uint32_t lfanew, entry;
  // e_lfanew sits at offset 60 of the DOS header; AddressOfEntryPoint is 40 bytes into the NT
  // headers (4-byte signature, 20-byte file header, then 16 bytes into the optional header) and is
  // an offset from the base.
  std::memcpy(&lfanew, headers + 60, 4);
  std::memcpy(&entry, headers + lfanew + 40, 4);
  EXPECT_EQ(dll.EntryPoint(), dll.BaseAddress() + entry);
  EXPECT_TRUE(dll.Free());
  EXPECT_EQ(dll.BaseAddress(), 0u);
}

TEST(MappedDllWine, SameImageTwiceBothWork) {
  MappedDll first, second;
  ASSERT_TRUE(first.Load(EXPORTS_IMAGE));
  ASSERT_TRUE(second.Load(EXPORTS_IMAGE));
  // The first copy takes the image's preferred base; the second finds that base occupied, so it
  // lands elsewhere and needs its relocations applied.
  EXPECT_EQ(first.BaseAddress(), std::uintptr_t{TEST_EXPORTS_BASE}) << "the preferred address was free";
  EXPECT_NE(second.BaseAddress(), first.BaseAddress()) << "the second is relocated";
  for (const MappedDll* dll : {&first, &second}) {
    // The global's address is a relocated constant in the code.
    const std::uintptr_t global = Call0(*dll, "GlobalAddress");
    EXPECT_GT(global, dll->BaseAddress());
    // The 0x100000 bound only checks that the address lies within one mebibyte above the copy's
    // own base.
    EXPECT_LT(global, dll->BaseAddress() + 0x100000);
    EXPECT_EQ(Low32(Call0(*dll, "GlobalValue")), 0x600DF00Du);
    // StdSum2 weights its arguments 1 and 2, so (1, 1) gives 1 + 2 = 3.
    EXPECT_EQ(CallAddress(dll->FindExport("StdSum2"), 1, 1), 3u);
    // With no resolver, the import comes from the system, so the real process id comes back.
    EXPECT_EQ(Low32(Call0(*dll, "ProcessIdThroughImport")), GetCurrentProcessId());
  }
  EXPECT_TRUE(first.Free());
  EXPECT_TRUE(second.Free());
}

// The resolver as the loader calls it: stdcall, three arguments.
std::vector<std::string> g_resolverAsked;
DWORD WINAPI FakeProcessId() { return 4242; }
// Records every query as library!name/user and supplies only GetCurrentProcessId, returning 0 for
// every other name; Load still succeeds, so those imports are found elsewhere.
DWORD_PTR WINAPI Resolver(const char* library, const char* name, DWORD_PTR user) {
  g_resolverAsked.push_back(std::string(library) + "!" + name + "/" + std::to_string(user));
  return std::strcmp(name, "GetCurrentProcessId") == 0 ? reinterpret_cast<DWORD_PTR>(&FakeProcessId) : 0;
}

TEST(MappedDllWine, ResolverSuppliesImportsBeforeTheSystem) {
  g_resolverAsked.clear();
  MappedDll dll;
  // The resolver is given as a plain address with 77 as the user value, which must come back as
  // the third argument of every query.
  ASSERT_TRUE(dll.Load(EXPORTS_IMAGE, reinterpret_cast<std::uintptr_t>(&Resolver), 77));
  EXPECT_EQ(Low32(Call0(dll, "ProcessIdThroughImport")), 4242u);
  ASSERT_FALSE(g_resolverAsked.empty());
  for (const std::string& asked : g_resolverAsked) EXPECT_NE(asked.find("/77"), std::string::npos) << asked;
  EXPECT_NE(std::find(g_resolverAsked.begin(), g_resolverAsked.end(), "KERNEL32.dll!GetCurrentProcessId/77"),
            g_resolverAsked.end());
  EXPECT_TRUE(dll.Free());
}

TEST(MappedDllWine, RefusingEntryPointIsDetachedAndReleased) {
  // Afterwards the memory at the refusing DLL's preferred address is as before.
  void* const preferred = reinterpret_cast<void*>(std::uintptr_t{TEST_REFUSAL_BASE});
  MEMORY_BASIC_INFORMATION before{}, after{};
  ASSERT_NE(VirtualQuery(preferred, &before, sizeof before), 0u);
  // The expected "10" is DLL_PROCESS_ATTACH (1) followed by DLL_PROCESS_DETACH (0), gathered in
  // this variable; emptying it first ties the result to this load alone.
  SetEnvironmentVariableA("SKIN_TEST_REASONS", "");
  MappedDll dll;
  EXPECT_FALSE(dll.Load({TEST_REFUSAL_DLL, TEST_REFUSAL_DLL_SIZE}));
  EXPECT_EQ(dll.BaseAddress(), 0u);
  char reasons[16] = {};
  GetEnvironmentVariableA("SKIN_TEST_REASONS", reasons, sizeof reasons);
  EXPECT_STREQ(reasons, "10") << "attach refused, then detach";
  ASSERT_NE(VirtualQuery(preferred, &after, sizeof after), 0u);
  // Uncommitted and with the same allocation base as before: the block made for the image is
  // released, not left behind.
  EXPECT_NE(after.State, static_cast<DWORD>(MEM_COMMIT)) << "the block is released";
  EXPECT_EQ(after.State, before.State);
  EXPECT_EQ(after.AllocationBase, before.AllocationBase);
}

DWORD_PTR WINAPI Doubled(DWORD_PTR value) { return 2 * value; }

TEST(MappedDllWine, CallbackIntoTheProgramReturnsThroughMappedCode) {
  MappedDll dll;
  ASSERT_TRUE(dll.Load(EXPORTS_IMAGE));
  const std::uintptr_t callsBack = dll.FindExport("CallsBack");
  ASSERT_NE(callsBack, 0u);
  // Throwing receives 41 and the caught value is 42, so the library hands the callback its
  // argument plus one; here Doubled gets 21 and returns 42, and the library adds 20 and 23 on the
  // way back, giving 85.
  EXPECT_EQ(CallAddress(callsBack, reinterpret_cast<std::uintptr_t>(&Doubled), 20), 42u + 20 + 23);
  EXPECT_TRUE(dll.Free());
}

#if defined(_WIN64)
// x86-64 unwinds by tables, so the system must be told where the mapped
// image's lie (32-bit x86 unwinds by the frames themselves).
struct CallbackFailure {
  DWORD_PTR value;
};
// Throws a C++ exception out of the callback, so the unwind must cross the mapped library's frames
// before it reaches a handler.
DWORD_PTR WINAPI Throwing(DWORD_PTR value) { throw CallbackFailure{value}; }

TEST(MappedDllWine, SystemFindsTheUnwindDataOfMappedCodeUntilItIsFreed) {
  struct Case {
    const char* what;
    std::span<const unsigned char> image;
    const char* function;
  };
  const Case cases[] = {
      {"test library", EXPORTS_IMAGE, "CallsBack"},
      {"skinning library", {SKIN_LIBRARY_IMAGE, SKIN_LIBRARY_IMAGE_SIZE}, "Lacquer_SetWindowAlpha"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MappedDll dll;
    ASSERT_TRUE(dll.Load(c.image));
    const std::uintptr_t function = dll.FindExport(c.function);
    ASSERT_NE(function, 0u);
    DWORD64 imageBase = 0;
    // RtlLookupFunctionEntry searches the registered function tables; a hit whose imageBase equals
    // the mapping shows the loader registered the image's unwind data.
    const RUNTIME_FUNCTION* entry = RtlLookupFunctionEntry(function, &imageBase, nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(imageBase, dll.BaseAddress());
    EXPECT_EQ(dll.BaseAddress() + entry->BeginAddress, function);
    EXPECT_GT(dll.BaseAddress() + entry->EndAddress, function);
    ASSERT_TRUE(dll.Free());
    // After Free the same address must no longer resolve, so a later unwind cannot read tables
    // from memory that is gone.
    EXPECT_EQ(RtlLookupFunctionEntry(function, &imageBase, nullptr), nullptr) << "withdrawn with the image";
  }
}

// A stack walk from a callback the mapped library calls, as a debugger or a
// crash report makes one.
std::vector<std::uintptr_t> g_walk;
DWORD_PTR WINAPI Walking(DWORD_PTR value) {
  void* frames[32];
  // Frame 0 is Walking itself; up to 32 return addresses are kept, and they replace any earlier
  // walk.
  const USHORT count = RtlCaptureStackBackTrace(0, 32, frames, nullptr);
  g_walk.clear();
  for (USHORT i = 0; i < count; ++i) g_walk.push_back(reinterpret_cast<std::uintptr_t>(frames[i]));
  return value;
}

// Kept out of line so it has its own frame and its own function-table entry, which the test uses
// to spot where the walk reaches the program's caller.
[[gnu::noinline]] std::uintptr_t CallBackThrough(std::uintptr_t callsBack) {
  return CallAddress(callsBack, reinterpret_cast<std::uintptr_t>(&Walking), 1);
}

// True only for addresses inside the executable's own module; the unchanged-refcount flag keeps
// the lookup from taking a reference that would then need releasing.
bool InProgram(std::uintptr_t address) {
  HMODULE module = nullptr;
  return GetModuleHandleExW(
             GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
             reinterpret_cast<LPCWSTR>(address), &module) &&
         module == GetModuleHandleW(nullptr);
}

TEST(MappedDllWine, StackWalkFromACallbackPassesThroughMappedCodeToItsCaller) {
  MappedDll dll;
  ASSERT_TRUE(dll.Load(EXPORTS_IMAGE));
  const std::uintptr_t callsBack = dll.FindExport("CallsBack");
  ASSERT_NE(callsBack, 0u);
  // With Walking returning what it is given (2), the total 2 + 1 + 4 = 7 shows the callback ran
  // and CallsBack returned normally before the walk is read.
  ASSERT_EQ(CallBackThrough(callsBack), 2u + 1 + 4);
  DWORD64 imageBase = 0;
  const RUNTIME_FUNCTION* caller =
      RtlLookupFunctionEntry(reinterpret_cast<DWORD64>(&CallBackThrough), &imageBase, nullptr);
  ASSERT_NE(caller, nullptr);
  auto inCaller = [&](std::uintptr_t address) {
    DWORD64 base = 0;
    return RtlLookupFunctionEntry(address, &base, nullptr) == caller;
  };
  auto inMapped = [&](std::uintptr_t address) {
    return address >= dll.BaseAddress() && address < dll.BaseAddress() + 0x100000;
  };
  // The callback's frame, the library's, then the program's up to the caller.
  const auto mapped = std::find_if(g_walk.begin(), g_walk.end(), inMapped);
  ASSERT_NE(mapped, g_walk.end()) << "the walk never met the library";
  const auto reached = std::find_if(mapped, g_walk.end(), inCaller);
  ASSERT_NE(reached, g_walk.end()) << "the walk did not come through the library to its caller";
  // Between the library's first frame and the caller, each frame must lie in the executable, so
  // the walk neither stopped early nor passed through foreign memory.
  for (auto frame = mapped + 1; frame != reached; ++frame)
    EXPECT_TRUE(InProgram(*frame)) << std::hex << *frame;
  EXPECT_TRUE(dll.Free());
}

TEST(MappedDllWine, ExceptionFromACallbackUnwindsThroughMappedCodeToItsCatcher) {
  MappedDll dll;
  ASSERT_TRUE(dll.Load(EXPORTS_IMAGE));
  const std::uintptr_t callsBack = dll.FindExport("CallsBack");
  ASSERT_NE(callsBack, 0u);
  for (int round = 0; round < 2; ++round) {  // the stack is whole after the first
    DWORD_PTR caught = 0;
    try {
      CallAddress(callsBack, reinterpret_cast<std::uintptr_t>(&Throwing), 41);
    } catch (const CallbackFailure& failure) {
      caught = failure.value;
    }
    EXPECT_EQ(caught, 42u);
  }
  // A plain callback after two unwinds must still give 85, so neither exception left the library's
  // stack or state broken.
  EXPECT_EQ(CallAddress(callsBack, reinterpret_cast<std::uintptr_t>(&Doubled), 20), 42u + 20 + 23);
  EXPECT_TRUE(dll.Free());
}
#endif

TEST(MappedDllWine, OrdinaryRuntimeStartUpCopesWithTheNullHandle) {
  MappedDll dll;
  ASSERT_TRUE(dll.Load({TEST_CRT_DLL, TEST_CRT_DLL_SIZE}));
  // The runtime start-up that Load runs with a null handle must still have built the greeting, 11
  // characters long, and must have called the main entry once.
  EXPECT_EQ(Low32(Call0(dll, "GreetingLength")), std::strlen("constructed"));
  EXPECT_EQ(Low32(Call0(dll, "MainCalls")), 1u);
}

}  // namespace
