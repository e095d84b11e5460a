// The demo data loads, holds what the windows read, and a faulty seed
// file is reported with its place.
#include <filesystem>
#include <fstream>

#include "server/DemoSeed.h"
#include "server/SqliteStore.h"
#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

// The first LoadSeed returns true and the second returns false on the same store, so the demo data
// is loaded at most once. The expected counts are those of the files in DemoDir.
TEST(DemoSeed, LoadsOnceIntoAnEmptyStore) {
  // ":memory:" gives each test its own SQLite database, which disappears with the store.
  kvt::SqliteStore store(":memory:");
  EXPECT_TRUE(kvt::LoadSeed(store, DemoDir(), kvt::PasswordCost::Minimal));
  EXPECT_FALSE(kvt::LoadSeed(store, DemoDir(), kvt::PasswordCost::Minimal));
  auto tx = store.Begin(false);
  EXPECT_EQ(tx->Count(kvt::Table::Customer, kvt::Filter()), 4);
  EXPECT_EQ(tx->Count(kvt::Table::Operator, kvt::Filter()), 9);

  // Every branch number has twelve digits and every saved payee's branch exists.
  for (const kvt::Row& b : tx->Select(kvt::Table::Branch, kvt::Filter())) {
    // find_first_not_of returns npos only when every character is a digit. Together with the size
    // check, "12345678901A" fails and so does an eleven-digit number.
    const std::string n = b.GetValue("BRDNBR");
    EXPECT_EQ(n.size(), 12u) << n;
    EXPECT_EQ(n.find_first_not_of("0123456789"), std::string::npos) << n;
  }
  // Each payee's BRDNBR must match exactly one branch row, so a missing branch and a duplicated
  // branch both fail. The payee's OTHACC is printed with the failure.
  for (const kvt::Row& p : tx->Select(kvt::Table::Payee, kvt::Filter()))
    EXPECT_EQ(tx->Count(kvt::Table::Branch, kvt::Filter().Eq("BRDNBR", p.GetValue("BRDNBR"))), 1)
        << p.GetValue("OTHACC");

  // Accounts at the bank types the demo promises.
  for (const char* bank : {"QOR", "BOC", "ICB", "CCB", "CUP", "TLB", "ZKC", "HXB"})
    EXPECT_GT(tx->Count(kvt::Table::Account, kvt::Filter().Eq("BLGBNK", bank)), 0) << bank;
}

TEST(DemoSeed, HoldsTheParameterGroupsTheWindowsRead) {
  kvt::SqliteStore store(":memory:");
  ASSERT_TRUE(kvt::LoadSeed(store, DemoDir(), kvt::PasswordCost::Minimal));
  auto tx = store.Begin(false);
  const char* groups[] = {
      "APINDFLG", "ININDFLG", "APBNKTYP", "APPAYMOD", "APPAYMD2", "APPAYMD3", "APPAYTY2", "APPAYTYP", "APOPRMOD",
      "APOPRMO1", "APOPRMO6", "APOPRTY3", "APOPRTY4", "APPAYCHL", "APCTYFLG", "APPAYMHL", "APPAYSON", "APCOPFLG",
      "APTRASTY", "APTRAST1", "APTRAST2", "APTRAST3", "APTRAST4", "APTRAST5", "APTRSCTG", "APTRSCAT", "APRECTYP",
      "APRECTP2", "APVALFLG", "APFEETAK", "APCHOTYP", "APEXPBUS", "APREVTYP", "APBILFLG", "APOPTSTU", "APTRSSTU",
      "APTRSST1", "APTRSS11", "APOPTST5", "APOPRSTP", "APCACTYP", "APCACSTU", "APDATFLG", "APDATFG2", "APDTETYP",
      "APDTETP2", "APGENFLG", "APIPUTYP", "ACTXTFLG", "AMSTSCOD", "APSHWNAM", "APWARTYP", "APACRTYP", "APPTCTYP",
      "APPTCSTS", "DCSTACOD", "DCCHGTYP", "DCCNRTAG", "APOTHPLN", "APBNKAGC", "APBNKTLB", "APCODTLB", "APBNKCOD",
      "APBNKFLG", "APCADFLG", "APBOCTYP", "KPIBPBRD", "APINNPAY", "APINNCTL", "APCENFLG", "APCAPPLN", "APOPNFLG",
      "APPAYFLG", "APBRDFLG", "APBILPRT", "APERPPRE", "PLCORTRO", "PLITMDIR", "ACVOUPRM", "APQRYCTL", "APINPSUM",
      "APAUHRCD", "APAUHCNT", "APQTTYPE", "YAPPAYTY", "YDCNRTAG", "YDFNDPRP", "YDBUSTPE", "YDCCHGFR", "YDCTRSTP",
      "YDCNATPM", "YDCORTTP", "YDCRMTTP", "YDPAYSON", "YDPAYSO2", "YDCIMPVF", "YDCCYMKT", "YDTRSTPE", "YDCTRST2",
      "YDPAYSTL", "YAPIPYCD", "YAPOPRCD", "YAPZPCCD", "YDIPNCCY", "YDIPNCVT"};
  for (const char* g : groups)
    EXPECT_GT(tx->Count(kvt::Table::SysParam, kvt::Filter().Eq("PAMROT", g)), 0) << g;
  // Finds the PAMNAM of one code (PAMSUB) within a group (PAMROT). A missing pair gives an empty
  // string.
  auto value = [&](const char* group, const char* code) {
    kvt::Rows r = tx->Select(kvt::Table::SysParam, kvt::Filter().Eq("PAMROT", group).Eq("PAMSUB", code));
    return r.empty() ? std::string() : std::string(r[0].GetValue("PAMNAM"));
  };
  // Spot values compared as text, as the store keeps them.
  EXPECT_EQ(value("APINPSUM", "SUM"), "9999");
  EXPECT_EQ(value("APAUHRCD", "MAXNBR"), "5000");
  EXPECT_EQ(value("APINDFLG", "ISANBANG"), "N");
}

// Writes seed files into a directory named after the process id, so test processes running side by
// side do not share one.
class SeedFault : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("kvseed-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Binary mode writes line ends exactly as given in the case text.
  void Write(const char* name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  // Loads the directory into a new in-memory store and returns the runtime_error text, or "" if
  // LoadSeed throws none. On a throw, it also requires that no customer row was left behind.
  std::string Error() {
    kvt::SqliteStore store(":memory:");
    try {
      kvt::LoadSeed(store, dir_.string(), kvt::PasswordCost::Minimal);
    } catch (const std::runtime_error& e) {
      auto tx = store.Begin(false);
      EXPECT_EQ(tx->Count(kvt::Table::Customer, kvt::Filter()), 0) << "a failed seed leaves nothing";
      return e.what();
    }
    return "";
  }
  std::filesystem::path dir_;
};

TEST_F(SeedFault, NamesTheFileAndThePlace) {
  // A valid customers file whose quoted name contains a comma. It sits beside each faulty
  // non-customer file, so that file is the only fault.
  const std::string customers = "CLTNBR,CLTNAM,GRPNBR\nA001,\"Alpha, Ltd\",A001\n";
  struct Case {
    const char* name;
    const char* file;
    std::string text;
    const char* expected;
  } cases[] = {
      {"short row", "customers.csv", "CLTNBR,CLTNAM\nA001\n", "customers.csv row 1"},
      {"unknown column", "customers.csv", "CLTNBR,COLOUR\nA001,red\n", "customers.csv row 1"},
      {"text without GBK form", "customers.csv", "CLTNBR,CLTNAM\nA001,\xF0\x9F\x98\x80\n", "no GBK form"},
      {"operator without password", "operators.csv", "USRNBR,CLTNBR,PASSWORD\nU1,A001,\n", "needs a password"},
      {"parameter before a group", "sysparams.ini", "A = 1\n", "sysparams.ini line 1"},
      {"unknown parameter part", "sysparams.ini", "[G]\nA = 1 | colour=red\n", "sysparams.ini line 2"},
      {"unknown control section", "control.ini", "[NOSUCH]\nA=1\n", "control.ini [NOSUCH]"},
  };
  // Each case starts from an emptied directory. The expected text only has to appear somewhere in
  // the message, for example "customers.csv row 1".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    if (std::string(c.file) != "customers.csv") Write("customers.csv", customers);
    Write(c.file, c.text);
    EXPECT_NE(Error().find(c.expected), std::string::npos) << Error();
  }
}

TEST(SeedCsv, ReadsQuotedFieldsAndSkipsComments) {
  // "# note" is dropped as a comment, "A,B" ends in CRLF, the quoted row holds a comma and doubled
  // quotes, and the blank line is skipped. That leaves three rows, header first, and "1," ends in
  // an empty field.
  auto rows = kvt::ReadCsv("# note\nA,B\r\n\"x, y\",\"say \"\"hi\"\"\"\n\n1,\n");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"x, y", "say \"hi\""}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"1", ""}));
}

}  // namespace
}  // namespace kvtest
