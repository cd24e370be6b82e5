// The loader's platform on Windows: addresses are the real ones.
#include <windows.h>

#include "skin/CallAddress.h"
#include "skin/MappedDll.h"

namespace {

// Address and At convert between pointers and the integer addresses LoaderPlatform works in.
template <typename Pointer>
std::uintptr_t Address(Pointer pointer) {
  return reinterpret_cast<std::uintptr_t>(pointer);
}

template <typename Pointer>
Pointer At(std::uintptr_t address) {
  return reinterpret_cast<Pointer>(address);
}

class WindowsLoaderPlatform final : public LoaderPlatform {
 public:
  std::uintptr_t Allocate(std::uintptr_t address, std::uint32_t size) override {
    // An address of 0 lets the system choose where to put the block. One read-write-execute block
    // holds code and data alike, so section protections are never changed. The result is 0 on
    // failure.
    return Address(VirtualAlloc(At<void*>(address), size, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
  }
  // MEM_RELEASE needs size 0 and the allocation's base, and frees the whole block at once.
  bool Release(std::uintptr_t block) override { return VirtualFree(At<void*>(block), 0, MEM_RELEASE) != 0; }
  unsigned char* Bytes(std::uintptr_t block) override { return At<unsigned char*>(block); }
  std::uintptr_t AddressOf(const char* text) override { return Address(text); }
  std::uintptr_t OpenLibrary(const char* name) override { return Address(LoadLibraryA(name)); }
  std::uintptr_t FindProcedure(std::uintptr_t library, const char* name, std::uint16_t ordinal) override {
    // A null name selects lookup by ordinal: GetProcAddress takes the ordinal as a pointer-sized
    // value with its high bits zero.
    const char* wanted = name ? name : At<const char*>(ordinal);
    return Address(GetProcAddress(At<HMODULE>(library), wanted));
  }
  std::uintptr_t Call(std::uintptr_t address, std::uintptr_t a1, std::uintptr_t a2,
                      std::uintptr_t a3) override {
    return CallAddress(address, a1, a2, a3);
  }
#if defined(_WIN64)
  // The table's entries hold addresses relative to base, and the table must stay valid until
  // DeleteFunctionTable is called.
  bool AddFunctionTable(std::uintptr_t table, std::uint32_t count, std::uintptr_t base) override {
    return RtlAddFunctionTable(At<PRUNTIME_FUNCTION>(table), count, base) != FALSE;
  }
  void DeleteFunctionTable(std::uintptr_t table) override {
    RtlDeleteFunctionTable(At<PRUNTIME_FUNCTION>(table));
  }
#else
  // 32-bit x86 unwinds by the frames themselves: the system takes no tables.
  bool AddFunctionTable(std::uintptr_t, std::uint32_t, std::uintptr_t) override { return false; }
  void DeleteFunctionTable(std::uintptr_t) override {}
#endif
};

}  // namespace

MappedDll::MappedDll() {
  static WindowsLoaderPlatform platform;  // stateless: one for every object
  platform_ = &platform;
  // The default object maps images for the machine this program runs on.
  format_ = &pe::FormatFor(pe::OWN_MACHINE);
}
