/*
 * Carries out the host's common commands. RunCommonCommand reads COMMAND from the request packet
 * and dispatches to a handler, which reads INITPARA and other sections, usually runs a selection
 * dialog whose queries go through the TCommonContext, and answers with a packet whose RETURN
 * RESULT is TRUE, FALSE or SYSERR. A chosen record comes back in a section named per command. A
 * TException left uncaught by a handler becomes SYSERR with its message; some handlers catch it
 * first to show it.
 */
#include "hostlibs/common/CommonCommands.h"

#include <ctime>
#include <fstream>
#include <set>

#include "core/HtmlText.h"
#include "core/TException.h"
#include "hostlibs/common/ColumnsDialog.h"
#include "hostlibs/common/CommonContext.h"
#include "hostlibs/common/SelectDialog.h"
#include "platform/WindowSystem.h"

namespace {

// Every reply starts here, so RETURN RESULT is always set; callers add ERRMSG or a record section.
QLIniPlus Answer(const char* result) {
  QLIniPlus reply;
  reply.SetValue("RETURN", "RESULT", result, 0);
  return reply;
}

QLIniPlus SystemError(const QLString& text) {
  QLIniPlus reply = Answer("SYSERR");
  reply.SetValue("RETURN", "ERRMSG", text, 0);
  return reply;
}

// Only "Y" after trimming and upper-casing counts, so "y " is true and empty, "N" or "1" are
// false.
bool IsFlag(const QLString& value) { return value.Trim().UpperCase() == "Y"; }

QLProperty InitPara(const QLIniPlus& request) {
  QLProperty record;
  request.GetRecord("INITPARA", 0, record);
  return record;
}

// What the operator reads of an error: a server refusal as "[code]
// message" and its detail, a message code in words.
QLString ErrorWords(const TCommonContext& context, const QLString& text) {
  // Texts not starting with "%SERVER%" are taken as message codes and turned into words by the
  // context.
  if (text.compare(0, 8, "%SERVER%") != 0) return context.MessageWords(text);
  QLStringVector parts;
  // The lines after the marker split on CRLF into code, message and detail; e.g.
  // "%SERVER%\r\nE1\r\nNo account\r\nmore" gives "[E1] No account" plus "more" on its own line.
  // resize(3) pads missing parts with empty strings and drops any fourth.
  size_t start = 10;  // after "%SERVER%" CR LF
  // "<=" lets a text ending in CRLF yield a final empty part; a text of only "%SERVER%" yields
  // none, leaving all three parts empty.
  while (start <= text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    parts.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  parts.resize(3);
  QLString words = "[" + parts[0] + "] " + parts[1];
  if (!parts[2].Trim().empty()) words += "\r\n" + parts[2];
  return words;
}

QLString ErrorCaption(const TCommonContext& context) {
  // Falls back to a fixed caption when the lookup gives back the code unchanged.
  QLString caption = context.MessageWords("BLCMN01");
  return caption == "BLCMN01" ? QLString("错误") : caption;
}

void ShowError(const TCommonContext& context, const QLString& text) {
  WindowSystem().MessageBox(ErrorWords(context, text), ErrorCaption(context), MB_OK | MB_ICONERROR);
}

// Server errors and multi-line texts go to the error box; anything else is a message code shown as
// information. The lambda holds context by reference, so the dialog must not outlive it.
TSelectDialog::TNotice Notice(const TCommonContext& context) {
  return [&context](const QLString& text) {
    if (text.compare(0, 8, "%SERVER%") == 0 || text.find("\r\n") != std::string::npos)
      ShowError(context, text);
    else
      WindowSystem().MessageBox(context.MessageWords(text), QLString(), MB_OK | MB_ICONINFORMATION);
  };
}

// Runs the dialog after its first query; the chosen record, or none.
bool RunSelection(TSelectDialog& dialog, bool queryFirst, QLProperty& chosen) {
  // queryFirst fills the list before the window opens; otherwise it is preset by the caller or
  // empty until the operator queries. OK with no chosen record counts as a cancel.
  if (queryFirst) dialog.Query();
  if (dialog.ShowModal() != IDOK || dialog.Chosen().empty()) return false;
  chosen = dialog.Chosen();
  return true;
}

// TRUE plus the chosen record as record 0 of the given section.
QLIniPlus Selected(const char* section, const QLProperty& chosen) {
  QLIniPlus reply = Answer("TRUE");
  reply.SetRecord(section, chosen, 0);
  return reply;
}

// ---- accounts of the company (1, 16, 17)

const char* const kAccountColumns = "BACNBR; ACTNAM; CLTNBR; CCYNBR; BLGBNK; STSCOD";
// One caption per column of kAccountColumns, in the same order.
const QLStringVector kAccountCaptions = {"账号", "账户名称", "客户号", "币种", "银行类型", "状态"};

// Overlays the fixed fields with the operator's criteria (criteria win on a shared key) and
// returns every ACACTINFY record of the ACQRYACT reply. A TException from QueryAll reaches the
// caller.
QLPropertyVector QueryAccounts(const TCommonContext& context, const QLProperty& fixed, const QLProperty& criteria,
                               const QLString& useCode, bool anywhere) {
  QLIniPlus request;
  QLProperty query = fixed;
  for (const auto& [key, value] : criteria) query[key] = value;
  // Dropped even when it came in through fixed or criteria; only the useCode argument is sent, and
  // only in SYCOMSRCX.
  query.erase("USECOD");
  // The operator's part of a number or name matches anywhere in it.
  if (anywhere) query["QRYFLG"] = "Y";
  request.SetRecord("ACQRYACTX", query, 0);
  if (!useCode.empty()) request.SetValue("SYCOMSRCX", "USECOD", useCode, 0);
  return context.QueryAll("ACQRYACT", request, "ACACTINFY");
}

// The query lambda copies fixed, useCode and anywhere but keeps context by reference; every query
// of the window uses the same fixed fields.
std::unique_ptr<TSelectDialog> AccountDialog(const TCommonContext& context, const QLProperty& fixed,
                                             const QLString& useCode, bool anywhere) {
  return std::make_unique<TSelectDialog>(
      "TSelectAccountDlg", "选择账户",
      std::vector<TSelectDialog::TCriterion>{{"edCLTNBR", "客户号", "CLTNBR", 10},
                                             {"edACTNAM", "账户名称", "ACTNAM", 200},
                                             {"edBACNBR", "账号", "BACNBR", 35}},
      kAccountColumns, kAccountCaptions,
      [&context, fixed, useCode, anywhere](const QLProperty& criteria) {
        return QueryAccounts(context, fixed, criteria, useCode, anywhere);
      },
      Notice(context));
}

QLIniPlus SelectAccount(const TCommonContext& context, const QLIniPlus& request) {
  const QLProperty filter = InitPara(request);
  const bool readOnly = IsFlag(request.GetValue("READONLY", "READONLY"));
  // Read-only: the caller's filter is the whole query. Otherwise the
  // criteria fields start from it and the operator may change them.
  QLProperty fixed;
  if (readOnly) fixed = filter;
  // useCode comes from the filter in both modes, and substring matching is on.
  auto dialog = AccountDialog(context, fixed, filter.GetValue("USECOD"), true);
  QLProperty shown = filter;
  shown.erase("USECOD");
  dialog->SetCriteria(shown, readOnly);
  QLProperty chosen;
  return RunSelection(*dialog, true, chosen) ? Selected("ACCINF", chosen) : Answer("FALSE");
}

// Exact lookup of the trimmed ACTNBR as BACNBR, with substring matching off. No account answers
// FALSE without a window, one answers it directly, several open the account window listing them. A
// query error is shown here and also returned as SYSERR.
QLIniPlus AccountByNumber(const TCommonContext& context, const QLIniPlus& request) {
  const QLProperty para = InitPara(request);
  QLProperty exact;
  exact["BACNBR"] = para.GetValue("ACTNBR").Trim();
  QLPropertyVector accounts;
  try {
    accounts = QueryAccounts(context, exact, QLProperty(), para.GetValue("USECOD"), false);
  } catch (const TException& e) {
    ShowError(context, e.Message);
    return SystemError(e.Message);
  }
  if (accounts.empty()) return Answer("FALSE");
  if (accounts.size() == 1) return Selected("ACCINF", accounts.front());
  // One number, several accounts (sequences of a multi-currency account):
  // the operator picks one.
  auto dialog = AccountDialog(context, exact, para.GetValue("USECOD"), false);
  // The list is filled from the rows already fetched, so RunSelection is told not to query again.
  dialog->SetCriteria(exact, true);
  dialog->lvList.SetRows(accounts);
  QLProperty chosen;
  return RunSelection(*dialog, false, chosen) ? Selected("ACCINF", chosen) : Answer("FALSE");
}

// Same lookup driven by the caller's ACQRYACTX record, answered under ACACTINFY. Without SHOWMUTIL
// "Y" the first of several accounts is taken silently; a query error is returned but not shown.
QLIniPlus AccountInfo(const TCommonContext& context, const QLIniPlus& request) {
  QLProperty query;
  request.GetRecord("ACQRYACTX", 0, query);
  const QLString useCode = request.GetValue("SYCOMSRCX", "USECOD");
  QLPropertyVector accounts;
  try {
    accounts = QueryAccounts(context, query, QLProperty(), useCode, false);
  } catch (const TException& e) {
    return SystemError(e.Message);
  }
  if (accounts.empty()) return Answer("FALSE");
  QLProperty account = accounts.front();
  if (accounts.size() > 1 && IsFlag(request.GetValue("ACINFO", "SHOWMUTIL"))) {
    auto dialog = AccountDialog(context, query, useCode, false);
    dialog->SetCriteria(query, true);
    dialog->lvList.SetRows(accounts);
    // A cancel here answers FALSE even though an account was found.
    if (!RunSelection(*dialog, false, account)) return Answer("FALSE");
  }
  QLIniPlus reply = Answer("TRUE");
  reply.SetRecord("ACACTINFY", account, 0);
  return reply;
}

// ---- clients, inner accounts, bank parameters, branches (2, 15, 12, 14)

QLIniPlus SelectClient(const TCommonContext& context, const QLIniPlus& request) {
  // Client type and USECOD come from INITPARA and go into every query; the window's only criterion
  // is the client number.
  const QLProperty para = InitPara(request);
  const QLString clientType = para.GetValue("CLTTYP");
  const QLString useCode = para.GetValue("USECOD");
  TSelectDialog dialog(
      "TSelectClientDlg", "选择客户", {{"edCLTNBR", "客户号", "CLTNBR", 10}}, "CLTNBR; CLTNAM; CLTBNM; CLTTYP; GRPNBR",
      {"客户号", "客户名称", "客户简称", "客户类型", "集团号"},
      [&context, clientType, useCode](const QLProperty& criteria) {
        QLIniPlus query;
        query.SetValue("CICLTLSTX", "CLTNBR", criteria.GetValue("CLTNBR"), 0);
        query.SetValue("CICLTLSTX", "CLTTYP", clientType, 0);
        if (!useCode.empty()) query.SetValue("SYCOMSRCX", "USECOD", useCode, 0);
        return context.QueryAll("CICLTLST", query, "CICLTLSTZ");
      },
      Notice(context));
  dialog.SetCriteria(para, false);
  QLProperty chosen;
  return RunSelection(dialog, true, chosen) ? Selected("CLTINF", chosen) : Answer("FALSE");
}

// Read-only makes INITPARA the fixed base of every query; otherwise fixed is empty and the
// criteria alone decide. QRYFLG "Y" is always sent, and the choice returns under INNERACC.
QLIniPlus SelectInnerAccount(const TCommonContext& context, const QLIniPlus& request) {
  const QLProperty para = InitPara(request);
  const bool readOnly = IsFlag(request.GetValue("READONLY", "READONLY"));
  const QLString useCode = para.GetValue("USECOD");
  QLProperty fixed;
  if (readOnly) fixed = para;
  // Erased in both modes, so USECOD is only ever sent in SYCOMSRCX.
  fixed.erase("USECOD");
  TSelectDialog dialog(
      "TSelectInnerAccDlg", "选择内部账户",
      {{"edACTNBR", "内部账号", "ACTNBR", 35}, {"edACTNAM", "账户名称", "ACTNAM", 200}, {"edCLTNBR", "客户号", "CLTNBR", 10}},
      "ACTNBR; ACTNAM; CLTNBR; CCYNBR; AVLBAL; STSCOD", {"内部账号", "账户名称", "客户号", "币种", "可用余额", "状态"},
      [&context, fixed, useCode](const QLProperty& criteria) {
        QLProperty query = fixed;
        for (const auto& [key, value] : criteria) query[key] = value;
        query["QRYFLG"] = "Y";
        QLIniPlus request;
        request.SetRecord("ACAMDQRYX", query, 0);
        if (!useCode.empty()) request.SetValue("SYCOMSRCX", "USECOD", useCode, 0);
        return context.QueryAll("ACAMDQRY", request, "ACAMDQRYZ");
      },
      Notice(context));
  QLProperty shown = para;
  shown.erase("USECOD");
  dialog.SetCriteria(shown, readOnly);
  QLProperty chosen;
  return RunSelection(dialog, true, chosen) ? Selected("INNERACC", chosen) : Answer("FALSE");
}

QLIniPlus SelectBankParam(const TCommonContext& context, const QLIniPlus& request) {
  const QLProperty para = InitPara(request);
  TSelectDialog dialog(
      "TSelectBankParamDlg", "选择银行参数",
      {{"edBNKTYP", "银行类型", "BNKTYP", 10}, {"edREVPRV", "省份", "REVPRV", 60}, {"edREVCIT", "城市", "REVCIT", 60}},
      "BNKPRM; PRMNAM", {"参数值", "参数名称"},
      [&context](const QLProperty& criteria) {
        QLIniPlus query;
        // The criteria record goes to the server as its input record unchanged.
        query.SetRecord("APBNKPRMI", criteria, 0);
        return context.QueryAll("APBNKPRM", query, "APBNKPRMO");
      },
      Notice(context));
  dialog.SetCriteria(para, false);
  // The server needs all three; with one missing the operator fills it in
  // before the first query.
  const bool complete = !para.GetValue("BNKTYP").Trim().empty() && !para.GetValue("REVPRV").Trim().empty() &&
                        !para.GetValue("REVCIT").Trim().empty();
  QLProperty chosen;
  // e.g. BNKTYP and REVPRV set but REVCIT blank: the window opens with an empty list and nothing
  // is queried until the operator asks.
  return RunSelection(dialog, complete, chosen) ? Selected("BNKPAR", chosen) : Answer("FALSE");
}

// The window's bank type field holds BNKNBR, so INITPARA's BNKTYP and C_CTYCOD are mapped to
// BNKNBR and CTYCOD for display. The first query runs only when a bank name (WHLNAM) was given.
QLIniPlus SelectBankBranch(const TCommonContext& context, const QLIniPlus& request) {
  const QLProperty para = InitPara(request);
  TSelectDialog dialog(
      "TSelectBranchDlg", "选择开户网点",
      {{"edWHLNAM", "行名", "WHLNAM", 200}, {"edBNKTYP", "银行类型", "BNKNBR", 10}, {"edCTYCOD", "城市", "CTYCOD", 60}},
      "BRDNBR; WHLNAM; SYBRDBNK; BNKNBR; PVCCOD; CTYCOD", {"联行号", "行名", "简称", "银行类型", "省份", "城市"},
      [&context](const QLProperty& criteria) {
        QLProperty query = criteria;
        // The window passes the city as its name; the server knows codes.
        const QLString city = query.GetValue("CTYCOD");
        // Only a non-numeric city is looked up: a name found in SysProp::District becomes its
        // code, an unknown name is sent as typed, and digits alone are taken as a code already.
        if (!city.empty() && city.find_first_not_of("0123456789") != std::string::npos) {
          QLString code = context.LookupShared("SysProp::District", "CTYCOD", "CtyCtyNam", city, "CtyCtyCod");
          query["CTYCOD"] = code.empty() ? city : code;
        }
        QLIniPlus request;
        request.SetRecord("SYBRAQRYX", query, 0);
        return context.QueryAll("SYBRAQRY", request, "SYBRADTAY");
      },
      Notice(context));
  QLProperty shown;
  shown["WHLNAM"] = para.GetValue("WHLNAM");
  shown["BNKNBR"] = para.GetValue("BNKTYP");
  shown["CTYCOD"] = para.GetValue("C_CTYCOD");
  dialog.SetCriteria(shown, false);
  QLProperty chosen;
  return RunSelection(dialog, !para.GetValue("WHLNAM").Trim().empty(), chosen) ? Selected("SELPRO", chosen)
                                                                                : Answer("FALSE");
}

// ---- error display, printing, columns (4, 6, 10)

QLIniPlus ShowErrorCommand(const TCommonContext& context, const QLIniPlus& request) {
  // Shows INITPARA's ERRMSG through the same parsing as any other error and always answers TRUE.
  ShowError(context, request.GetValue("INITPARA", "ERRMSG"));
  return Answer("TRUE");
}

// The file name part of a section id: letters, digits and "_" only, so
// that no id names a file outside the folder.
QLString FileStem(const QLString& text) {
  QLString stem;
  for (char c : text)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') stem += c;
  // e.g. "AC-01/../x" becomes "AC01x"; an id with none of these characters, or no id, gives
  // "print".
  return stem.empty() ? QLString("print") : stem;
}

// No printer is reached from here: the list becomes a page (GBK) in the
// installation's temporary folder, which the operator prints from a
// browser; the message names the file.
QLIniPlus Print(const TCommonContext& context, const QLIniPlus& request) {
  // The header is the union of all records' keys in first-seen order, so records with different
  // fields share one table and each row is filled by key.
  const QLPropertyVector records = request.GetSection("CONFIG");
  const QLString title = request.GetValue("TITLE", "TITLE");
  QLStringVector keys;
  std::set<QLString> seen;
  for (const QLProperty& record : records)
    for (const auto& entry : record)
      if (seen.insert(entry.first).second) keys.push_back(entry.first);

  // Title, keys and values are HTML-escaped; the bytes are written unconverted under a gb2312
  // declaration.
  QLString html = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"><title>" +
                  HtmlEscaped(title) + "</title></head><body><h3>" + HtmlEscaped(title) + "</h3><table border=\"1\"><tr>";
  for (const QLString& key : keys) html += "<th>" + HtmlEscaped(key) + "</th>";
  html += "</tr>";
  for (const QLProperty& record : records) {
    html += "<tr>";
    for (const QLString& key : keys) html += "<td>" + HtmlEscaped(record.GetValue(key)) + "</td>";
    html += "</tr>";
  }
  html += "</table></body></html>";

  QLString folder = context.SessionValue("LocalFile.TempDir");
  if (folder.empty()) folder = "/tmp";
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The stamp has one-second resolution, so two prints of the same section in one second share a
  // path and trunc lets the later replace the earlier.
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
  const QLString path = folder + "/" + FileStem(request.GetValue("SECID", "SECID")) + "_" + stamp + ".html";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << html;
  out.close();
  // Checking the stream after close() catches a failed open as well as a failed write; the
  // operator sees BLFMU01 and the caller gets it as SYSERR.
  if (!out) {
    ShowError(context, "BLFMU01");
    return SystemError("BLFMU01");
  }
  WindowSystem().MessageBox("打印文件已生成：" + path, title, MB_OK | MB_ICONINFORMATION);
  QLIniPlus reply = Answer("TRUE");
  // The path is returned under RETURN FILE as well as shown.
  reply.SetValue("RETURN", "FILE", path, 0);
  return reply;
}

QLIniPlus ChooseColumns(const TCommonContext& context, const QLIniPlus& request) {
  // The COLUMNS section goes in and the checked records come back as the whole COLUMNS section; a
  // cancel answers FALSE.
  TColumnsDialog dialog(request.GetSection("COLUMNS"), Notice(context));
  if (dialog.ShowModal() != IDOK || dialog.Chosen().empty()) return Answer("FALSE");
  QLIniPlus reply = Answer("TRUE");
  reply.SetSection("COLUMNS", dialog.Chosen());
  return reply;
}

}  // namespace

QLIniPlus RunCommonCommand(const TCommonContext& context, const QLIniPlus& request) {
  // A missing or non-numeric COMMAND becomes 0 and lands in default, answering FALSE with "unknown
  // command 0".
  const long long command = request.GetValue("COMMAND", "COMMAND").ToIntDef(0);
  try {
    switch (command) {
      case 1: return SelectAccount(context, request);
      case 2: return SelectClient(context, request);
      case 4: return ShowErrorCommand(context, request);
      case 6: return Print(context, request);
      case 10: return ChooseColumns(context, request);
      case 12: return SelectBankParam(context, request);
      case 14: return SelectBankBranch(context, request);
      case 15: return SelectInnerAccount(context, request);
      case 16: return AccountByNumber(context, request);
      case 17: return AccountInfo(context, request);
      default: {
        QLIniPlus reply = Answer("FALSE");
        reply.SetValue("RETURN", "ERRMSG", "unknown command " + QLString::FromInt(command), 0);
        return reply;
      }
    }
  } catch (const TException& e) {
    // Only TException becomes SYSERR here; handlers that catch it themselves have already
    // returned.
    return SystemError(e.Message);
  }
}
