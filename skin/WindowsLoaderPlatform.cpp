// The loader's platform on 32-bit Windows: addresses are the real ones.
#include <windows.h>

#include "skin/CallAddress.h"
#include "skin/MappedDll.h"

static_assert(sizeof(void*) == 4, "the mapped library and its addresses are 32-bit");

namespace {

class WindowsLoaderPlatform final : public LoaderPlatform {
 public:
  std::uint32_t Allocate(std::uint32_t address, std::uint32_t size) override {
    void* block = VirtualAlloc(reinterpret_cast<void*>(address), size, MEM_COMMIT | MEM_RESERVE,
                               PAGE_EXECUTE_READWRITE);
    return reinterpret_cast<std::uint32_t>(block);
  }
  bool Release(std::uint32_t block) override {
    return VirtualFree(reinterpret_cast<void*>(block), 0, MEM_RELEASE) != 0;
  }
  unsigned char* Bytes(std::uint32_t block) override { return reinterpret_cast<unsigned char*>(block); }
  std::uint32_t AddressOf(const char* text) override { return reinterpret_cast<std::uint32_t>(text); }
  std::uint32_t OpenLibrary(const char* name) override {
    return reinterpret_cast<std::uint32_t>(LoadLibraryA(name));
  }
  std::uint32_t FindProcedure(std::uint32_t library, const char* name, std::uint16_t ordinal) override {
    const char* wanted = name ? name : reinterpret_cast<const char*>(static_cast<std::uintptr_t>(ordinal));
    return reinterpret_cast<std::uint32_t>(GetProcAddress(reinterpret_cast<HMODULE>(library), wanted));
  }
  std::uint32_t Call(std::uint32_t address, std::uint32_t a1, std::uint32_t a2, std::uint32_t a3) override {
    return CallAddress(address, a1, a2, a3);
  }
};

}  // namespace

MappedDll::MappedDll() {
  static WindowsLoaderPlatform platform;  // stateless: one for every object
  platform_ = &platform;
}
