#include "format/NumeralWords.h"

#include "format/SystemCharset.h"

namespace {

// GB words: this file is compiled with a GBK execution character set, so the
// literals below are GB bytes.
const NumeralWords kGbWords = {
    "负",
    {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"},
    {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
    {"拾", "佰", "仟", "万", "亿"},
    {"十", "百", "千", "万", "亿"},
    "整",
    "年",
    "月",
    "日",
    "时",
    "分",
    "秒",
    "个月",
};

// Big5 words, written as bytes because literals are GBK here. Traditional
// forms; 叁 has no Big5 code and is written 參, as on Taiwanese vouchers.
const NumeralWords kBig5Words = {
    "\xAD\x74",  // 負
    {
        "\xB9\x73",  // 零
        "\xB3\xFC",  // 壹
        "\xB6\x4C",  // 貳
        "\xB0\xD1",  // 參
        "\xB8\x76",  // 肆
        "\xA5\xEE",  // 伍
        "\xB3\xB0",  // 陸
        "\xAC\x6D",  // 柒
        "\xAE\xC3",  // 捌
        "\xA8\x68",  // 玖
    },
    {
        "\xB9\x73",  // 零
        "\xA4\x40",  // 一
        "\xA4\x47",  // 二
        "\xA4\x54",  // 三
        "\xA5\x7C",  // 四
        "\xA4\xAD",  // 五
        "\xA4\xBB",  // 六
        "\xA4\x43",  // 七
        "\xA4\x4B",  // 八
        "\xA4\x45",  // 九
    },
    {
        "\xAC\x42",  // 拾
        "\xA8\xD5",  // 佰
        "\xA5\x61",  // 仟
        "\xB8\x55",  // 萬
        "\xBB\xF5",  // 億
    },
    {
        "\xA4\x51",  // 十
        "\xA6\xCA",  // 百
        "\xA4\x64",  // 千
        "\xB8\x55",  // 萬
        "\xBB\xF5",  // 億
    },
    "\xBE\xE3",          // 整
    "\xA6\x7E",          // 年
    "\xA4\xEB",          // 月
    "\xA4\xE9",          // 日
    "\xAE\xC9",          // 時
    "\xA4\xC0",          // 分
    "\xAC\xED",          // 秒
    "\xAD\xD3\xA4\xEB",  // 個月
};

struct CurrencyRow {
  const char* code;
  CurrencyUnitWords gb;
  CurrencyUnitWords big5;
};

// "10" and the empty code are Renminbi; codes not listed get kOtherCurrency.
const CurrencyRow kCurrencies[] = {
    {"10", {"元", "角", "分"}, {"\xA4\xB8" /* 元 */, "\xA8\xA4" /* 角 */, "\xA4\xC0" /* 分 */}},
    {"", {"元", "角", "分"}, {"\xA4\xB8" /* 元 */, "\xA8\xA4" /* 角 */, "\xA4\xC0" /* 分 */}},
    {"35", {"欧元", nullptr, "分"}, {"\xBC\xDA\xA4\xB8" /* 歐元 */, nullptr, "\xA4\xC0" /* 分 */}},
    {"43", {"镑", nullptr, "便士"}, {"\xC2\xE9" /* 鎊 */, nullptr, "\xAB\x4B\xA4\x68" /* 便士 */}},
    {"32", {"美元", nullptr, "美分"}, {"\xAC\xFC\xA4\xB8" /* 美元 */, nullptr, "\xAC\xFC\xA4\xC0" /* 美分 */}},
    {"65", {"元", nullptr, nullptr}, {"\xA4\xB8" /* 元 */, nullptr, nullptr}},
    {"85", {"克郎", nullptr, "欧尔"}, {"\xA7\x4A\xAD\xA6" /* 克郎 */, nullptr, "\xBC\xDA\xBA\xB8" /* 歐爾 */}},
    {"88", {"克郎", nullptr, "欧尔"}, {"\xA7\x4A\xAD\xA6" /* 克郎 */, nullptr, "\xBC\xDA\xBA\xB8" /* 歐爾 */}},
    {"87", {"法郎", nullptr, "分"}, {"\xAA\x6B\xAD\xA6" /* 法郎 */, nullptr, "\xA4\xC0" /* 分 */}},
};

const CurrencyRow kOtherCurrency = {nullptr, {"元", nullptr, "分"}, {"\xA4\xB8" /* 元 */, nullptr, "\xA4\xC0" /* 分 */}};

}  // namespace

const NumeralWords& CurrentNumeralWords() { return IsSystemBig5() ? kBig5Words : kGbWords; }

const CurrencyUnitWords& CurrencyUnitsOf(const QLString& currencyCode) {
  const CurrencyRow* row = &kOtherCurrency;
  for (const CurrencyRow& candidate : kCurrencies) {
    if (currencyCode == candidate.code) {
      row = &candidate;
      break;
    }
  }
  return IsSystemBig5() ? row->big5 : row->gb;
}
