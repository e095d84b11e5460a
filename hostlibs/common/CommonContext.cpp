/*
 * Reaches the host only through the system command library handle. Session values and shared-table
 * lookups call its entries by ordinal. Server exchanges fetch the communication library from it on
 * every call. Message words load the installation's resource library by path. Every block a
 * library hands back is copied into a QLString and then freed by that same library. Exchange sends
 * a packet as XML and raises on a transport failure, an unparsable reply or a non-zero error code;
 * QueryAll repeats Exchange while the server returns a continuation record.
 */
#include "hostlibs/common/CommonContext.h"

#include "contracts/LdbContract.h"
#include "contracts/QLComContract.h"
#include "contracts/SysCmdContract.h"
#include "core/TException.h"
#include "platform/Library.h"
#include "platform/Registry.h"

namespace {

// Pages of one query at most: a server that keeps handing out a
// continuation would otherwise keep a dialog waiting for ever.
constexpr int kMaxPages = 1000;

// Resolves an entry by ordinal and casts it to the caller's function type; every caller checks the
// result for null before calling it.
template <typename Fn>
Fn Ordinal(void* library, int ordinal) {
  return reinterpret_cast<Fn>(GetProcAddressByOrdinal(library, ordinal));
}

// Copies exactly `length` bytes, and only when the call succeeded. Any returned block is freed
// through the library's own free entry whatever the outcome, so a failed call leaves no block
// behind.
QLString TakeSysCmdBlock(void* sysCmd, bool ok, char* block, int length) {
  QLString text = (ok && block != nullptr && length > 0) ? QLString(block, static_cast<size_t>(length)) : QLString();
  if (block != nullptr)
    if (auto freeBlock = Ordinal<QLSysCmdFreeBlock>(sysCmd, kSysCmdFreeBlock)) freeBlock(block);
  return text;
}

}  // namespace

// Empty when the library lacks the entry or the lookup fails; the error text is not passed on.
QLString TCommonContext::SessionValue(const QLString& key) const {
  auto getValue = Ordinal<QLSysCmdGetValue>(sysCmd_, kSysCmdGetValue);
  if (getValue == nullptr) return QLString();
  char* block = nullptr;
  int length = 0;
  char err[QL_ERROR_TEXT_SIZE] = {};
  bool ok = getValue(key.c_str(), &block, &length, err);
  return TakeSysCmdBlock(sysCmd_, ok, block, length);
}

// Same path as SessionValue: empty on a missing entry or a failed lookup.
QLString TCommonContext::LookupShared(const QLString& table, const QLString& section, const QLString& keyField,
                                      const QLString& keyValue, const QLString& resultField) const {
  auto lookup = Ordinal<QLSysCmdLookupShared>(sysCmd_, kSysCmdLookupShared);
  if (lookup == nullptr) return QLString();
  char* block = nullptr;
  int length = 0;
  char err[QL_ERROR_TEXT_SIZE] = {};
  bool ok = lookup(table.c_str(), section.c_str(), keyField.c_str(), keyValue.c_str(), resultField.c_str(), &block,
                   &length, err);
  return TakeSysCmdBlock(sysCmd_, ok, block, length);
}

QLIniPlus TCommonContext::Exchange(const QLString& transaction, const QLIniPlus& request) const {
  auto command = Ordinal<QLSysCmdCommand>(sysCmd_, kSysCmdCommand);
  // The communication library is looked up afresh on every exchange; without it, or without either
  // of its two entries, the exchange raises BLCOM01.
  void* com = command != nullptr ? command(QL_SYSCMD_OP_GET_HANDLE, "Application.QLCom") : nullptr;
  auto exchange = Ordinal<QLComExchangeFn>(com, kQLComCommString);
  auto freeBlock = Ordinal<QLComFreeBlockFn>(com, kQLComFreeBlock);
  if (exchange == nullptr || freeBlock == nullptr) throw TException("BLCOM01");

  char* block = nullptr;
  int length = 0;
  char err[kQLComErrorTextSize] = {};
  const QLString text = request.ToXml();
  const bool ok = exchange(transaction.c_str(), text.c_str(), kQLComExchangeMode, &block, &length, err);
  // The answer is copied before the block is freed, and the block is freed before `ok` is checked,
  // so it is released on both paths.
  QLString answer = block != nullptr ? QLString(block, static_cast<size_t>(length)) : QLString();
  freeBlock(block);
  if (!ok) throw TException(err);

  QLIniPlus reply;
  try {
    reply.FromXml(answer);
  } catch (const TException&) {
    throw TException("Failure to parse package[xml]!");
  }
  // Only "0000000" counts as success. For code "BLAPI06" the raised text is "%SERVER%", CR LF,
  // "BLAPI06", CR LF, the message, CR LF, the detail.
  const QLString code = reply.GetValue("SYCOMRETZ", "ERRCOD");
  if (code != "0000000")
    throw TException("%SERVER%\r\n" + code + "\r\n" + reply.GetValue("SYCOMRETZ", "ERRMSG") + "\r\n" +
                     reply.GetValue("SYCOMRETZ", "ERRDTL"));
  return reply;
}

// `request` is taken by value because each reply's SYCONTRSY record is written back into it as
// record 0 for the next page. The loop stops at the first reply without that record, or after
// kMaxPages exchanges, and keeps the records already gathered.
QLPropertyVector TCommonContext::QueryAll(const QLString& transaction, QLIniPlus request,
                                          const QLString& section) const {
  QLPropertyVector records;
  for (int page = 0; page < kMaxPages; ++page) {
    QLIniPlus reply = Exchange(transaction, request);
    for (const QLProperty& record : reply.GetSection(section)) records.push_back(record);
    QLProperty next;
    if (!reply.GetRecord("SYCONTRSY", 0, next)) break;
    request.SetRecord("SYCONTRSY", next, 0);
  }
  return records;
}

QLString TCommonContext::MessageWords(const QLString& text) const {
  // Treats the text as a code only when it is exactly 7 characters, or longer with a space at
  // index 7. "BLAPI06" and "APCHK01  ;p1" pass; "Hello world" (index 7 is 'o') comes back
  // unchanged.
  if (text.Length() < 7 || (text.Length() > 7 && text[7] != ' ')) return text;
  // The installation's resource library, as the module finds it: the
  // same file, so the same loaded library and its texts.
  QLString installPath;
  if (!ReadReg("HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\" + SessionValue("BaseInfo.AppName") + "\\Application",
               "InstallPath", installPath) ||
      installPath.empty())
    return text;
  std::string error;
  QLLibrary ldb(LoadLibraryFile(installPath + "/Bin/libldb.so", error));
  // Entries here are looked up by name, not ordinal; a missing entry or a failing charset query
  // leaves the text as it is.
  auto charsetOf = reinterpret_cast<QLLdbGetCurrentCharset>(ldb.ProcByName("GetCurrentCharset"));
  auto getString = reinterpret_cast<QLLdbGetString>(ldb.ProcByName("GetString"));
  auto freeBuffer = reinterpret_cast<QLLdbFreeBuffer>(ldb.ProcByName("FreeBuffer"));
  int charset = 0;
  if (charsetOf == nullptr || getString == nullptr || freeBuffer == nullptr || charsetOf(&charset) != 0) return text;
  char* block = nullptr;
  int length = 0;
  int result = getString(text.c_str(), text.Length(), charset, QL_LDB_KIND_MESSAGE, 0, &block, &length);
  QLString words = (result == 0 && block != nullptr && length > 0) ? QLString(block, static_cast<size_t>(length))
                                                                    : QLString();
  if (block != nullptr) freeBuffer(block);
  // A failed lookup or an empty result falls back to the original text, so the caller always has
  // something to show.
  return words.empty() ? text : words;
}
