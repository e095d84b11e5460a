// The files of the batch payment window: the import of a spreadsheet, a
// text file or a ".pam" file, and the export of the rows and of the empty
// template.
#include "business/SysParamSource.h"
#include "comm/ResourceText.h"
#include "core/TException.h"
#include "fileio/FileDialog.h"
#include "fileio/FileFunctions.h"
#include "fileio/TFileManage.h"
#include "session/ModuleGlobals.h"
#include "session/Session.h"
#include "payment/PaymentRecord.h"
#include "payment/TPayBatchFrm.h"

namespace {

// Keys of a ".pam" record and the payment keys they stand for.
constexpr std::pair<const char*, const char*> kPamKeys[] = {
    {"CRTACC", "REVACC"}, {"CRTNAM", "REVNAM"}, {"CRTBNK", "REVBNK"}, {"CRTPVC", "REVPRV"},
    {"CRTCTY", "REVCIT"}, {"DBTACC", "CLTACC"}, {"NUSAGE", "TRSUSE"}, {"BUSNAR", "EXTTX1"},
    {"TRSAMT", "TRSAMT"}, {"YURREF", "REFNBR"}, {"NTFCH1", "REVEML"}, {"NTFCH2", "REMMOB"},
};

}  // namespace

QLString TPayBatchFrm::FileFormat() const {
  return SysParamFlag("APINNPAY", "ISINNPAY") ? "INNER_PAYLIST" : "PAYLIST";
}

int TPayBatchFrm::ImportLimit() const {
  const long long limit = ModuleSysParamSource().SysParamValue("APINPSUM", "SUM").Trim().ToIntDef(0);
  // Without a limit of its own, the file manager's is the limit.
  return limit > 0 ? static_cast<int>(limit) : TFileManage::kMaxLoadRecords;
}

QLPropertyVector TPayBatchFrm::ParsePamText(const QLString& text) {
  QLPropertyVector records;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == QLString::npos) end = text.size();
    QLString line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const QLString trimmed = line.Trim();
    if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';') continue;
    QLProperty file;
    file.FromString(trimmed);
    QLProperty record;
    for (const auto& [from, to] : kPamKeys) {
      const QLString value = file.GetValue(from);
      if (!value.empty()) record[to] = value;
    }
    record["OPRTYP"] = kDefaultPayType;
    // The settlement channel "F" (fast) is the urgent one.
    record["PAYSON"] = file.GetValue("C_STLCHN").Trim().UpperCase() == "F" ? "Y" : "N";
    records.push_back(std::move(record));
  }
  return records;
}

int TPayBatchFrm::ImportFile(const QLString& fileName) {
  QLPropertyVector records;
  ignoredHeadings_.clear();
  if (GetSuffix(fileName).UpperCase() == "PAM") {
    QLString text;
    if (!IsFileExist(fileName) || !ReadFromFile(fileName, text, "rb"))
      throw TException("BLFMG04  ;" + fileName);
    records = ParsePamText(text);
  } else {
    if (Globals().FileManage == nullptr) throw TException("BLFMG01");
    QLProperty header;
    Globals().FileManage->LoadFile(fileName, FileFormat(), records, header);
    ignoredHeadings_ = header.GetValue(KV_FM_IGNORED_HEADINGS);
  }
  const int limit = ImportLimit();
  if (static_cast<long long>(records.size()) > limit) throw TException("AP00003  ;" + QLString::FromInt(limit));
  CompleteRecords(records, 1);
  const int added = static_cast<int>(records.size());
  AppendRows(std::move(records));
  return added;
}

void TPayBatchFrm::btnFileInputClick() {
  if (lvResult.RowCount() > 0 &&
      WindowSystem().MessageBox(MessageWords("NC3TO08"), Caption(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  QLString fileName;
  if (!OpenFileDlg(Handle(), false, kBatchPayFilter, fileName, GetSessionValue("BizInfo.PayPath"))) return;
  // A spreadsheet of thousands of rows takes a while: the status bar says so
  // and counts the seconds.
  StatusBar.SetPanelText(1, MessageWords("APPUB18"));
  StartBusy();
  int added = 0;
  try {
    added = ImportFile(fileName);
  } catch (const TException& e) {
    StopBusy();
    StatusBar.SetPanelText(1, QLString());
    ShowErrorText(e.Message);
    return;
  }
  StopBusy();
  StatusBar.SetPanelText(1, "导入" + QLString::FromInt(added) + "笔");
  // The operator learns which filled-in columns the layout does not read.
  if (!ignoredHeadings_.empty())
    ShowInfoText("以下列不属于格式" + FileFormat() + "，未导入：" + ignoredHeadings_);
}

// ---- Export.

void TPayBatchFrm::ExportFile(const QLString& fileName) {
  if (Globals().FileManage == nullptr) throw TException("BLFMG01");
  QLProperty extra;
  extra["COUNT"] = QLString::FromInt(lvResult.RowCount());
  Globals().FileManage->SaveFile(fileName, FileFormat(), lvResult.Rows(), extra);
}

bool TPayBatchFrm::ExportWithDialog() {
  if (lvResult.RowCount() == 0) {
    ShowInfoText("NC3AS07");
    return false;
  }
  QLString fileName = GetSessionValue("BizInfo.PayPath");
  if (!fileName.empty() && fileName.back() != '/') fileName += "/";
  fileName += "PayBatch.xls";
  if (!OpenFileDlg(Handle(), true, kBatchFileFilter, fileName)) return false;
  try {
    ExportFile(fileName);
  } catch (const TException& e) {
    ShowErrorText(MessageWords("NCPUB58") + "\r\n" + MessageWords(e.Message));
    return false;
  }
  ShowInfoText("NC2PB32");
  return true;
}

void TPayBatchFrm::btnSaveClick() { ExportWithDialog(); }

void TPayBatchFrm::btnExportClick() {
  // The empty file is made from the layout the import will apply, so that
  // every column of the template is read back.
  QLString target = "PayBatch_" + FileFormat() + ".xls";
  if (!OpenFileDlg(Handle(), true, kXlsOnlyFilter, target, GetSessionValue("BizInfo.PayPath"))) return;
  try {
    if (Globals().FileManage == nullptr) throw TException("BLFMG01");
    Globals().FileManage->SaveFile(target, FileFormat(), QLPropertyVector(), QLProperty());
  } catch (const TException& e) {
    ShowErrorText(MessageWords("NCPUB58") + "\r\n" + MessageWords(e.Message));
    return;
  }
  ShowInfoText("NC2PB32");
}
