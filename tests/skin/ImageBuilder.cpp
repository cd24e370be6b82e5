/*
 * Writes the fields of an ImageBuilder out as a PE file image. The Put* methods patch section data
 * by RVA, and each wider write splits into little-endian Put8 calls that throw once an address
 * lies outside every section's data. Build then lays out the DOS header, NT headers, section table
 * and section data from the fields as they stand, so patches must come before Build.
 */
#include "ImageBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Writes the low `size` bytes of value little-endian, first growing the vector with zeros when the
// write runs past its end.
void Store(std::vector<unsigned char>& bytes, std::size_t at, std::uint64_t value, int size) {
  if (bytes.size() < at + size) bytes.resize(at + size, 0);
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

ImageBuilder& ImageBuilder::Put8(std::uint32_t rva, std::uint8_t value) {
  for (TestSection& section : sections) {
    // Only the section's file data counts, not its virtual size, and the first section holding the
    // RVA wins; the default section takes 0x1000 through 0x1FFF.
    if (rva >= section.virtualAddress && rva < section.virtualAddress + section.data.size()) {
      section.data[rva - section.virtualAddress] = value;
      return *this;
    }
  }
  throw std::out_of_range("no section data at that address");
}

ImageBuilder& ImageBuilder::Put16(std::uint32_t rva, std::uint16_t value) {
  return Put8(rva, value & 0xFF).Put8(rva + 1, value >> 8);
}

ImageBuilder& ImageBuilder::Put32(std::uint32_t rva, std::uint32_t value) {
  return Put16(rva, value & 0xFFFF).Put16(rva + 2, value >> 16);
}

ImageBuilder& ImageBuilder::Put64(std::uint32_t rva, std::uint64_t value) {
  return Put32(rva, value & 0xFFFFFFFF).Put32(rva + 4, value >> 32);
}

ImageBuilder& ImageBuilder::PutAddress(std::uint32_t rva, std::uint64_t value) {
  return pe32Plus ? Put64(rva, value) : Put32(rva, static_cast<std::uint32_t>(value));
}

// The loop runs one past the text to write its NUL, and a text running off the section throws
// partway, keeping the bytes already written.
ImageBuilder& ImageBuilder::PutText(std::uint32_t rva, const std::string& text) {
  for (std::size_t i = 0; i <= text.size(); ++i)
    Put8(rva + static_cast<std::uint32_t>(i), i < text.size() ? text[i] : 0);
  return *this;
}

ImageBuilder& ImageBuilder::Directory(int index, std::uint32_t rva, std::uint32_t size) {
  directories[index] = {rva, size};
  return *this;
}

std::vector<unsigned char> ImageBuilder::Build() const {
  const std::size_t ntSize = NtHeadersSize();
  // Headers only at first: for PE32 with one section, 64 + 248 + 40 = 352 bytes; section data is
  // added further down.
  std::vector<unsigned char> image(lfanew + ntSize + 40 * sections.size(), 0);
  Store(image, 0, 0x5A4D, 2);
  Store(image, 60, lfanew, 4);
  const std::size_t nt = lfanew;
  Store(image, nt, signature, 4);
  Store(image, nt + 4, pe32Plus ? 0x8664 : 0x014C, 2);  // x86-64 or i386
  // -1 writes the real count; any other value is written as it stands, so the header can disagree
  // with the table.
  Store(image, nt + 6, sectionCount < 0 ? sections.size() : sectionCount, 2);
  // SizeOfOptionalHeader: the NT size less the 4-byte signature and 20-byte file header, so 224
  // for PE32 and 240 for PE32+.
  Store(image, nt + 20, ntSize - 24, 2);
  Store(image, nt + 22, characteristics, 2);
  Store(image, nt + 24, pe32Plus ? 0x020B : 0x010B, 2);  // PE32+ or PE32
  Store(image, nt + 40, entryPoint, 4);
  if (pe32Plus) {
    // PE32+ has no BaseOfData, so its 8-byte ImageBase sits 24 bytes into the optional header;
    // PE32's 4-byte one sits at 28.
    Store(image, nt + 48, imageBase, 8);
  } else {
    Store(image, nt + 52, imageBase, 4);
  }
  Store(image, nt + 56, sectionAlignment, 4);
  // FileAlignment 0x200 here, then SizeOfHeaders 0x400 at offset 84 regardless of how large the
  // headers really are.
  Store(image, nt + 60, 0x200, 4);
  Store(image, nt + 80, sizeOfImage, 4);
  Store(image, nt + 84, 0x400, 4);
  // The 16 directory entries fill the last 128 bytes of the NT headers, with their count just
  // before them.
  const std::size_t directoryTable = nt + ntSize - 8 * 16;
  Store(image, directoryTable - 4, 16, 4);  // NumberOfRvaAndSizes
  for (int i = 0; i < 16; ++i) {
    Store(image, directoryTable + 8 * i, directories[i].first, 4);
    Store(image, directoryTable + 4 + 8 * i, directories[i].second, 4);
  }
  // Sections without a rawOffset go from 0x400 (or the end of the headers if that is larger), each
  // next one at the following 0x200 boundary: the default 0x1000-byte section lands at 0x400 and a
  // second would start at 0x1400.
  std::size_t fileEnd = std::max<std::size_t>(image.size(), 0x400);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const TestSection& section = sections[i];
    const std::size_t header = nt + ntSize + 40 * i;
    const std::size_t raw = section.rawOffset ? section.rawOffset : fileEnd;
    Store(image, header, 0x7865742E, 4);  // ".tex"
    Store(image, header + 8, section.virtualSize, 4);
    Store(image, header + 12, section.virtualAddress, 4);
    Store(image, header + 16, section.data.size(), 4);
    // A section with no data gets both SizeOfRawData and PointerToRawData zero.
    Store(image, header + 20, section.data.empty() ? 0 : raw, 4);
    if (!section.data.empty()) {
      if (image.size() < raw + section.data.size()) image.resize(raw + section.data.size(), 0);
      std::copy(section.data.begin(), section.data.end(), image.begin() + raw);
      // Only automatically placed sections move fileEnd on; one at an explicit rawOffset can
      // overlap others.
      if (!section.rawOffset) fileEnd = (raw + section.data.size() + 0x1FF) / 0x200 * 0x200;
    }
  }
  return image;
}
