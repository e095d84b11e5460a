/*
 * Bank-parameter, client and attachment helpers that stand between windows and the communication
 * layer. Each one builds a request record or packet, runs one exchange or the common client
 * dialog, and hands the result to a control or to the caller. The province and city suffix words
 * come from WordsOrNothing, and WithoutSuffix leaves a name unchanged when those words are empty.
 * SaveAttachment opens the target file only after the download call has returned.
 */
#include "business/AccountServices.h"

#include <cstdio>

#include "business/CommonDialogs.h"
#include "comm/PagedQuery.h"
#include "comm/ResourceText.h"
#include "comm/TQLCom.h"
#include "controls/ComboBox.h"
#include "controls/Label.h"
#include "controls/QLEdit.h"
#include "core/TException.h"

namespace {

// The words of a message code, or the empty text when there are none (no
// resource library, or a code it does not know).
QLString WordsOrNothing(const char* code) {
  try {
    QLString words = GetMessageText(code);
    // GetMessageText answering with the code itself means the code is unknown, so it counts as no
    // words. WithoutSuffix then returns the name untouched.
    return words == code ? QLString() : words;
  } catch (const TException&) {
    return QLString();
  }
}

}  // namespace

QLString WithoutSuffix(const QLString& name, const QLString& word) {
  // A name equal to the word, such as "省" with "省", comes back whole, so the result is never empty
  // text.
  if (word.empty() || name.size() <= word.size()) return name;
  if (name.compare(name.size() - word.size(), word.size(), word) != 0) return name;
  return name.substr(0, name.size() - word.size());
}

bool QueryBankParams(const QLString& bankType, const QLString& province, const QLString& city, TQLComboBox& box) {
  // The check uses trimmed values, so an input of spaces alone counts as empty.
  if (bankType.Trim().empty() || province.Trim().empty() || city.Trim().empty()) return false;
  QLProperty request;
  request["BNKTYP"] = bankType.Trim();
  request["REVPRV"] = WithoutSuffix(province.Trim(), WordsOrNothing("APSTM90"));
  request["REVCIT"] = WithoutSuffix(city.Trim(), WordsOrNothing("APSTM89"));
  QLPropertyVector params;
  CommQuerySection("APBNKPRM", "APBNKPRMI", "APBNKPRMO", request, params);
  box.SetItemsFromRecords(params, "BNKPRM", "PRMNAM");
  return true;
}

QLPropertyVector QueryClientList(const QLString& clientNumber, const QLString& clientType, const QLString& useCode) {
  QLIniPlus request;
  request.SetValue("CICLTLSTX", "CLTNBR", clientNumber, 0);
  request.SetValue("CICLTLSTX", "CLTTYP", clientType, 0);
  request.SetValue("SYCOMSRCX", "USECOD", useCode, 0);
  QLIniPlus reply;
  try {
    CommQueryAll("CICLTLST", request, reply, kContinuationSection);
  } catch (const TException&) {
    // Only TException is turned into "ACCOM00"; any other exception passes through unchanged.
    throw TException("ACCOM00");
  }
  return reply.GetSection("CICLTLSTZ");
}

bool ClientHelp(const QLString& useCode, TQLEdit& clientNumber, TQLLabel& clientName) {
  QLProperty filter;
  filter["USECOD"] = useCode;
  QLPropertyVector clients;
  // SelectClient returns true only with a non-empty list, so clients[0] exists here.
  if (!SelectClient(QLString(), filter, clients)) return false;
  clientNumber.SetText(clients[0].GetValue("CLTNBR"));
  clientName.SetCaption(clients[0].GetValue("CLTNAM"));
  return true;
}

void SaveAttachment(const QLString& attachmentNumber, const QLString& path) {
  QLString content, second;
  ModuleQLCom().DownloadAttachFile(attachmentNumber, content, second);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw TException("BLFMU01");
  // Empty content skips fwrite and leaves written at 0, which equals the size, so an empty
  // attachment yields an empty file without error.
  size_t written = content.empty() ? 0 : std::fwrite(content.data(), 1, content.size(), file);
  // The file is closed before the check, so the handle is released even when the write fell short.
  // A failing fclose also raises "BLFMU02".
  bool closed = std::fclose(file) == 0;
  if (written < content.size() || !closed) throw TException("BLFMU02");
}
