// A loader platform over ordinary memory, for native tests and the fuzz target.
//
// Blocks are host vectors of exactly their size (so AddressSanitizer sees any
// access past them) under made-up 32-bit addresses. Every request is recorded;
// calls go to handlers registered by address (unknown code answers 1).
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
  using Code = std::function<std::uint32_t(std::uint32_t, std::uint32_t, std::uint32_t)>;
  struct CallRecord {
    std::uint32_t address, a1, a2, a3;
    bool operator==(const CallRecord&) const = default;
  };
  struct ProcedureRequest {
    std::uint32_t library;
    std::string name;  // empty for an ordinal
    std::uint16_t ordinal;
  };

  static constexpr std::uint32_t ANYWHERE_FIRST = 0x60000000;
  static constexpr std::uint32_t ANYWHERE_STEP = 0x01000000;
  static constexpr std::uint32_t TEXTS = 0xF0000000;  // where AddressOf texts live

  // Settings.
  std::set<std::uint32_t> taken;                    // preferred addresses that are in use
  bool everyAddressTaken = false;                   // only "anywhere" succeeds
  std::uint32_t largestBlock = 64 << 20;            // larger requests fail, as a full address space would
  std::map<std::string, std::uint32_t> procedures;  // "Name" or "#6" -> address
  std::map<std::uint32_t, Code> code;
  bool refuseRelease = false;

  // What happened.
  std::map<std::uint32_t, std::vector<unsigned char>> blocks;
  std::vector<std::uint32_t> allocationSizes;
  std::vector<std::uint32_t> releases;
  std::vector<std::string> librariesOpened;
  std::vector<ProcedureRequest> procedureRequests;
  std::vector<CallRecord> calls;

  std::uint32_t Allocate(std::uint32_t address, std::uint32_t size) override {
    allocationSizes.push_back(size);
    if (size == 0 || size > largestBlock) return 0;
    if (address != 0) {
      if (everyAddressTaken || taken.count(address) || !Free(address, size)) return 0;
    } else {
      for (address = ANYWHERE_FIRST; address < TEXTS && !Free(address, size); address += ANYWHERE_STEP) {
      }
      if (address >= TEXTS) return 0;
    }
    blocks[address].assign(size, 0);
    return address;
  }
  bool Release(std::uint32_t block) override {
    releases.push_back(block);
    if (refuseRelease) return false;
    return blocks.erase(block) == 1;
  }
  unsigned char* Bytes(std::uint32_t block) override {
    auto found = blocks.find(block);
    return found == blocks.end() ? nullptr : found->second.data();
  }
  std::uint32_t AddressOf(const char* text) override {
    const std::uint32_t address = TEXTS + 0x100 * static_cast<std::uint32_t>(texts_.size());
    texts_[address] = text;
    return address;
  }
  std::uint32_t OpenLibrary(const char* name) override {
    librariesOpened.push_back(name);
    return 0x100 + static_cast<std::uint32_t>(librariesOpened.size());
  }
  std::uint32_t FindProcedure(std::uint32_t library, const char* name, std::uint16_t ordinal) override {
    procedureRequests.push_back({library, name ? name : "", ordinal});
    auto found = procedures.find(name ? std::string(name) : "#" + std::to_string(ordinal));
    return found == procedures.end() ? 0 : found->second;
  }
  std::uint32_t Call(std::uint32_t address, std::uint32_t a1, std::uint32_t a2, std::uint32_t a3) override {
    calls.push_back({address, a1, a2, a3});
    auto found = code.find(address);
    return found == code.end() ? 1 : found->second(a1, a2, a3);
  }

  // Memory as called code would see it at `address`: a block's bytes or a text
  // handed out by AddressOf. Null when nothing lives there.
  const unsigned char* At(std::uint32_t address) const {
    if (auto text = texts_.find(address); text != texts_.end()) {
      return reinterpret_cast<const unsigned char*>(text->second.c_str());
    }
    for (const auto& [start, bytes] : blocks) {
      if (address >= start && address - start < bytes.size()) return bytes.data() + (address - start);
    }
    return nullptr;
  }
  std::string TextAt(std::uint32_t address) const {
    const unsigned char* at = At(address);
    return at ? std::string(reinterpret_cast<const char*>(at)) : std::string();
  }
  std::uint32_t U32At(std::uint32_t address) const {
    std::uint32_t value = 0;
    if (const unsigned char* at = At(address)) std::memcpy(&value, at, 4);
    return value;
  }

 private:
  bool Free(std::uint32_t address, std::uint32_t size) const {
    const std::uint64_t end = static_cast<std::uint64_t>(address) + size;
    if (end > TEXTS) return false;
    for (const auto& [start, bytes] : blocks) {
      if (address < start + bytes.size() && start < end) return false;
    }
    return true;
  }

  std::map<std::uint32_t, std::string> texts_;
};
