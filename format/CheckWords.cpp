#include "format/CheckWords.h"

namespace checkwords {
namespace {

// GB forms are literals (compiled to GBK); Big5 forms are spelled as bytes.
const Word kProvinceEndings[] = {
    {"省", "\xAC\xD9"},                  // 省
    {"市", "\xA5\xAB"},                  // 市
    {"自治区", "\xA6\xDB\xAA\x76\xB0\xCF"},  // 自治區
};

const Word kCityEndings[] = {
    {"市", "\xA5\xAB"},          // 市
    {"县", "\xBF\xA4"},          // 縣
    {"州", "\xA6\x7B"},          // 州
    {"盟", "\xB7\xF9"},          // 盟
    {"地区", "\xA6\x61\xB0\xCF"},  // 地區
    {"口岸", "\xA4\x66\xA9\xA4"},  // 口岸
    {"林区", "\xAA\x4C\xB0\xCF"},  // 林區
};

const Word kMunicipalities[] = {
    {"北京市", "\xA5\x5F\xA8\xCA\xA5\xAB"},  // 北京市
    {"上海市", "\xA4\x57\xAE\xFC\xA5\xAB"},  // 上海市
    {"重庆市", "\xAD\xAB\xBC\x79\xA5\xAB"},  // 重慶市
    {"天津市", "\xA4\xD1\xAC\x7A\xA5\xAB"},  // 天津市
};

const Word kInstitutionWords[] = {
    {"行", "\xA6\xE6"},                  // 行
    {"信用社", "\xAB\x48\xA5\xCE\xAA\xC0"},  // 信用社
    {"合作社", "\xA6\x58\xA7\x40\xAA\xC0"},  // 合作社
    {"联社", "\xC1\x70\xAA\xC0"},          // 聯社
    {"信托", "\xAB\x48\xB0\x55"},          // 信託
    {"金库", "\xAA\xF7\xAE\x77"},          // 金庫
};

}  // namespace

std::span<const Word> ProvinceEndings() { return kProvinceEndings; }
std::span<const Word> CityEndings() { return kCityEndings; }
std::span<const Word> Municipalities() { return kMunicipalities; }
std::span<const Word> InstitutionWords() { return kInstitutionWords; }

size_t FindWord(std::string_view s, std::string_view word) {
  if (word.empty()) return 0;
  size_t i = 0;
  while (i + word.size() <= s.size()) {
    if (s.compare(i, word.size(), word) == 0) return i;
    i += IsLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
  }
  return std::string_view::npos;
}

}  // namespace checkwords
