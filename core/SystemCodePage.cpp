#include "core/SystemCodePage.h"

#include <atomic>
#include <cstdlib>

namespace {

int InitialCodePage() {
  const char* env = std::getenv("KV_CODEPAGE");
  if (env == nullptr) return 936;
  int value = std::atoi(env);
  return (value == 936 || value == 950 || value == 437) ? value : 936;
}

std::atomic<int>& CodePage() {
  static std::atomic<int> codePage{InitialCodePage()};
  return codePage;
}

}  // namespace

int GetSystemCodePage() { return CodePage().load(); }
void SetSystemCodePage(int codePage) { CodePage().store(codePage); }
