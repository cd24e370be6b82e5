// A loader platform over ordinary memory, for native tests and the fuzz target.
//
// Blocks are host vectors of exactly their size (so AddressSanitizer sees any
// access past them) under made-up addresses: 32-bit ones by default, ones
// above 4 GiB (on a 64-bit host) for PE32+ images, so that an address cut to
// 32 bits anywhere shows. Every request is recorded; calls go to handlers
// registered by address (unknown code answers 1).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "skin/LoaderPlatform.h"

class FakeLoaderPlatform final : public LoaderPlatform {
 public:
  using Address = std::uintptr_t;
  using Code = std::function<Address(Address, Address, Address)>;
  struct CallRecord {
    Address address, a1, a2, a3;
    bool operator==(const CallRecord&) const = default;
  };
  struct FunctionTable {
    Address table;
    std::uint32_t count;
    Address base;
    bool operator==(const FunctionTable&) const = default;
  };
  struct ProcedureRequest {
    Address library;
    std::string name;  // empty for an ordinal
    std::uint16_t ordinal;
  };
  // Where the made-up addresses lie: blocks "anywhere" from anywhereFirst on,
  // in steps of anywhereStep; texts handed out by AddressOf from `texts` on.
  struct AddressSpace {
    Address anywhereFirst, anywhereStep, texts;
  };
  static constexpr AddressSpace LOW{0x60000000, 0x01000000, 0xF0000000};
#if UINTPTR_MAX > 0xFFFFFFFFu
  static constexpr AddressSpace HIGH{0x7FF000000000, 0x01000000, 0x7FFF00000000};
#endif

  explicit FakeLoaderPlatform(AddressSpace addresses = LOW) : space(addresses) {}

  const AddressSpace space;

  // Settings.
  std::set<Address> taken;                    // preferred addresses that are in use
  bool everyAddressTaken = false;             // only "anywhere" succeeds
  std::uint32_t largestBlock = 64 << 20;      // larger requests fail, as a full address space would
  std::map<std::string, Address> procedures;  // "Name" or "#6" -> address
  std::map<Address, Code> code;
  bool refuseRelease = false;
  bool refuseFunctionTables = false;

  // What happened.
  std::map<Address, std::vector<unsigned char>> blocks;
  std::vector<std::uint32_t> allocationSizes;
  std::vector<Address> releases;
  std::vector<std::string> librariesOpened;
  std::vector<ProcedureRequest> procedureRequests;
  std::vector<CallRecord> calls;
  std::vector<FunctionTable> functionTables;  // as the system holds them now
  std::vector<Address> functionTablesDeleted;

  Address Allocate(Address address, std::uint32_t size) override {
    allocationSizes.push_back(size);
    if (size == 0 || size > largestBlock) return 0;
    if (address != 0) {
      if (everyAddressTaken || taken.count(address) || !Free(address, size)) return 0;
    } else {
      for (address = space.anywhereFirst; address < space.texts && !Free(address, size);
           address += space.anywhereStep) {
      }
      if (address >= space.texts) return 0;
    }
    blocks[address].assign(size, 0);
    return address;
  }
  bool Release(Address block) override {
    releases.push_back(block);
    if (refuseRelease) return false;
    return blocks.erase(block) == 1;
  }
  unsigned char* Bytes(Address block) override {
    auto found = blocks.find(block);
    return found == blocks.end() ? nullptr : found->second.data();
  }
  Address AddressOf(const char* text) override {
    const Address address = space.texts + 0x100 * static_cast<Address>(texts_.size());
    texts_[address] = text;
    return address;
  }
  Address OpenLibrary(const char* name) override {
    librariesOpened.push_back(name);
    return 0x100 + static_cast<Address>(librariesOpened.size());
  }
  Address FindProcedure(Address library, const char* name, std::uint16_t ordinal) override {
    procedureRequests.push_back({library, name ? name : "", ordinal});
    auto found = procedures.find(name ? std::string(name) : "#" + std::to_string(ordinal));
    return found == procedures.end() ? 0 : found->second;
  }
  Address Call(Address address, Address a1, Address a2, Address a3) override {
    calls.push_back({address, a1, a2, a3});
    auto found = code.find(address);
    return found == code.end() ? 1 : found->second(a1, a2, a3);
  }

  bool AddFunctionTable(Address table, std::uint32_t count, Address base) override {
    if (refuseFunctionTables) return false;
    functionTables.push_back({table, count, base});
    return true;
  }
  void DeleteFunctionTable(Address table) override {
    functionTablesDeleted.push_back(table);
    std::erase_if(functionTables, [table](const FunctionTable& held) { return held.table == table; });
  }

  // Memory as called code would see it at `address`: a block's bytes or a text
  // handed out by AddressOf. Null when nothing lives there.
  const unsigned char* At(Address address) const {
    if (auto text = texts_.find(address); text != texts_.end()) {
      return reinterpret_cast<const unsigned char*>(text->second.c_str());
    }
    for (const auto& [start, bytes] : blocks) {
      if (address >= start && address - start < bytes.size()) return bytes.data() + (address - start);
    }
    return nullptr;
  }
  std::string TextAt(Address address) const {
    const unsigned char* at = At(address);
    return at ? std::string(reinterpret_cast<const char*>(at)) : std::string();
  }
  std::uint32_t U32At(Address address) const { return static_cast<std::uint32_t>(ValueAt(address, 4)); }
  std::uint64_t U64At(Address address) const { return ValueAt(address, 8); }

 private:
  std::uint64_t ValueAt(Address address, std::size_t width) const {
    std::uint64_t value = 0;
    if (const unsigned char* at = At(address)) std::memcpy(&value, at, width);  // little-endian host
    return value;
  }
  bool Free(Address address, std::uint32_t size) const {
    const std::uint64_t end = static_cast<std::uint64_t>(address) + size;
    if (end > space.texts) return false;
    for (const auto& [start, bytes] : blocks) {
      if (address < start + bytes.size() && start < end) return false;
    }
    return true;
  }

  std::map<Address, std::string> texts_;
};
