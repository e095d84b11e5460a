/*
 * Wraps a communication library that the host has loaded. The constructor resolves seventeen
 * entries by ordinal, and every later call goes through those pointers. A packet exchange runs in
 * three steps. ExchangePacket stamps the system section and turns the packet into XML. Exchange
 * converts Big5 to GB when needed, calls the chosen entry, and copies the reply block.
 * ProcessResult parses and checks the reply. Replies that cannot be converted or parsed are
 * appended to a per-code log file before the exception is raised.
 */
#include "comm/TQLCom.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "comm/ResourceText.h"
#include "core/TException.h"
#include "platform/Library.h"
#include "session/Session.h"

namespace {

// ProcessReqPkg writes this section into every stamped packet, and refuses a caller's packet that
// already holds it.
constexpr std::string_view kRequestSection = "SYCOMREQX";
// The reply must hold at least one record in this section, which carries ERRCOD, ERRMSG, ERRDTL
// and ERRPAM.
constexpr std::string_view kReplySection = "SYCOMRETZ";
// ProcessResult returns a reply only when its ERRCOD equals this text exactly; any other code,
// including an empty one, is raised as a server error.
constexpr std::string_view kSuccess = "0000000";

// Stores the entry found at `ordinal`, cast to the entry's own function type. A null address
// raises BLCOM01, so a constructed object never holds a null entry.
template <typename Fn>
void Resolve(void* handle, int ordinal, Fn& entry) {
  entry = reinterpret_cast<Fn>(GetProcAddressByOrdinal(handle, ordinal));
  if (entry == nullptr) throw TException("BLCOM01");
}

// A zero-filled error text of the library; the last byte stays zero so the
// text ends inside the buffer whatever the library wrote.
struct ErrorText {
  char text[kQLComErrorTextSize] = {};
  char* get() { return text; }
  QLString str() {
    text[kQLComErrorTextSize - 1] = '\0';
    return QLString(text);
  }
};

// localtime_r fills the caller's tm instead of a shared static one, which matters because one
// object serves more than one thread.
std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Left-pads the decimal text with '0' up to `width` and never cuts it: Digits(7, 2) gives "07" and
// Digits(123, 2) gives "123".
QLString Digits(int value, int width) {
  QLString s = QLString::FromInt(value);
  while (s.Length() < width) s.insert(s.begin(), '0');
  return s;
}

// Only the ASCII letters and digits of a transaction code name a log file.
QLString SafeFilePart(const QLString& code) {
  // For example, "AB-12/../x" gives "AB12x". A code with none of these characters gives an empty
  // part, so the log name then starts with "_".
  QLString out;
  for (char c : code)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.push_back(c);
  return out;
}

}  // namespace

// The handle is checked first, and then each entry is resolved in turn. The first missing one
// throws, so no object exists with part of its entries.
TQLCom::TQLCom(void* libraryHandle, QLString applicationName, TQLComHooks hooks)
    : applicationName_(std::move(applicationName)), hooks_(std::move(hooks)) {
  if (libraryHandle == nullptr) throw TException("BLCOM01");
  Resolve(libraryHandle, kQLComInitCom, initCom_);
  Resolve(libraryHandle, kQLComRelease, release_);
  Resolve(libraryHandle, kQLComCommString, commString_);
  Resolve(libraryHandle, kQLComFreeBlock, freeBlock_);
  Resolve(libraryHandle, kQLComCommLogin, commLogin_);
  Resolve(libraryHandle, kQLComCommCertLogin, commCertLogin_);
  Resolve(libraryHandle, kQLComCommLogoff, commLogoff_);
  Resolve(libraryHandle, kQLComDownloadAttachFile, downloadAttachFile_);
  Resolve(libraryHandle, kQLComUploadAttachFile, uploadAttachFile_);
  Resolve(libraryHandle, kQLComGetFile, getFile_);
  Resolve(libraryHandle, kQLComDownloadProp, downloadProp_);
  Resolve(libraryHandle, kQLComCommCheckUser, commCheckUser_);
  Resolve(libraryHandle, kQLComInitThreadGlobalData, initThreadGlobalData_);
  Resolve(libraryHandle, kQLComRequestExt, requestExt_);
  Resolve(libraryHandle, kQLComGetComInfo, getComInfo_);
  Resolve(libraryHandle, kQLComTestCom, testCom_);
  Resolve(libraryHandle, kQLComCommCertLoginNew, commCertLoginNew_);
}

TQLCom::~TQLCom() = default;

QLString TQLCom::Property(const QLString& key) const {
  // The hook, when set, replaces the session lookup entirely; the value is fetched on every call
  // and never cached.
  return hooks_.Property ? hooks_.Property(key) : GetSysProperty(key);
}

// A Clock hook fixes the time that both the log file name and the log line stamp use.
std::time_t TQLCom::Now() const { return hooks_.Clock ? hooks_.Clock() : std::time(nullptr); }

QLString TQLCom::TakeBlock(char* block, int length) const {
  // The guard's destructor runs after the returned string has been built, so the copy is made
  // before the block is given back. Every path returns the block, including a non-null block with
  // a length of zero or less, which yields an empty text.
  struct Release {
    QLComFreeBlockFn free;
    char* block;
    ~Release() {
      if (block != nullptr) free(block);
    }
  } release{freeBlock_, block};
  if (block == nullptr || length <= 0) return QLString();
  return QLString(block, static_cast<size_t>(length));
}

void TQLCom::ProcessReqPkg(QLIniPlus& requestPacket) const {
  // The check comes before any write, so a refused packet is left exactly as the caller passed it.
  if (requestPacket.HasSection(kRequestSection))
    throw TException("SYCOMREQX是系统Section段，不允许业务程序使用。");
  const QLString groupId = Property("BaseInfo.VersionID");
  const QLString version = Property("BaseInfo.Version");
  const QLString newVersion = Property("CLINTVER.ISNEWVER");
  // Record index 0: each value goes into the first record of the request section.
  requestPacket.SetValue(kRequestSection, "APPNAM", applicationName_, 0);
  requestPacket.SetValue(kRequestSection, "GRPIDT", groupId, 0);
  requestPacket.SetValue(kRequestSection, "CLTVER", version, 0);
  requestPacket.SetValue(kRequestSection, "NCTFLG", newVersion, 0);
}

QLIniPlus TQLCom::ExchangePacket(Entry entry, const QLString& transactionCode, QLIniPlus& requestPacket, int mode,
                                 const QLString& firstText, const QLString& secondText) const {
  // The public callers pass their packet by value, so this stamping changes only the copy and not
  // the caller's packet.
  ProcessReqPkg(requestPacket);
  QLString requestText = requestPacket.ToXml();
  return Exchange(entry, transactionCode, requestText, mode, firstText, secondText);
}

QLIniPlus TQLCom::Exchange(Entry entry, const QLString& transactionCode, QLString& requestText, int mode,
                           const QLString& firstText, const QLString& secondText) const {
  // The character set is read once, so the request and the reply are converted under the same
  // setting.
  const bool big5 = GetCurrentCharset() == kCharsetBig5;
  if (big5) {
    // Conversion is judged failed only when a non-empty text comes back empty; an empty request
    // passes through unchanged.
    QLString gb = Big52GB(requestText);
    // An empty request would reach the server as garbage: stop here.
    if (gb.empty() && !requestText.empty()) throw TException("Failure to convert package[Big5->GB]!");
    requestText = std::move(gb);
  }

  ErrorText error;
  char* reply = nullptr;
  int replyLength = 0;
  const char* code = transactionCode.c_str();
  const char* request = requestText.c_str();
  bool ok = false;
  switch (entry) {
    case Entry::CommString:
      ok = commString_(code, request, mode, &reply, &replyLength, error.get());
      break;
    case Entry::CommLogin:
      ok = commLogin_(code, request, mode, &reply, &replyLength, error.get());
      break;
    case Entry::CommCertLogin:
      ok = commCertLogin_(code, request, mode, &reply, &replyLength, error.get());
      break;
    case Entry::CommLogoff:
      ok = commLogoff_(code, request, mode, &reply, &replyLength, error.get());
      break;
    case Entry::CommCheckUser:
      // The two extra texts are read only by this entry and the next; the other entries receive
      // them empty and do not use them.
      ok = commCheckUser_(firstText.c_str(), secondText.c_str(), secondText.Length(), code, request, mode, &reply,
                          &replyLength, error.get());
      break;
    case Entry::CommCertLoginNew:
      ok = commCertLoginNew_(code, request, mode, firstText.c_str(), secondText.c_str(), secondText.Length(),
                             &reply, &replyLength, error.get());
      break;
  }
  // When the entry returns false, no reply block is taken. TNoReply tells the caller that the
  // outcome of a submission is unknown.
  if (!ok) throw TNoReply(error.str());
  QLString replyText = TakeBlock(reply, replyLength);

  if (big5) {
    QLString converted = GB2Big5(replyText);
    if (converted.empty() && !replyText.empty()) {
      // Keep what the server said, as for a reply that cannot be read.
      logRequestMsg(replyText, transactionCode);
      throw TException("Failure to convert package[GB->Big5]!");
    }
    replyText = std::move(converted);
  }
  return ProcessResult(transactionCode, requestText, replyText);
}

QLIniPlus TQLCom::ProcessResult(const QLString& transactionCode, const QLString& /*requestText*/,
                                const QLString& replyText) const {
  QLIniPlus reply;
  try {
    // Only a TException from the parser is caught here; any other exception passes up unchanged.
    reply.FromXml(replyText);
  } catch (const TException&) {
    logRequestMsg(replyText, transactionCode);
    throw TException("Failure to parse package[xml]!");
  }
  // No result at all (the section absent, or without a record) is a reply
  // the operator can only be told is incomplete.
  if (reply.GetRecordCount(kReplySection) <= 0) throw TException("BLCOM02");
  // A missing ERRCOD reads as whatever GetValue returns for an absent key, which is then compared
  // with the success code.
  const QLString code = reply.GetValue(kReplySection, "ERRCOD");
  if (code == kSuccess) return reply;

  QLString message = reply.GetValue(kReplySection, "ERRMSG");
  QLString detail = reply.GetValue(kReplySection, "ERRDTL");
  // Under the English character set, the server's texts are replaced. GetMessageText receives the
  // bare code, or "<code>  ;<ERRPAM>" when parameters came back, and its result serves as both
  // message and detail.
  if (GetCurrentCharset() == kCharsetEnglish) {
    const QLString parameters = reply.GetValue(kReplySection, "ERRPAM");
    message = GetMessageText(parameters.empty() ? code : QLString(code + "  ;" + parameters));
    detail = message;
  }
  // Callers can split this text on CR LF into four parts: the "%SERVER%" marker, the code, the
  // message and the detail.
  throw TException("%SERVER%\r\n" + code + "\r\n" + message + "\r\n" + detail);
}

QLIniPlus TQLCom::CommString(const QLString& transactionCode, QLIniPlus requestPacket, int mode) const {
  return ExchangePacket(Entry::CommString, transactionCode, requestPacket, mode);
}

// An empty id is refused before the library is called, and a non-zero result from the extension
// call refuses the id as well. Either way, nothing is sent.
QLIniPlus TQLCom::CommString(const QLString& transactionCode, QLIniPlus requestPacket, int mode,
                             const QLString& requestId) const {
  // The id holds for this thread's next exchange, which follows at once.
  if (requestId.empty() ||
      requestExt_(true, kQLComExtNextRequestId, requestId.c_str(), "", "", "", "", "", 0, nullptr, nullptr) != 0)
    throw TException("the request id \"" + requestId + "\" is not one the communication library takes");
  try {
    return ExchangePacket(Entry::CommString, transactionCode, requestPacket, mode);
  } catch (...) {
    // Stopped before the library took it: the id must not ride on the
    // thread's next, unrelated exchange.
    requestExt_(true, kQLComExtNextRequestId, "", "", "", "", "", "", 0, nullptr, nullptr);
    throw;
  }
}

// The caller's text is not stamped. Under Big5 it is replaced in place by its GB form, even when
// the exchange then fails.
QLIniPlus TQLCom::CommString(const QLString& transactionCode, QLString& requestText, int mode) const {
  return Exchange(Entry::CommString, transactionCode, requestText, mode, QLString(), QLString());
}

QLIniPlus TQLCom::CommLogin(const QLString& transactionCode, QLIniPlus requestPacket, int mode) const {
  return ExchangePacket(Entry::CommLogin, transactionCode, requestPacket, mode);
}

QLIniPlus TQLCom::CommCertLogin(const QLString& transactionCode, QLIniPlus requestPacket, int mode) const {
  return ExchangePacket(Entry::CommCertLogin, transactionCode, requestPacket, mode);
}

QLIniPlus TQLCom::CommLogoff(const QLString& transactionCode, QLIniPlus requestPacket, int mode) const {
  return ExchangePacket(Entry::CommLogoff, transactionCode, requestPacket, mode);
}

QLIniPlus TQLCom::CommCheckUser(const QLString& firstText, const QLString& secondText,
                                const QLString& transactionCode, QLIniPlus requestPacket, int mode) const {
  return ExchangePacket(Entry::CommCheckUser, transactionCode, requestPacket, mode, firstText, secondText);
}

QLIniPlus TQLCom::CommCertLoginNew(const QLString& firstText, const QLString& secondText,
                                   const QLString& transactionCode, QLIniPlus requestPacket, int mode) const {
  return ExchangePacket(Entry::CommCertLoginNew, transactionCode, requestPacket, mode, firstText, secondText);
}

// Each of these four methods passes a zero-filled error buffer and raises its text, cut at the
// buffer's last byte, when the entry returns false.
void TQLCom::InitCom(void* handle, bool flag, const QLString& text) const {
  ErrorText error;
  if (!initCom_(handle, flag, text.c_str(), error.get())) throw TException(error.str());
}

void TQLCom::DownloadProp() const {
  ErrorText error;
  if (!downloadProp_(error.get())) throw TException(error.str());
}

void TQLCom::InitThreadGlobalData(uint32_t value) const {
  ErrorText error;
  if (!initThreadGlobalData_(value, error.get())) throw TException(error.str());
}

void TQLCom::TestCom(const QLString& text) const {
  ErrorText error;
  if (!testCom_(text.c_str(), text.Length(), error.get())) throw TException(error.str());
}

// The library's result is returned as is and is not checked.
int TQLCom::Release() const { return release_(); }

void TQLCom::GetComInfo(QLProperty& record) const {
  // The buffer is zero-filled and its last byte is forced to zero, so FromString always sees a
  // terminated text whatever the library wrote.
  char buffer[kQLComInfoSize] = {};
  getComInfo_(buffer);
  buffer[kQLComInfoSize - 1] = '\0';
  record.FromString(buffer);
}

int TQLCom::RequestExt(bool flag, int value, const QLString& text1, const QLString& text2, const QLString& text3,
                       const QLString& text4, const QLString& text5, const QLString& text6,
                       QLString& reply) const {
  char* block = nullptr;
  int length = 0;
  // The sixth text is the only one passed with its byte length.
  int result = requestExt_(flag, value, text1.c_str(), text2.c_str(), text3.c_str(), text4.c_str(), text5.c_str(),
                           text6.c_str(), text6.Length(), &block, &length);
  // `reply` is left untouched when no block comes back. A non-null block of length zero or less
  // sets it to empty and is still given back.
  if (block != nullptr) reply = TakeBlock(block, length);
  return result;
}

void TQLCom::GetFile(const QLString& fileName, QLString& content) const {
  ErrorText error;
  char* block = nullptr;
  int length = 0;
  bool ok = getFile_(fileName.c_str(), &block, &length, 0, error.get());
  // The block is taken before `ok` is checked, so it is given back even when the call fails.
  // `content` changes only on success.
  QLString data = TakeBlock(block, length);
  if (!ok) throw TException(error.str());
  content = std::move(data);
}

QLString TQLCom::UploadAttachFile(const QLString& fileName, const QLString& content) const {
  QLString name = fileName;
  // Only the file name is converted to GB; the content bytes are sent exactly as given.
  if (GetCurrentCharset() == kCharsetBig5) {
    QLString gb = Big52GB(fileName);
    if (gb.empty() && !fileName.empty()) throw TException("Failure to convert package[Big5->GB]!");
    name = std::move(gb);
  }
  ErrorText error;
  char number[kQLComAttachNumberSize] = {};
  if (!uploadAttachFile_(name.c_str(), content.data(), content.Length(), number, error.get()))
    throw TException(error.str());
  // The last byte is forced to zero, so the returned number ends inside its buffer.
  number[kQLComAttachNumberSize - 1] = '\0';
  return QLString(number);
}

void TQLCom::DownloadAttachFile(const QLString& attachmentNumber, QLString& content, QLString& second) const {
  ErrorText error;
  char* contentBlock = nullptr;
  char* secondBlock = nullptr;
  int contentLength = 0;
  int secondLength = 0;
  bool ok = downloadAttachFile_(attachmentNumber.c_str(), &contentBlock, &contentLength, &secondBlock,
                                &secondLength, error.get());
  // Both blocks are given back before `ok` is checked. The outputs are assigned only on success,
  // so on failure the caller keeps its old values.
  QLString first = TakeBlock(contentBlock, contentLength);
  QLString other = TakeBlock(secondBlock, secondLength);
  if (!ok) throw TException(error.str());
  content = std::move(first);
  second = std::move(other);
}

QLString TQLCom::getLogFileName(const QLString& transactionCode) const {
  // Builds the same name that logRequestMsg would use in the same second, and creates the log
  // folder as a side effect.
  return LogFileName(transactionCode, LocalTime(Now()));
}

QLString TQLCom::LogFileName(const QLString& transactionCode, const std::tm& t) const {
  // With an empty root, the folder "logs/errPgk" is relative to the working directory. Otherwise
  // one separator is added only when the root does not already end in '/' or '\'.
  QLString directory = Property("LocalFile.RootDir");
  if (!directory.empty() && directory.back() != '/' && directory.back() != '\\') directory += "/";
  directory += "logs/errPgk";
  // A failure to create the folder is ignored here; the later open then fails and nothing is
  // written.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(static_cast<const std::string&>(directory)), ignored);
  return directory + "/" + SafeFilePart(transactionCode) + "_" + Digits(t.tm_year + 1900, 4) +
         Digits(t.tm_mon + 1, 2) + Digits(t.tm_mday, 2) + Digits(t.tm_hour, 2) + Digits(t.tm_min, 2) +
         Digits(t.tm_sec, 2) + ".log";
}

void TQLCom::logRequestMsg(const QLString& replyText, const QLString& transactionCode) const {
  try {
    // The time is read once, so the file name and the line's stamp always agree. Two failures of
    // one code in the same second append to the same file.
    const std::tm t = LocalTime(Now());
    const QLString file = LogFileName(transactionCode, t);
    QLString line = "[" + Digits(t.tm_year + 1900, 4) + "-" + Digits(t.tm_mon + 1, 2) + "-" + Digits(t.tm_mday, 2) +
                    " " + Digits(t.tm_hour, 2) + ":" + Digits(t.tm_min, 2) + ":" + Digits(t.tm_sec, 2) +
                    "][INFO]" + replyText + "\r\n";
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
  } catch (...) {
    // The log must never turn one failure into another.
  }
}

void TQLCom::AddTransXmlLog(const QLString& xmlText, const QLString& name) {
  std::error_code ec;
  // Only the temporary folder is looked up. Its "log" subfolder is never created, so when it is
  // absent the stream fails to open and nothing is written.
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec) / "log";
  if (ec) return;
  // Only the name in the text changes; the bytes are written as given.
  const QLString text = xmlText.Replace("GB2312", "ISO-8859-1");
  std::ofstream out(folder / std::string(name + ".xml"), std::ios::binary | std::ios::trunc);
  if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
}
