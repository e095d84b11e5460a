/*
 * Tests the boolean field predicates on byte strings: character classes, names, dates and times,
 * currency, phone, mail, accounts, place names, lengths and simple passwords. The sources compile
 * to GBK, so GB text is written as literals and Big5 text as escaped bytes. Several tests mix the
 * two to show that place-name suffixes and special characters are found only on character
 * boundaries, in either encoding. Lengths are counted in bytes, so a Chinese character counts as
 * two. The last test changes the process-wide code page and restores it at the end.
 */
#include "format/FieldCheck.h"

#include <gtest/gtest.h>

#include <string>

#include "core/SystemCodePage.h"

namespace {

// One row: the value and whether the predicate must accept it.
struct Case {
  const char* value;
  bool valid;
};

// Runs the predicate on each row and puts the quoted value in the trace label.
void ExpectAll(bool (*predicate)(const QLString&), std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("value \"") + c.value + "\"");
    EXPECT_EQ(predicate(QLString(c.value)), c.valid);
  }
}

// Big5 spellings, written as bytes: these sources compile to GBK.
const QLString kBig5Sheng = "\xAC\xD9";                       // 省
const QLString kBig5Shi = "\xA5\xAB";                         // 市
const QLString kBig5ZiZhiQu = "\xA6\xDB\xAA\x76\xB0\xCF";     // 自治區
const QLString kBig5Xian = "\xBF\xA4";                        // 縣
const QLString kBig5Zhou = "\xA6\x7B";                        // 州, trail byte "{"
const QLString kBig5Guang = "\xBC\x73";                       // 廣, trail byte "s"
const QLString kBig5BeiJingShi = "\xA5\x5F\xA8\xCA\xA5\xAB";  // 北京市

}  // namespace

TEST(FieldCheck, CharacterClasses) {
  // An empty string passes each class. Full-width digits fail IsAllDigit, a space fails
  // IsAlphanumeric and IsAllChar, and IsAllChar also rejects non-ASCII and control bytes such as
  // DEL and tab.
  ExpectAll(IsAllDigit, {{"", true}, {"0123456789", true}, {"12a", false}, {" 1", false}, {"１", false}});
  ExpectAll(IsAlphanumeric, {{"", true}, {"abcXYZ09", true}, {"ab-1", false}, {"中1", false}, {"a b", false}});
  ExpectAll(IsAllChar, {{"", true}, {"!~azAZ09", true}, {"a b", false}, {"中", false}, {"\x7F", false}, {"\t", false}});
}

TEST(FieldCheck, IsNameRejectsEachSpecialCharacterButNotTrailBytes) {
  std::string specials = NameSpecialChars();
  // The exact list and its order are pinned, so changing the special set changes this expectation.
  EXPECT_EQ(specials, "~`!@#$%^&*()|\\{}[]:;\"'<>,/?");
  for (char c : specials) {
    SCOPED_TRACE(std::string("special ") + c);
    // Each special sits between two GBK characters, where it is a lone ASCII byte and must be
    // caught.
    EXPECT_FALSE(IsName(QLString("张") + c + "三"));
  }
  // Space, hyphen, dot and underscore are not special, and an empty name passes.
  ExpectAll(IsName, {{"", true}, {"张三", true}, {"Zhang San-1.", true}, {"李_四 ", true}});
  // GBK 亄 is 81 7B and 丂 is 81 40: their second bytes are "{" and "@".
  EXPECT_TRUE(IsName("亄丂"));
  // Big5 州 (A6 7B) ends in the byte of "{"; a Big5 name holding it is clean.
  EXPECT_TRUE(IsName(kBig5Guang + kBig5Zhou));
  // A lone "{" after a Big5 character is still a special character.
  EXPECT_FALSE(IsName(kBig5Guang + "{"));
}

TEST(FieldCheck, IsDate) {
  // Leap years follow the century rule: 2000 passes and 1900 fails; year 0000 fails while 0001
  // passes, and an empty or short value fails.
  ExpectAll(IsDate, {
                        {"20090228", true},
                        {"20090229", false},
                        {"20000229", true},
                        {"19000229", false},
                        {"20040229", true},
                        {"20091231", true},
                        {"20091232", false},
                        {"20090431", false},
                        {"20090430", true},
                        {"20091301", false},
                        {"20090001", false},
                        {"20090100", false},
                        {"00010101", true},
                        {"00000101", false},
                        {"2009-02-28", true},
                        {"2009-02-29", false},
                        {"2009-2-28", false},
                        {"2009-2-028", true},
                        {"2009/02/28", false},
                        {"2009-02-2a", false},
                        {"2009--0228", false},
                        {"2009022", false},
                        {"", false},
                        {"2009022a", false},
                    });
  // IsDateA takes the parts as numbers, and the year must lie in 1 to 9999.
  EXPECT_TRUE(IsDateA(9999, 12, 31));
  EXPECT_FALSE(IsDateA(10000, 1, 1));
  EXPECT_FALSE(IsDateA(0, 1, 1));
  EXPECT_FALSE(IsDateA(2009, 6, 31));
}

TEST(FieldCheck, IsTime) {
  // Times are six digits or hh:mm:ss with two digits in each part; hour 24, minute 60 or second 60
  // is rejected, and so is a dash separator or a missing part.
  ExpectAll(IsTime, {
                        {"000000", true},
                        {"235959", true},
                        {"240000", false},
                        {"236000", false},
                        {"235960", false},
                        {"23:59:59", true},
                        {"24:00:00", false},
                        {"12:3:456", false},
                        {"1a:00:00", false},
                        {"12:00:0", false},
                        {"12-00-00", false},
                        {"12:00", false},
                        {"", false},
                    });
}

TEST(FieldCheck, IsCurrency) {
  // An optional sign, at most 13 integer digits and a dot that may end the value with up to two
  // decimals; e.g. -12345678901234.00 fails on its 14 digits.
  ExpectAll(IsCurrency, {
                            {"0", true},
                            {"12.", true},
                            {"12.3", true},
                            {"12.34", true},
                            {"1.234", false},
                            {".5", false},
                            {"-1234567890123.45", true},
                            {"+1234567890123", true},
                            {"12345678901234", false},
                            {"-12345678901234.00", false},
                            {"--1", false},
                            {"-", false},
                            {"", false},
                            {"1,234.00", false},
                            {"1.2.3", false},
                            {"1 ", false},
                            {"1e5", false},
                        });
}

TEST(FieldCheck, PhoneMailAccount) {
  // Only eleven digits pass, and of the shown prefixes 139 is accepted and 159 is not.
  ExpectAll(IsMobil, {{"13912345678", true}, {"15912345678", false}, {"1391234567", false}, {"1391234567a", false}});
  // Telephone values take 6 to 22 bytes of digits, spaces, hyphens and parentheses; # and a
  // full-width hyphen fail.
  ExpectAll(IsTelphone, {
                            {"0755-(8319)", true},
                            {"123456", true},
                            {"12345", false},
                            {"0755 8319 1234 5678 90", true},  // 22 bytes
                            {"0755 8319 1234 5678 901", false},
                            {"0755#8319", false},
                            {"0755－8319", false},
                        });
  // IsEmail is looser than CheckEmail: @ must not be the last byte, but no dot and no text before
  // it are needed, and a second @ is allowed; the 35-byte limit is the same.
  ExpectAll(IsEmail, {
                         {"a@b", true},
                         {"@b", true},
                         {"a@", false},
                         {"ab", false},
                         {"a@b@", true},
                         {"abcdefghijklmnopqrstuvwxyz@bank.cn", true},    // 34 bytes
                         {"abcdefghijklmnopqrstuvwxyz@bank.com", true},   // 35 bytes
                         {"abcdefghijklmnopqrstuvwxyz@bank.comx", false}, // 36 bytes
                     });
  // Accounts need 11 to 35 digits and nothing else.
  ExpectAll(IsAccount, {
                           {"12345678901", true},
                           {"1234567890", false},
                           {"12345678901234567890123456789012345", true},
                           {"123456789012345678901234567890123456", false},
                           {"1234567890a", false},
                       });
}

TEST(FieldCheck, ProvinceAndCityInGbAndBig5) {
  // A province must end in 省, 市 or 自治区 with no earlier such word, within 20 bytes; e.g. the ten
  // characters plus 省 come to 22 bytes and fail.
  ExpectAll(IsProvince, {
                            {"广东省", true},
                            {"北京市", true},
                            {"广西壮族自治区", true},
                            {"广东", false},
                            {"省广东", false},
                            {"", false},
                            {"黑龙江省省", false},        // first 省 is not at the end
                            {"内蒙古自治区呼伦贝尔市", false},  // 22 bytes
                            {"一二三四五六七八九省", true},     // 20 bytes
                            {"一二三四五六七八九十省", false},  // 22 bytes
                        });
  // Several endings mark a city, including 州, 盟, 地区, 口岸 and 林区; a 市 anywhere before the end makes
  // the name fail.
  ExpectAll(IsCity, {
                        {"深圳市", true},
                        {"长沙县", true},
                        {"杭州", true},
                        {"锡林郭勒盟", true},
                        {"阿里地区", true},
                        {"满洲里口岸", true},
                        {"神农架林区", true},
                        {"市中区", false},
                        {"市中市", false},  // 市 in the middle and at the end
                        {"深圳", false},
                    });
  // A Big5 ending is found even when the rest of the name is GBK, so the encoding is decided per
  // ending, not for the whole string.
  EXPECT_TRUE(IsProvince("广东" + kBig5Sheng));
  EXPECT_TRUE(IsProvince(kBig5Guang + kBig5Guang + kBig5ZiZhiQu));
  EXPECT_TRUE(IsCity(kBig5Guang + kBig5Zhou));
  EXPECT_TRUE(IsCity("东莞" + kBig5Xian));
  EXPECT_TRUE(IsCity(kBig5BeiJingShi));
  // A Big5 市 at the front counts as an earlier 市, so this fails like 市中区.
  EXPECT_FALSE(IsCity(kBig5Shi + "中区"));
}

TEST(FieldCheck, PlaceWordsMatchOnlyOnCharacterBoundaries) {
  // 笆 is B0 CA and 写 is D0 B4: the bytes CA D0 across them spell GB 市, yet
  // no 市 stands there, so the real 市 at the end is the first one.
  QLString name = QLString("笆写市");
  // The ASSERT proves the byte overlap is really there; without it the two passes below would not
  // show anything.
  ASSERT_EQ(name.substr(1, 2), "市");
  EXPECT_TRUE(IsCity(name));
  EXPECT_TRUE(IsProvince(name));
}

TEST(FieldCheck, Municipalities) {
  // Only the four named municipalities pass; 广州市 has the right ending but is refused, and so is a
  // name without 市.
  ExpectAll(IsMunicipality, {{"北京市", true}, {"上海市", true}, {"重庆市", true}, {"天津市", true}, {"北京", false},
                             {"广州市", false}, {"", false}});
  EXPECT_TRUE(IsMunicipality(kBig5BeiJingShi));
}

TEST(FieldCheck, CheckLengthCountsBytes) {
  struct LengthCase {
    const char* value;
    int min, max;
    bool valid;
  } cases[] = {
      {"", 0, 0, true},   {"中", 2, 2, true}, {"中", 1, 1, false}, {"中文ab", 6, 6, true},
      {"中文ab", 1, 5, false}, {"abc", 4, 10, false}, {"abc", 3, 3, true},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + std::to_string(c.min) + ".." + std::to_string(c.max));
    // Bounds are inclusive and measured in bytes: 中文ab is 6 bytes, so 1..5 fails and 6..6 passes.
    EXPECT_EQ(CheckLength(c.value, c.min, c.max), c.valid);
  }
}

TEST(FieldCheck, IsSimplePasswd) {
  // A password is simple when it is empty, one character, or each character steps by the same 0,
  // +1 or -1 from the previous one, letters included; a step of two or a single break fails.
  ExpectAll(IsSimplePasswd, {
                                {"", true},
                                {"7", true},
                                {"88888888", true},
                                {"12345678", true},
                                {"87654321", true},
                                {"abcdef", true},
                                {"13579", false},  // rises by two
                                {"12345679", false},
                                {"11223344", false},
                                {"98765430", false},
                            });
}

TEST(FieldCheck, IsSystemGBFollowsTheCodePage) {
  // The code page is shared by the whole process, so it is saved before the switches and restored
  // at the end.
  int saved = GetSystemCodePage();
  SetSystemCodePage(936);
  EXPECT_TRUE(IsSystemGB());
  SetSystemCodePage(950);
  EXPECT_FALSE(IsSystemGB());
  SetSystemCodePage(437);
  EXPECT_FALSE(IsSystemGB());
  SetSystemCodePage(saved);
}
