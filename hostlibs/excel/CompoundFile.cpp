/*
 * Builds a whole compound file in memory around one stream. It first settles how many sectors the
 * data, mini FAT, directory, FAT and DIFAT need, and lays them out in that order after the
 * 512-byte header. It then fills each region: the FAT with its chains and markers, the header, the
 * stream bytes, the mini FAT for a small stream, four directory entries, and the DIFAT sectors
 * that list FAT sectors past the header's 109.
 */
#include "hostlibs/excel/CompoundFile.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kMiniSector = 64;
constexpr uint32_t kMiniCutoff = 4096;
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
// 128 sector numbers of 4 bytes fit one 512-byte sector.
constexpr uint32_t kIdsPerSector = kSector / 4;
constexpr uint32_t kHeaderDifat = 109;

// Rounds up, e.g. Ceil(100, 64) = 2.
uint32_t Ceil(uint64_t n, uint64_t d) { return static_cast<uint32_t>((n + d - 1) / d); }

void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// One 128-byte directory entry.
std::string DirEntry(std::string_view name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
  // Left and right siblings are left as none, so the root's only child is entry 1.
  std::string e(128, '\0');
  if (name.size() > 31) throw std::runtime_error("compound file entry name too long");
  // Each name byte becomes one UTF-16 code unit as it stands.
  for (size_t i = 0; i < name.size(); ++i) Put16(e, i * 2, static_cast<unsigned char>(name[i]));
  // Size in bytes including the 2-byte terminator: "Root Entry" has 10 characters, giving 22; an
  // unused entry stores 0.
  Put16(e, 64, static_cast<uint16_t>(name.empty() ? 0 : (name.size() + 1) * 2));
  e[66] = static_cast<char>(type);
  e[67] = 1;  // black
  Put32(e, 68, kNoStream);
  Put32(e, 72, kNoStream);
  Put32(e, 76, child);
  Put32(e, 116, start);
  Put32(e, 120, size);
  return e;
}

// Chains `count` sectors from `first` in the table, the last ending it.
void Chain(std::vector<uint32_t>& table, uint32_t first, uint32_t count) {
  // E.g. first 3 and count 2 set table[3] = 4 and table[4] = end of chain; a count of 0 writes
  // nothing.
  for (uint32_t i = 0; i < count; ++i) table[first + i] = i + 1 < count ? first + i + 1 : kEndOfChain;
}

}  // namespace

std::string BuildCompoundFile(std::string_view streamName, std::string_view stream) {
  if (stream.size() >= (uint64_t{1} << 31)) throw std::runtime_error("stream too large for a compound file");
  // At 4095 bytes the stream goes to the mini stream; at 4096 it takes regular sectors.
  const bool mini = stream.size() < kMiniCutoff;
  const uint32_t miniSectors = mini ? Ceil(stream.size(), kMiniSector) : 0;
  // The data region: the stream itself, or the mini stream that holds it.
  const uint32_t dataBytes = mini ? miniSectors * kMiniSector : static_cast<uint32_t>(stream.size());
  const uint32_t dataSectors = Ceil(dataBytes, kSector);
  // 4 bytes of mini FAT per mini sector, so one sector covers up to 128 mini sectors.
  const uint32_t miniFatSectors = mini ? Ceil(uint64_t{miniSectors} * 4, kSector) : 0;
  const uint32_t dirSectors = 1;

  uint32_t fatSectors = 0, difatSectors = 0;
  // FAT sectors must also map themselves and the DIFAT sectors, so the counts are recomputed until
  // stable. For a 100000-byte stream there are 196 data sectors and 1 directory sector: 197
  // sectors need 2 FAT sectors, and 199 sectors still need 2, so the loop stops.
  for (;;) {
    uint32_t total = dataSectors + miniFatSectors + dirSectors + fatSectors + difatSectors;
    uint32_t needFat = Ceil(total, kIdsPerSector);
    // Each DIFAT sector lists 127 FAT sectors; its last slot links to the next DIFAT sector.
    uint32_t needDifat = needFat > kHeaderDifat ? Ceil(needFat - kHeaderDifat, kIdsPerSector - 1) : 0;
    if (needFat == fatSectors && needDifat == difatSectors) break;
    fatSectors = needFat;
    difatSectors = needDifat;
  }

  const uint32_t dataStart = 0;
  const uint32_t miniFatStart = dataStart + dataSectors;
  const uint32_t dirStart = miniFatStart + miniFatSectors;
  const uint32_t fatStart = dirStart + dirSectors;
  const uint32_t difatStart = fatStart + fatSectors;
  const uint32_t totalSectors = difatStart + difatSectors;

  std::vector<uint32_t> fat(static_cast<size_t>(fatSectors) * kIdsPerSector, kFree);
  Chain(fat, dataStart, dataSectors);
  Chain(fat, miniFatStart, miniFatSectors);
  Chain(fat, dirStart, dirSectors);
  for (uint32_t i = 0; i < fatSectors; ++i) fat[fatStart + i] = kFatSector;
  for (uint32_t i = 0; i < difatSectors; ++i) fat[difatStart + i] = kDifatSector;

  // One header sector comes first, so sector n begins at byte 512 * (n + 1), as sectorAt computes
  // below.
  std::string out(kSector + static_cast<size_t>(totalSectors) * kSector, '\0');

  // Header.
  static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(kSignature[i]);
  // Minor version 0x3E, major version 3, byte order mark 0xFFFE, then shifts 9 and 6 for 512-byte
  // sectors and 64-byte mini sectors.
  Put16(out, 0x18, 0x003E);
  Put16(out, 0x1A, 0x0003);
  Put16(out, 0x1C, 0xFFFE);
  Put16(out, 0x1E, 9);
  Put16(out, 0x20, 6);
  Put32(out, 0x2C, fatSectors);
  Put32(out, 0x30, dirStart);
  Put32(out, 0x38, kMiniCutoff);
  Put32(out, 0x3C, mini ? miniFatStart : kEndOfChain);
  Put32(out, 0x40, miniFatSectors);
  Put32(out, 0x44, difatSectors ? difatStart : kEndOfChain);
  Put32(out, 0x48, difatSectors);
  // The header lists the first 109 FAT sectors; the rest are written in the DIFAT sectors below.
  for (uint32_t i = 0; i < kHeaderDifat; ++i) Put32(out, 0x4C + i * 4, i < fatSectors ? fatStart + i : kFree);

  auto sectorAt = [&](uint32_t sector) { return kSector + static_cast<size_t>(sector) * kSector; };

  // Data: the stream bytes (the mini stream is the same bytes in 64-byte
  // units, so both are copied the same way; padding stays zero).
  std::copy(stream.begin(), stream.end(), out.begin() + static_cast<std::ptrdiff_t>(sectorAt(dataStart)));

  if (mini) {
    std::vector<uint32_t> miniFat(static_cast<size_t>(miniFatSectors) * kIdsPerSector, kFree);
    // The mini stream is one chain starting at mini sector 0.
    Chain(miniFat, 0, miniSectors);
    for (size_t i = 0; i < miniFat.size(); ++i) Put32(out, sectorAt(miniFatStart) + i * 4, miniFat[i]);
  }

  // Directory: the root (holding the mini stream, if any), the stream, and
  // two unused entries to fill the sector.
  std::string dir = DirEntry("Root Entry", 5, 1, mini && miniSectors ? dataStart : kEndOfChain,
                             mini ? miniSectors * kMiniSector : 0);
  // An empty stream has no sectors, so its start is end of chain; a mini stream entry starts at
  // mini sector 0, not at a regular sector.
  bool empty = stream.empty();
  dir += DirEntry(streamName, 2, kNoStream, empty ? kEndOfChain : (mini ? 0 : dataStart),
                  static_cast<uint32_t>(stream.size()));
  for (int i = 0; i < 2; ++i) dir += DirEntry("", 0, kNoStream, 0, 0);
  std::copy(dir.begin(), dir.end(), out.begin() + static_cast<std::ptrdiff_t>(sectorAt(dirStart)));

  // The whole FAT vector is written, so entries past the last used sector stay free.
  for (size_t i = 0; i < fat.size(); ++i) Put32(out, sectorAt(fatStart) + i * 4, fat[i]);

  // The FAT sectors beyond the header's 109, 127 per DIFAT sector, each
  // sector ending with the next one's number.
  for (uint32_t d = 0; d < difatSectors; ++d) {
    size_t base = sectorAt(difatStart + d);
    for (uint32_t k = 0; k < kIdsPerSector - 1; ++k) {
      // E.g. d = 1 and k = 0 give FAT sector index 109 + 127 = 236.
      uint32_t index = kHeaderDifat + d * (kIdsPerSector - 1) + k;
      Put32(out, base + k * 4, index < fatSectors ? fatStart + index : kFree);
    }
    Put32(out, base + (kIdsPerSector - 1) * 4, d + 1 < difatSectors ? difatStart + d + 1 : kEndOfChain);
  }
  return out;
}
