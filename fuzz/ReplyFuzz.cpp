// The client's reading of a server reply: the library's conversion of the
// GBK reply to traditional Chinese for a Big5 operator and back, then the
// communication object's parse and result check of the reply text.
#include <string>

#include "comm/TQLCom.h"
#include "core/CodePage.h"
#include "fuzz/FuzzInput.h"
#include "platform/Library.h"

namespace {

// The test service library stands in for the communication library: the
// object needs its entries, the reply check never calls them.
TQLCom& Com() {
  static TQLCom* com = [] {
    std::string error;
    void* handle = LoadLibraryFile(KV_FAKE_SERVICES, error);
    if (handle == nullptr) PropertyBroken("the test service library does not load");
    TQLComHooks hooks;
    // The error-packet log goes nowhere: a folder that cannot be made.
    hooks.Property = [](const QLString& key) { return key == "LocalFile.RootDir" ? QLString("/proc/kvfuzz") : QLString(); };
    return new TQLCom(handle, "KVPayment", hooks);
  }();
  return *com;
}

void CheckReply(const std::string& text) {
  try {
    Com().ProcessResult("APPAYSAV", "", text);
  } catch (const TException&) {
    // A failure the operator is shown; only crashes count.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = AsText(data, size);
  CheckReply(std::string(text));

  std::string big5, error;
  if (GbkToTraditionalBig5(text, big5, error)) {
    CheckReply(big5);
    std::string back;
    ConvertCodePage(big5, CodePage::Big5, CodePage::Gbk, back);
  }
  return 0;
}
