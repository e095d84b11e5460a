#pragma once

// What the end-to-end tests of the business windows share: a demo
// treasury server of their own (demo seed, the bank settling at once),
// scripted-driver runs against it, and scripts that name the businesses
// an earlier run entered.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/DemoServer.h"
#include "host/TempFolder.h"
#include "tests/support/ScriptedCounterRun.h"

namespace kvtest {

class DemoServerE2E : public ::testing::Test {
 protected:
  explicit DemoServerE2E(const char* folder) : folder_(folder) {}

  void SetUp() override {
    work_ = std::make_unique<TTempFolder>(folder_);
    TDemoServer::TOptions options;
    options.Program = BuildPath("bin/kvtreasury");
    options.DataDir = SourcePath("data");
    options.WorkDir = work_->Path();
    options.BankDelay = 0;
    server_ = std::make_unique<TDemoServer>(options);
  }

  TScriptRun Run(const std::string& script) {
    return RunScriptedCounter(work_->Path(), script, (work_->Path() / "install").string(),
                              "--server '" + server_->Url() + "'");
  }

  // Runs the script of the source tree `relative` with $B1, $B2 ... put
  // in for `numbers`.
  TScriptRun RunWithNumbers(const std::string& relative, const std::vector<std::string>& numbers) {
    std::ifstream in(SourcePath(relative));
    std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t i = 0; i < numbers.size(); ++i) {
      const std::string from = "$B" + std::to_string(i + 1);
      for (size_t at = script.find(from); at != std::string::npos; at = script.find(from, at + numbers[i].size()))
        script.replace(at, from.size(), numbers[i]);
    }
    const std::string path = (work_->Path() / std::filesystem::path(relative).filename()).string();
    std::ofstream(path) << script;
    return Run(path);
  }

  // The numbers of the businesses a run saved, in order ("经办成功，业务流水号：").
  static std::vector<std::string> SavedNumbers(const TScriptRun& run) {
    std::vector<std::string> numbers;
    const std::string saved = Utf8(u8"MESSAGE [经办成功，业务流水号：");
    for (int at = run.FindPrefix(saved); at >= 0; at = run.FindPrefix(saved, at + 1)) {
      const std::string& line = run.Lines[static_cast<size_t>(at)];
      numbers.push_back(line.substr(saved.size(), line.find(']') - saved.size()));
    }
    return numbers;
  }

  std::unique_ptr<TTempFolder> work_;
  std::unique_ptr<TDemoServer> server_;

 private:
  const char* folder_;
};

}  // namespace kvtest
