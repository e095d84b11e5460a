#pragma once

// An English operator's windows: the demo server's session with the
// operator's code page 437, and the check that a window declares no text
// that is still Chinese. What a customer's own tables name may stay as the
// customer wrote it: a test says which controls and list columns those are.

#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "business/TTemplateFrm.h"
#include "controls/ListView.h"
#include "core/SystemCodePage.h"
#include "tests/ui/DemoServerFixture.h"

class EnglishTextsTest : public DemoServerTest {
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

  // Controls and list columns whose text the customer's tables give.
  struct TCustomerNamed {
    std::vector<std::string> controlPrefixes;  // "edErpCm"
    std::vector<std::string> columnPrefixes;   // "ERPCM"
  };

  // Every text the window declares that is still not English, as
  // "control.property".
  static std::vector<std::string> ChineseTexts(TBaseTemplateFrm& window, const TCustomerNamed& skip = {}) {
    auto skipped = [](const std::vector<std::string>& prefixes, const std::string& name) {
      for (const std::string& prefix : prefixes)
        if (name.rfind(prefix, 0) == 0) return true;
      return false;
    };
    std::vector<std::string> found;
    auto check = [&](const QLString& control, const std::string& property, const QLString& text) {
      if (!Ascii(text)) found.push_back(std::string(control) + "." + property);
    };
    auto visit = [&](TQLControl& c) {
      if (skipped(skip.controlPrefixes, std::string(c.Name()))) return;
      check(c.Name(), "Caption", c.Caption());
      check(c.Name(), "Hint", c.Hint());
      if (auto* list = dynamic_cast<TQLListView*>(&c)) {
        check(c.Name(), "Title", list->Title);
        for (size_t i = 0; i < list->Columns().size(); ++i) {
          if (skipped(skip.columnPrefixes, std::string(list->Columns()[i].Key))) continue;
          check(c.Name(), "Columns[" + std::to_string(i) + "]", list->Columns()[i].Caption);
        }
      }
    };
    visit(window.Root());
    window.Root().ForEachDescendant(visit);
    return found;
  }

  struct TWindowCase {
    const char* name;
    std::function<std::unique_ptr<TTemplateFrm>()> make;
  };

  // Opens each window as the operator does and expects no Chinese text,
  // what its business initialisation sets included.
  static void ExpectEnglish(const std::vector<TWindowCase>& cases, const TCustomerNamed& skip = {}) {
    for (const TWindowCase& c : cases) {
      SCOPED_TRACE(c.name);
      std::unique_ptr<TTemplateFrm> window = c.make();
      window->Show();
      EXPECT_TRUE(QTest::qWaitFor([&] { return window->Initialized(); }, 10000));
      EXPECT_EQ(ChineseTexts(*window, skip), std::vector<std::string>());
      window->Close();
    }
  }

 private:
  static bool Ascii(const QLString& text) {
    for (char c : text)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
  }
};
