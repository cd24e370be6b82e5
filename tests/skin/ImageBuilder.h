// Builds small PE32 or PE32+ file images for the loader's tests.
//
// By default: a PE32 DLL (executable image, 32-bit, DLL bits) for 32-bit x86
// with ImageBase 0x10000000, SectionAlignment 0x1000 and one 0x1000-byte
// section at RVA 0x1000 whose file data holds whatever Put* writes there; with
// `pe32Plus`, the same as a PE32+ image for x86-64 (its 240-byte optional
// header, 64-bit ImageBase, 64-bit import thunks). Fields are public so a test
// can spoil exactly one of them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TestSection {
  std::uint32_t virtualAddress = 0x1000;
  std::uint32_t virtualSize = 0x1000;
  std::vector<unsigned char> data;  // the file data; SizeOfRawData is its size
  std::uint32_t rawOffset = 0;      // 0: placed after the headers automatically
};

struct ImageBuilder {
  bool pe32Plus = false;
  std::uint32_t lfanew = 64;
  std::uint32_t signature = 0x00004550;
  std::uint16_t characteristics = 0x2102;  // executable, 32-bit machine, DLL
  std::int32_t sectionCount = -1;          // -1: the number of sections
  std::uint32_t entryPoint = 0;
  std::uint64_t imageBase = 0x10000000;
  std::uint32_t sectionAlignment = 0x1000;
  std::uint32_t sizeOfImage = 0x2000;
  std::pair<std::uint32_t, std::uint32_t> directories[16] = {};
  std::vector<TestSection> sections{TestSection{0x1000, 0x1000, std::vector<unsigned char>(0x1000, 0), 0}};

  ImageBuilder& Put8(std::uint32_t rva, std::uint8_t value);
  ImageBuilder& Put16(std::uint32_t rva, std::uint16_t value);
  ImageBuilder& Put32(std::uint32_t rva, std::uint32_t value);
  ImageBuilder& Put64(std::uint32_t rva, std::uint64_t value);
  // A field as wide as the format's addresses (an import thunk): 4 or 8 bytes.
  ImageBuilder& PutAddress(std::uint32_t rva, std::uint64_t value);
  ImageBuilder& PutText(std::uint32_t rva, const std::string& text);  // with its NUL
  ImageBuilder& Directory(int index, std::uint32_t rva, std::uint32_t size);

  std::uint32_t AddressSize() const { return pe32Plus ? 8 : 4; }
  std::uint64_t OrdinalFlag() const { return pe32Plus ? 0x8000000000000000u : 0x80000000u; }
  // Signature, file header and optional header: where the section table starts.
  std::uint32_t NtHeadersSize() const { return pe32Plus ? 264 : 248; }

  std::vector<unsigned char> Build() const;
};
