#pragma once

#include <span>
#include <string_view>

#include "core/QLString.h"

// The place and institution words the checks look for, each in GB and in
// Big5. Values may arrive in either encoding whatever the system code page
// (imported files, data from the server), so both forms are searched, the GB
// one first.
namespace checkwords {

struct Word {
  std::string_view gb;
  std::string_view big5;
};

std::span<const Word> ProvinceEndings();
std::span<const Word> CityEndings();
std::span<const Word> Municipalities();
std::span<const Word> InstitutionWords();

// Byte offset of the first occurrence of `word` in `s` that starts on a
// character boundary, or npos. A match starting on the second byte of a
// double-byte character is not a real occurrence of the word.
size_t FindWord(std::string_view s, std::string_view word);

// True when `b` starts a double-byte character in GBK or Big5.
inline bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

}  // namespace checkwords
