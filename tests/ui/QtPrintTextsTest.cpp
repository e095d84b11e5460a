// The voucher printing windows read in the operator's language: an English
// operator meets no Chinese text of theirs. Only what the customer's own
// tables name (the ERP remarks) and the server's data may stay Chinese.
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "controls/ListView.h"
#include "core/SystemCodePage.h"
#include "print/TPrintCfgFrm.h"
#include "print/TPrintPledgeFrm.h"
#include "tests/ui/DemoServerFixture.h"

namespace {

bool Ascii(const QLString& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

class QtPrintTextsTest : public DemoServerTest {
 protected:
  void SetUp() override {
    DemoServerTest::SetUp();
    setenv("KV_CHARSET", "437", 1);
    SetSystemCodePage(437);
  }
  void TearDown() override {
    setenv("KV_CHARSET", "936", 1);
    SetSystemCodePage(936);
    DemoServerTest::TearDown();
  }

  static std::vector<std::string> ChineseTexts(TBaseTemplateFrm& window) {
    std::vector<std::string> found;
    auto check = [&](const QLString& control, const std::string& property, const QLString& text) {
      if (!Ascii(text)) found.push_back(std::string(control) + "." + property);
    };
    auto visit = [&](TQLControl& c) {
      if (c.Name().rfind("edErpCm", 0) == 0) return;  // named by the customer's table
      check(c.Name(), "Caption", c.Caption());
      check(c.Name(), "Hint", c.Hint());
      if (auto* list = dynamic_cast<TQLListView*>(&c)) {
        check(c.Name(), "Title", list->Title);
        for (size_t i = 0; i < list->Columns().size(); ++i) {
          const std::string key = std::string(list->Columns()[i].Key);
          if (key.rfind("ERPCM", 0) == 0) continue;
          check(c.Name(), "Columns[" + std::to_string(i) + "]", list->Columns()[i].Caption);
        }
      }
    };
    visit(window.Root());
    window.Root().ForEachDescendant(visit);
    return found;
  }
};

}  // namespace

TEST_F(QtPrintTextsTest, AnEnglishOperatorReadsBothPrintWindowsInEnglish) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TTemplateFrm>()> make;
  } cases[] = {
      {"voucher printing", [] { return std::make_unique<TPrintPledgeFrm>(); }},
      {"print layout settings", [] { return std::make_unique<TPrintCfgFrm>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TTemplateFrm> window = c.make();
    window->Show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Initialized(); }, 10000));
    EXPECT_EQ(ChineseTexts(*window), std::vector<std::string>());
    window->Close();
  }
}
