#include "support/ImportPatch.h"

#include <cstdint>

namespace testsupport {

ImportPatch::ImportPatch(const char* library, const char* function, const void* replacement)
    : replacement_(replacement) {
  if (HMODULE module = GetModuleHandleA(library)) original_ = GetProcAddress(module, function);
  if (original_) Write(reinterpret_cast<const void*>(original_), replacement_);
}

ImportPatch::~ImportPatch() {
  if (slots_ > 0) Write(replacement_, reinterpret_cast<const void*>(original_));
}

// Every slot of every imported library that holds `from` is set to `to`.
void ImportPatch::Write(const void* from, const void* to) {
  auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return;
  int written = 0;
  for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk); slot->u1.Function != 0;
         ++slot) {
      if (slot->u1.Function != reinterpret_cast<std::uintptr_t>(from)) continue;
      DWORD protection = 0;
      if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) continue;
      slot->u1.Function = reinterpret_cast<std::uintptr_t>(to);
      VirtualProtect(slot, sizeof *slot, protection, &protection);
      ++written;
    }
  }
  slots_ = written;
}

}  // namespace testsupport
