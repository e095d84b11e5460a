/*
 * Wraps the print library. The constructor resolves every entry by name, each call converts texts
 * between the operator's code page and GBK, and failures become TException. Blocks the library
 * allocates are copied and then handed back to its free entry. ModulePrint builds one wrapper
 * lazily, readies it with folders taken from session values, and keeps it until
 * ReleaseModulePrint.
 */
#include "session/PrintWrapper.h"

#include <array>
#include <memory>

#include "core/CodePage.h"
#include "core/NeverDestroyed.h"
#include "core/QLIniPlus.h"
#include "core/SystemCodePage.h"
#include "core/TException.h"
#include "platform/Library.h"
#include "session/LibraryHandles.h"
#include "session/Session.h"

namespace {

constexpr const char* kMissing = "BLPRT01";

// A null handle counts as a missing entry, so an unloaded library also raises BLPRT01. In the
// constructor's initializer list the first missing entry stops construction.
template <typename Fn>
Fn Entry(void* handle, const char* name) {
  auto entry = handle == nullptr ? nullptr : reinterpret_cast<Fn>(GetProcAddressByName(handle, name));
  if (entry == nullptr) throw TException(kMissing);
  return entry;
}

using TErrorText = std::array<char, 256>;

QLString ToLibrary(const QLString& text) { return GbkFromOperator(text); }
QLString FromLibrary(const QLString& text) { return GbkForOperator(text); }

// err is zeroed before each call, so an empty first byte means the library wrote no text. In that
// case the message is the entry name, e.g. "Setup failed".
void Check(bool ok, const TErrorText& err, const char* entry) {
  if (ok) return;
  throw TException(err[0] != '\0' ? FromLibrary(QLString(err.data())) : QLString(entry) + " failed");
}

// Example: "root" and "Print" give "root/Print", and "root\" gives "root\Print". An empty folder
// gives empty, so ADJUSTFILE is also empty when LAYOUTDIR is.
QLString Joined(const QLString& folder, const char* name) {
  if (folder.empty()) return QLString();
  const char last = folder.back();
  return folder + (last == '/' || last == '\\' ? "" : "/") + name;
}

// Kept out of static destruction; ReleaseModulePrint frees the wrapper at unload instead.
std::unique_ptr<TQLPrint>& Owner() {
  static TNeverDestroyed<std::unique_ptr<TQLPrint>> owner;
  return *owner;
}

}  // namespace

// Only code page 950 converts, and a text the Big5 conversion rejects is returned unchanged.
QLString GbkForOperator(const QLString& gbk) {
  if (GetSystemCodePage() != 950) return gbk;
  std::string big5, error;
  return GbkToTraditionalBig5(gbk, big5, error) ? QLString(big5) : gbk;
}

QLString GbkFromOperator(const QLString& text) { return GetSystemCodePage() == 950 ? Big5ToGbk(text) : text; }

TQLPrint::TQLPrint(void* handle)
    : initPrint_(Entry<QLPrtInitPrint>(handle, "InitPrint")),
      print_(Entry<QLPrtPrint>(handle, "Print")),
      preview_(Entry<QLPrtPreview>(handle, "Preview")),
      setup_(Entry<QLPrtSetup>(handle, "Setup")),
      nestingPrint_(Entry<QLPrtNestingPrint>(handle, "NestingPrint")),
      adjustNestingPos_(Entry<QLPrtAdjustNestingPos>(handle, "AdjustNestingPos")),
      getAllSubReps_(Entry<QLPrtGetAllSubReps>(handle, "GetAllSubReps")),
      getCustomFields_(Entry<QLPrtGetCustomFields>(handle, "GetCustomFields")),
      setCustomFields_(Entry<QLPrtSetCustomFields>(handle, "SetCustomFields")),
      getPrinterStatus_(Entry<QLPrtGetPrinterStatus>(handle, "GetPrinterStatus")),
      freePrtBuffer_(Entry<QLPrtFreePrtBuffer>(handle, "FreePrtBuffer")) {}

// The block is decoded before it is freed, and it is freed even when length is zero or negative.
QLString TQLPrint::TakeBlock(char* block, int length) const {
  QLString text = block == nullptr || length <= 0 ? QLString() : FromLibrary(QLString(std::string_view(block, length)));
  if (block != nullptr) freePrtBuffer_(block);
  return text;
}

// Every call has the same shape: a zeroed error buffer, the GBK-converted text, then Check on the
// library's answer.
void TQLPrint::InitPrint(const QLProperty& settings) const {
  TErrorText err{};
  Check(initPrint_(ToLibrary(settings.ToString()).c_str(), err.data()), err, "InitPrint");
}

void TQLPrint::NestingPrint(const QLProperty& data, const QLString& section) const {
  TErrorText err{};
  Check(nestingPrint_(ToLibrary(data.ToString()).c_str(), section.c_str(), err.data()), err, "NestingPrint");
}

void TQLPrint::Print(const QLProperty& data, const QLString& section) const {
  TErrorText err{};
  Check(print_(ToLibrary(data.ToString()).c_str(), section.c_str(), err.data()), err, "Print");
}

void TQLPrint::Preview(const QLProperty& data, const QLString& section) const {
  TErrorText err{};
  Check(preview_(ToLibrary(data.ToString()).c_str(), section.c_str(), err.data()), err, "Preview");
}

void TQLPrint::Setup() const {
  TErrorText err{};
  Check(setup_(err.data()), err, "Setup");
}

void TQLPrint::AdjustNestingPos(const QLString& section) const {
  TErrorText err{};
  Check(adjustNestingPos_(section.c_str(), err.data()), err, "AdjustNestingPos");
}

QLPropertyVector TQLPrint::GetAllSubReps(const QLString& section) const {
  TErrorText err{};
  char* block = nullptr;
  int length = 0;
  const bool ok = getAllSubReps_(section.c_str(), &block, &length, err.data());
  // Taken before Check so that the library's buffer is freed even when the call failed and Check
  // throws.
  const QLString text = TakeBlock(block, length);
  Check(ok, err, "GetAllSubReps");
  QLIniPlus packet;
  packet.FromString(text);
  return packet.GetSection(section);
}

QLPropertyVector TQLPrint::GetCustomFields(const QLString& section, const QLString& layout) const {
  TErrorText err{};
  char* block = nullptr;
  int length = 0;
  const bool ok = getCustomFields_(section.c_str(), layout.c_str(), &block, &length, err.data());
  const QLString text = TakeBlock(block, length);
  Check(ok, err, "GetCustomFields");
  QLIniPlus packet;
  packet.FromString(text);
  return packet.GetSection(section);
}

// Only the packet text is converted to GBK; section and layout go to the library as given.
void TQLPrint::SetCustomFields(const QLString& section, const QLString& layout, const QLPropertyVector& fields) const {
  QLIniPlus packet;
  packet.SetSection(section, fields);
  TErrorText err{};
  Check(setCustomFields_(section.c_str(), layout.c_str(), ToLibrary(packet.ToString()).c_str(), err.data()), err,
        "SetCustomFields");
}

QLProperty TQLPrint::GetPrinterStatus() const {
  TErrorText err{};
  char* block = nullptr;
  int length = 0;
  const bool ok = getPrinterStatus_(&block, &length, err.data());
  const QLString text = TakeBlock(block, length);
  Check(ok, err, "GetPrinterStatus");
  QLProperty status;
  status.FromString(text);
  return status;
}

// The wrapper is stored only after InitPrint succeeds. If the library is missing or InitPrint
// throws, owner stays empty and the next call starts over.
const TQLPrint& ModulePrint() {
  std::unique_ptr<TQLPrint>& owner = Owner();
  if (owner) return *owner;
  auto wrapper = std::make_unique<TQLPrint>(GetLibraryHandle("Application.QLPrint"));
  QLProperty settings;
  settings["LAYOUTDIR"] = Joined(GetSessionValue("LocalFile.RootDir"), "Print");
  settings["OUTDIR"] = GetSessionValue("LocalFile.TempDir");
  // Where the positions of an adjustment come from when there is no screen.
  settings["ADJUSTFILE"] = Joined(settings.GetValue("LAYOUTDIR"), "ADJUST.TXT");
  wrapper->InitPrint(settings);
  owner = std::move(wrapper);
  return *owner;
}

void ReleaseModulePrint() { Owner().reset(); }
