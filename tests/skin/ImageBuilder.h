// Builds small PE32 file images for the loader's tests.
//
// By default: a DLL (executable image, 32-bit, DLL bits) with ImageBase
// 0x10000000, SectionAlignment 0x1000 and one 0x1000-byte section at RVA
// 0x1000 whose file data holds whatever Put* writes there. Fields are public so
// a test can spoil exactly one of them.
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
  std::uint32_t lfanew = 64;
  std::uint32_t signature = 0x00004550;
  std::uint16_t characteristics = 0x2102;  // executable, 32-bit machine, DLL
  std::int32_t sectionCount = -1;          // -1: the number of sections
  std::uint32_t entryPoint = 0;
  std::uint32_t imageBase = 0x10000000;
  std::uint32_t sectionAlignment = 0x1000;
  std::uint32_t sizeOfImage = 0x2000;
  std::pair<std::uint32_t, std::uint32_t> directories[16] = {};
  std::vector<TestSection> sections{TestSection{0x1000, 0x1000, std::vector<unsigned char>(0x1000, 0), 0}};

  ImageBuilder& Put8(std::uint32_t rva, std::uint8_t value);
  ImageBuilder& Put16(std::uint32_t rva, std::uint16_t value);
  ImageBuilder& Put32(std::uint32_t rva, std::uint32_t value);
  ImageBuilder& PutText(std::uint32_t rva, const std::string& text);  // with its NUL
  ImageBuilder& Directory(int index, std::uint32_t rva, std::uint32_t size);

  std::vector<unsigned char> Build() const;
};
