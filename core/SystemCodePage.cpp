/*
 * Holds the process code page in a function-local atomic, set on first use from KV_CODEPAGE, which
 * falls back to 936 unless it reads 936, 950 or 437.
 */
#include "core/SystemCodePage.h"

#include <atomic>
#include <cstdlib>

#include "core/CodePage.h"

namespace {

int InitialCodePage() {
  const char* env = std::getenv("KV_CODEPAGE");
  if (env == nullptr) return 936;
  int value = std::atoi(env);
  return (value == 936 || value == 950 || value == 437) ? value : 936;
}

std::atomic<int>& Current() {
  static std::atomic<int> codePage{InitialCodePage()};
  return codePage;
}

}  // namespace

int GetSystemCodePage() { return Current().load(); }

// No range check is made here: any value is stored, and OperatorCodePage treats every value except
// 950 as GBK.
void SetSystemCodePage(int codePage) { Current().store(codePage); }

CodePage OperatorCodePage() { return GetSystemCodePage() == 950 ? CodePage::Big5 : CodePage::Gbk; }
