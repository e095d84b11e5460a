/*
 * Tests the field checks that report an error code through an out parameter. Each takes a value
 * and a QLString, returns true when the value is valid and otherwise writes a BLPUB code naming
 * what failed. ExpectCodes seeds the out parameter with a marker, so each valid row also proves
 * the check leaves it alone and each invalid row proves the exact code written. CheckPlace takes
 * two values and is checked with an empty code; CheckSwift and CheckSimplePasswd return only a
 * bool. The tables pin boundaries such as byte lengths, digit counts and years before 1900.
 */
#include "format/FieldCheckCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Check = bool (*)(const QLString&, QLString&);

// One table row; an empty code string marks a value that must pass.
struct Case {
  const char* value;
  const char* code;  // "" when the value is valid
};

// Runs every row; a valid value must leave `code` as it was.
void ExpectCodes(const char* name, Check check, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(name) + "(\"" + c.value + "\")");
    // No BLPUB code can equal "untouched", so a check that cleared or overwrote the code on
    // success fails the second expectation.
    QLString code = "untouched";
    bool ok = check(QLString(c.value), code);
    // *c.code == '\0' is true only for the empty code string, which stands for a valid value.
    EXPECT_EQ(ok, *c.code == '\0');
    EXPECT_EQ(code, *c.code == '\0' ? "untouched" : c.code);
  }
}

}  // namespace

TEST(FieldCheckCodes, BankName) {
  ExpectCodes("CheckBankName", CheckBankName,
              {
                  {"招商银行深圳分行", ""},
                  {"深圳农村信用社", ""},
                  {"某某农村合作社", ""},
                  {"某某农信联社", ""},
                  {"某某信托", ""},
                  {"国家金库深圳分库", ""},
                  {"招商", "BLPUB12"},
                  {"", "BLPUB12"},
                  {"Bank of China", "BLPUB12"},
              });
  // Big5 spellings are accepted whatever the code page: 銀行 and 信用社.
  QLString code;
  EXPECT_TRUE(CheckBankName("\xBB\xC8\xA6\xE6", code));
  EXPECT_TRUE(CheckBankName("\xAB\x48\xA5\xCE\xAA\xC0", code));
  // The code starts empty here, so it must still be empty after both passing calls.
  EXPECT_TRUE(code.empty());
}

TEST(FieldCheckCodes, AccountAndNumbers) {
  // Account numbers may be empty and may hold dashes, asterisks and letters; a space, an
  // underscore or a Chinese character gives BLPUB14.
  ExpectCodes("CheckAccountNo", CheckAccountNo,
              {{"", ""}, {"755912345610001", ""}, {"6225-88**-1234", ""}, {"AB12cd", ""}, {"7559 1234", "BLPUB14"},
               {"7559_1234", "BLPUB14"}, {"账号1", "BLPUB14"}});
  // Mobile numbers need 8 to 15 ASCII digits: 7 or 16 digits, a letter or an empty value gives
  // BLPUB09.
  ExpectCodes("CheckMobileNo", CheckMobileNo,
              {{"12345678", ""}, {"123456789012345", ""}, {"1234567", "BLPUB09"}, {"1234567890123456", "BLPUB09"},
               {"1391234567a", "BLPUB09"}, {"", "BLPUB09"}});
  // Only ASCII 0-9 count, so a sign, a space or full-width digits give BLPUB15, and so does an
  // empty value.
  ExpectCodes("CheckNumber", CheckNumber, {{"0", ""}, {"0123456789", ""}, {"", "BLPUB15"}, {"12 3", "BLPUB15"},
                                           {"-1", "BLPUB15"}, {"１２", "BLPUB15"}});
  // Identifiers need 8 to 22 digits and must not be all zeros: 00000001 passes while 00000000
  // fails.
  ExpectCodes("CheckIdentifier", CheckIdentifier,
              {{"12345678", ""}, {"00000001", ""}, {"1234567890123456789012", ""}, {"1234567", "BLPUB18"},
               {"1234567a", "BLPUB18"}, {"00000000", "BLPUB18"}, {"", "BLPUB18"}});
}

TEST(FieldCheckCodes, Email) {
  // Both parts around @ must be non-empty, and the domain needs a dot with text on both sides and
  // no empty label; non-ASCII text is allowed, and 35 bytes pass while 36 fail.
  ExpectCodes("CheckEmail", CheckEmail,
              {
                  {"a@b.cn", ""},
                  {"zhang.san@bank.com.cn", ""},
                  {"张三@银行.cn", ""},
                  {"@b.cn", "BLPUB11"},
                  {"a@", "BLPUB11"},
                  {"ab.cn", "BLPUB11"},
                  {"a@bcn", "BLPUB11"},
                  {"a@.cn", "BLPUB11"},
                  {"a@b.", "BLPUB11"},
                  {"a@b..cn", "BLPUB11"},
                  {"abcdefghijklmnopqrstuvwxyz@bank.com", ""},        // 35 bytes
                  {"abcdefghijklmnopqrstuvwxyz@bank.comx", "BLPUB11"}, // 36 bytes
              });
}

TEST(FieldCheckCodes, DateTimeNamesTheFailingPart) {
  // CheckDate takes only eight digits from 1900 on: 18991231 and the dashed form both give
  // BLPUB04.
  ExpectCodes("CheckDate", CheckDate,
              {{"20090228", ""}, {"19000101", ""}, {"18991231", "BLPUB04"}, {"20090229", "BLPUB04"},
               {"2009-02-28", "BLPUB04"}, {"2009021", "BLPUB04"}, {"", "BLPUB04"}});
  ExpectCodes("CheckTime", CheckTime,
              {{"000000", ""}, {"235959", ""}, {"240000", "BLPUB05"}, {"126000", "BLPUB05"}, {"12:00:00", "BLPUB05"},
               {"1200", "BLPUB05"}});
  // The code names the first part that fails: wrong length or a non-digit gives BLPUB16, then a
  // bad date BLPUB04, then a bad time BLPUB05; e.g. 20090228240000 has a valid date, so hour 24
  // yields BLPUB05.
  ExpectCodes("CheckDateTime", CheckDateTime,
              {{"20090228235959", ""}, {"20090229120000", "BLPUB04"}, {"18991231120000", "BLPUB04"},
               {"20090228240000", "BLPUB05"}, {"20090228", "BLPUB16"}, {"2009022812000a", "BLPUB16"},
               {"200902281200000", "BLPUB16"}, {"", "BLPUB16"}});
}

TEST(FieldCheckCodes, AmountAndRate) {
  // Amounts allow up to 13 integer digits and two decimals; the integer part must not be empty,
  // and a negative zero in any spelling is rejected, while -0.01 passes.
  ExpectCodes("CheckAmount", CheckAmount,
              {
                  {"0", ""},
                  {"0.00", ""},
                  {"12.", ""},
                  {"-1234567890123.45", ""},
                  {"9999999999999.99", ""},
                  {"-0.01", ""},
                  {"12345678901234", "BLPUB03"},
                  {"1.234", "BLPUB03"},
                  {".5", "BLPUB03"},
                  {"1,234.00", "BLPUB03"},
                  {"", "BLPUB03"},
                  {"-0", "BLPUB03"},
                  {"-0.00", "BLPUB03"},
                  {"-000.0", "BLPUB03"},
              });
  // Rates allow at most four integer digits and seven decimals, e.g. 1234.1234567 passes while
  // 12345 and 1.12345678 fail; a bare .5 is accepted here, unlike amounts.
  ExpectCodes("CheckInterestRate", CheckInterestRate,
              {
                  {"5.31", ""},
                  {"1234.1234567", ""},
                  {"-2.5", ""},
                  {".5", ""},
                  {"12345", "BLPUB17"},
                  {"1.12345678", "BLPUB17"},
                  {"1-2", "BLPUB17"},
                  {"--1", "BLPUB17"},
                  {"5.31%", "BLPUB17"},
                  {"-", "BLPUB17"},
                  {"", "BLPUB17"},
              });
}

TEST(FieldCheckCodes, PlacesAndTheRemainingCodes) {
  // Each check writes its own code: province BLPUB19, city BLPUB20, name BLPUB02, password BLPUB07
  // and telephone BLPUB08.
  ExpectCodes("CheckProvince", CheckProvince, {{"广东省", ""}, {"广东", "BLPUB19"}});
  ExpectCodes("CheckCity", CheckCity, {{"深圳市", ""}, {"深圳", "BLPUB20"}});
  ExpectCodes("CheckName", CheckName, {{"深圳某某有限公司", ""}, {"某某<公司>", "BLPUB02"}});
  // 88888888 repeats one digit and 12345678 rises by one, so both are refused as simple.
  ExpectCodes("CheckPasswd", CheckPasswd, {{"20481937", ""}, {"88888888", "BLPUB07"}, {"12345678", "BLPUB07"}});
  ExpectCodes("CheckTelephone", CheckTelephone, {{"0755-83195555", ""}, {"0755", "BLPUB08"}, {"0755/8319", "BLPUB08"}});
}

TEST(FieldCheckCodes, PlaceOfProvinceAndCity) {
  struct PlaceCase {
    const char* province;
    const char* city;
    const char* code;
  } cases[] = {
      {"广东省", "深圳市", ""},          {"北京市", "北京市", ""},     {"北京市", "", ""},
      {"广东", "深圳市", "BLPUB19"},     {"广东省", "深圳", "BLPUB20"}, {"北京市", "上海市", "BLPUB20"},
      {"北京市", "海淀区", "BLPUB20"},   {"河北省", "北京市", "BLPUB20"}, {"广东省", "", "BLPUB20"},
  };
  // The code starts empty, so a valid pair must leave it empty and an invalid pair must set
  // exactly the listed code.
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(std::string(c.province) + "/" + c.city);
    QLString code;
    // The province is judged first, so 广东 gives BLPUB19 with a good city. For a municipality the
    // city must repeat it or be empty, and an empty city fails for an ordinary province.
    EXPECT_EQ(CheckPlace(c.province, c.city, code), *c.code == '\0');
    EXPECT_EQ(code, c.code);
  }
  QLString code;
  // The GB name of a municipality matches the same name spelled in Big5 as the city.
  EXPECT_TRUE(CheckPlace("北京市", "\xA5\x5F\xA8\xCA\xA5\xAB", code));  // Big5 北京市
}

TEST(FieldCheckCodes, SwiftAndSimplePassword) {
  struct SwiftCase {
    const char* value;
    bool valid;
  } cases[] = {
      {"", true},
      {"INV 2009/01-A? (PART:1), 'X'+.", true},
      {"LINE1\r\nLINE2", true},
      {"PAY_1", false},
      {"货款", false},
      {"A&B", false},
      {"TAB\tX", false},
      {"50%", false},
  };
  for (const SwiftCase& c : cases) {
    SCOPED_TRACE(c.value);
    // Letters, digits, space, CR LF and the punctuation of the second row pass, as does an empty
    // value; underscore, &, tab, % and Chinese text fail.
    EXPECT_EQ(CheckSwift(c.value), c.valid);
  }
  EXPECT_TRUE(CheckSimplePasswd("1"));
  // A single character counts as simple, while 1357 rises by two and so does not.
  EXPECT_FALSE(CheckSimplePasswd("1357"));
}
