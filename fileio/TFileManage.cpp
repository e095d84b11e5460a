#include "fileio/TFileManage.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "core/CodePage.h"
#include "core/QLIniPlus.h"
#include "core/TException.h"
#include "core/CsvText.h"
#include "fileio/FileFunctions.h"
#include "fileio/FileHeader.h"
#include "fileio/FilePasswordDlg.h"
#include "platform/Library.h"
#include "session/CryptWrapper.h"
#include "session/ModuleGlobals.h"
#include "session/Session.h"

namespace {

constexpr const char* kHeadSection = "FILEHEAD";
constexpr const char* kDataSection = "FILEDATA";
constexpr const char* kInstalledFormats = "SysProp::FileManage";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

[[noreturn]] void Raise(const char* code, const QLString& reason) {
  throw TException(QLString(code) + "  ;" + reason);
}

template <typename Fn>
Fn Entry(void* handle, const char* name) {
  return reinterpret_cast<Fn>(GetProcAddressByName(handle, name));
}

QLString ErrorText(const std::array<char, 256>& err, const char* fallback) {
  return err[0] != '\0' ? QLString(err.data()) : QLString(fallback);
}

int ColumnOf(const std::vector<TFileColumn>& columns, const QLString& heading) {
  QLString wanted = heading.Trim().UpperCase();
  if (wanted.empty()) return -1;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].Field.Trim().UpperCase() == wanted || columns[i].Caption.Trim().UpperCase() == wanted)
      return static_cast<int>(i);
  return -1;
}

QLString TooMany() { return "BLFMG06  ;" + QLString::FromInt(TFileManage::kMaxLoadRecords); }

// The records of a comma-separated text whose first record names the
// columns (by field or caption of the layout; other columns are ignored).
// Records with no text in any known column are skipped.
void ParseCsvRecords(std::string_view text, const std::vector<TFileColumn>& columns, const QLString& formatName,
                     QLPropertyVector& records) {
  QLString converted;
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    // Saved as UTF-8 by a spreadsheet program: the module works in GBK.
    std::string out, error;
    if (!ConvertCodePage(text.substr(kUtf8Bom.size()), CodePage::Utf8, CodePage::Gbk, out, error))
      Raise("BLFMG04", "UTF-8文本无法转换为GBK：" + error);
    converted = std::move(out);
    text = converted;
  }
  std::vector<int> columnOf;
  bool headingRead = false;
  bool tooMany = false;
  QLString error;
  bool ok = ReadCsv(
      text,
      [&](TCsvRecord& fields) {
        if (!headingRead) {
          bool any = false;
          for (const QLString& name : fields) {
            columnOf.push_back(ColumnOf(columns, name));
            any = any || columnOf.back() >= 0;
          }
          if (!any) Raise("BLFMG09", "首行没有格式" + formatName + "的列名");
          headingRead = true;
          return true;
        }
        QLProperty record;
        bool any = false;
        for (size_t c = 0; c < fields.size() && c < columnOf.size(); ++c) {
          if (columnOf[c] < 0) continue;
          any = any || !fields[c].empty();
          record[columns[columnOf[c]].Field] = std::move(fields[c]);
        }
        if (!any) return true;
        if (records.size() >= static_cast<size_t>(TFileManage::kMaxLoadRecords)) {
          tooMany = true;
          return false;
        }
        records.push_back(std::move(record));
        return true;
      },
      error);
  if (tooMany) throw TException(TooMany());
  if (!ok) Raise("BLFMG09", "引号未闭合，文件不完整");
}

QLString BuildCsv(const std::vector<TFileColumn>& columns, const QLPropertyVector& records) {
  std::vector<QLString> names;
  for (const TFileColumn& c : columns) names.push_back(c.Caption.empty() ? c.Field : c.Caption);
  QLString out = CsvHeading(names);
  std::vector<QLString> fields(columns.size());
  for (const QLProperty& record : records) {
    for (size_t i = 0; i < columns.size(); ++i) fields[i] = record.GetValue(columns[i].Field);
    AppendCsvLine(out, fields);
  }
  return out;
}

QLString ReadWhole(const QLString& fileName) {
  QLString content;
  errno = 0;
  if (!ReadFromFile(fileName, content, "rb")) {
    if (errno == 0) errno = EIO;
    Raise("BLFMG04", GetLastErrMsg(fileName));
  }
  return content;
}

void WriteWhole(const QLString& fileName, const QLString& content) {
  QLString error;
  if (!ReplaceFileContent(fileName, content, error)) Raise("BLFMG05", fileName + "：" + error);
}

bool Password(const QLString& key, int flag, bool confirming, QLString& password) {
  if (!key.empty()) {
    password = key;
    return true;
  }
  if (flag & kFileNoPasswordDialog) return false;
  return TFilePasswordDlg::Ask(confirming, password);
}

}  // namespace

QLString FileTypeOf(const QLString& fileName) {
  size_t slash = fileName.rfind('/');
  size_t dot = fileName.rfind('.');
  if (dot == QLString::npos || (slash != QLString::npos && dot < slash)) return QLString();
  return QLString(fileName.substr(dot + 1)).UpperCase();
}

TFileKind FileKindOf(const QLString& fileName) {
  QLString type = FileTypeOf(fileName);
  if (type == "XLS" || type == "XLSX") return TFileKind::Spreadsheet;
  if (!type.empty() && type[0] == 'E') return TFileKind::Encrypted;
  return TFileKind::Text;
}

TFileManage::TFileManage(void* fileManageHandle, void* excelHandle)
    : excelHandle_(excelHandle),
      initDll_(Entry<QLFmInitDll>(fileManageHandle, "InitDll")),
      loadExcelFile_(Entry<QLFmLoadExcelFile>(fileManageHandle, "LoadExcelFile")),
      saveExcelFile_(Entry<QLFmSaveExcelFile>(fileManageHandle, "SaveExcelFile")),
      setFormat_(Entry<QLFmSetFormat>(fileManageHandle, "SetFormat")),
      releaseBuffer_(Entry<QLFmReleaseBuffer>(fileManageHandle, "ReleaseBuffer")) {
  if (initDll_ == nullptr || loadExcelFile_ == nullptr || saveExcelFile_ == nullptr || setFormat_ == nullptr ||
      releaseBuffer_ == nullptr)
    throw TException("BLFMG01");
  std::array<char, 256> err{};
  if (!initDll_(excelHandle, err.data())) throw TException("BLFMG02");
}

const TCryptWrapper& TFileManage::Crypt() const {
  const TCryptWrapper* crypt = crypt_ != nullptr ? crypt_ : Globals().Crypt;
  if (crypt == nullptr) throw TException("BLCPT01");
  return *crypt;
}

// An installation may list a layout's columns in one record ("COLUMNS=A,B"),
// each caption in a record of its own ("A=caption"), instead of one FIELD
// record per column; the library reads only the latter.
static QLPropertyVector InstalledLayout(const QLPropertyVector& records) {
  QLString list;
  QLProperty values;
  for (const QLProperty& record : records)
    for (const auto& [key, value] : record) {
      values[key] = value;
      if (QLString(key).Trim() == "COLUMNS") list = value;
    }
  if (list.Trim().empty()) return records;
  QLPropertyVector layout;
  if (!values.GetValue("SHEET").Trim().empty()) layout.push_back(QLProperty{{"SHEET", values.GetValue("SHEET").Trim()}});
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == QLString::npos) end = list.size();
    const QLString field = QLString(list.substr(start, end - start)).Trim();
    if (!field.empty()) {
      const QLString caption = values.GetValue(field).Trim();
      layout.push_back(QLProperty{{"FIELD", field}, {"CAPTION", caption.empty() ? field : caption}});
    }
    start = end + 1;
  }
  return layout;
}

QLString TFileManage::LayoutText(const QLString& formatName) {
  QLString installed;
  QLIniPlus definitions = GetSharedTable(kInstalledFormats);
  if (definitions.GetRecordCount(formatName) > 0) {
    QLIniPlus one;
    one.SetSection(formatName, InstalledLayout(definitions.GetSection(formatName)));
    installed = one.ToString();
  }
  std::array<char, 256> err{};
  char* block = nullptr;
  int length = 0;
  bool ok = setFormat_(formatName.c_str(), installed.data(), installed.Length(), &block, &length, err.data());
  QLString layout;
  if (block != nullptr) {
    if (ok) layout.assign(block, static_cast<size_t>(length));
    releaseBuffer_(block);
  }
  if (!ok) Raise("BLFMG09", ErrorText(err, "unknown file format"));
  return layout;
}

std::vector<TFileColumn> TFileManage::Columns(const QLString& formatName) {
  QLIniPlus layout;
  layout.FromString(LayoutText(formatName));
  std::vector<TFileColumn> columns;
  for (const QLProperty& record : layout.GetSection(formatName)) {
    QLString field = record.GetValue("FIELD").Trim();
    if (!field.empty()) columns.push_back({field, record.GetValue("CAPTION").Trim()});
  }
  if (columns.empty()) Raise("BLFMG09", "格式" + formatName + "没有列");
  return columns;
}

void TFileManage::LoadSpreadsheet(const QLString& fileName, const QLString& formatName, QLPropertyVector& records,
                                  QLProperty& header) {
  LayoutText(formatName);  // the installation's layout reaches the library first
  std::array<char, 256> err{};
  char* block = nullptr;
  int length = 0;
  bool ok = loadExcelFile_(fileName.c_str(), formatName.c_str(), &block, &length, err.data());
  QLString xml;
  if (block != nullptr) {
    if (ok) xml.assign(block, static_cast<size_t>(length));
    releaseBuffer_(block);
  }
  if (!ok) Raise("BLFMG04", ErrorText(err, "the file manager library failed"));
  QLIniPlus packet;
  try {
    packet.FromXml(xml);
  } catch (const TException& e) {
    Raise("BLFMG04", e.Message);
  }
  packet.GetRecord(kHeadSection, 0, header);
  auto data = packet.find(kDataSection);
  records = data != packet.end() ? std::move(data->second) : QLPropertyVector();
}

void TFileManage::SaveSpreadsheet(const QLString& fileName, const QLString& formatName,
                                  const QLPropertyVector& records, const QLProperty& header) {
  LayoutText(formatName);
  QLIniPlus packet;
  packet[kHeadSection] = QLPropertyVector{header};
  packet[kDataSection] = records;
  QLString xml;
  try {
    xml = packet.ToXml();
  } catch (const TException& e) {
    Raise("BLFMG05", e.Message);
  }
  std::array<char, 256> err{};
  if (!saveExcelFile_(fileName.c_str(), formatName.c_str(), xml.data(), xml.Length(), err.data()))
    Raise("BLFMG05", ErrorText(err, "the file manager library failed"));
}

bool TFileManage::LoadFile(const QLString& fileName, const QLString& formatName, QLPropertyVector& records,
                           QLProperty& header, const QLString& key, int flag) {
  QLPropertyVector read;
  QLProperty head;
  switch (FileKindOf(fileName)) {
    case TFileKind::Spreadsheet: {
      LoadSpreadsheet(fileName, formatName, read, head);
      QLString mismatch = FileHeaderMismatch(head, formatName);
      if (!mismatch.empty()) Raise("BLFMG09", mismatch);
      if (read.size() > static_cast<size_t>(kMaxLoadRecords)) throw TException(TooMany());
      break;
    }
    case TFileKind::Encrypted: {
      QLString password;
      if (!Password(key, flag, false, password)) throw TException("BLFMG07");
      std::vector<TFileColumn> columns = Columns(formatName);
      QLString sealed = ReadWhole(fileName);
      QLString plain;
      try {
        plain = Crypt().DecryptWithPassword(password, sealed);
      } catch (const TException& e) {
        if (e.Message == "BLCPT01") throw;
        Raise("BLFMG09", "密码错误或文件已损坏");
      }
      size_t lineEnd = plain.find("\r\n");
      if (lineEnd == QLString::npos) Raise("BLFMG09", "加密文件没有文件头");
      head.FromString(std::string_view(plain).substr(0, lineEnd));
      QLString mismatch = FileHeaderMismatch(head, formatName);
      if (!mismatch.empty()) Raise("BLFMG09", mismatch);
      ParseCsvRecords(std::string_view(plain).substr(lineEnd + 2), columns, formatName, read);
      break;
    }
    case TFileKind::Text: {
      std::vector<TFileColumn> columns = Columns(formatName);
      ParseCsvRecords(ReadWhole(fileName), columns, formatName, read);
      head["TYPE"] = formatName;
      head["FILE"] = FileTypeOf(fileName);
      head["RECORDCOUNT"] = QLString::FromInt(static_cast<long long>(read.size()));
      break;
    }
  }
  records = std::move(read);
  header = std::move(head);
  return true;
}

bool TFileManage::SaveFile(const QLString& fileName, const QLString& formatName, const QLPropertyVector& records,
                           const QLProperty& extraHeader, const QLString& key, int flag) {
  TFileKind kind = FileKindOf(fileName);
  QLString password;
  if (kind == TFileKind::Encrypted && !Password(key, flag, true, password)) throw TException("BLFMG08");

  QLProperty header = MakeFileHeader(formatName, FileTypeOf(fileName), records.size());
  for (const auto& [name, value] : extraHeader) header[name] = value;

  switch (kind) {
    case TFileKind::Spreadsheet:
      SaveSpreadsheet(fileName, formatName, records, header);
      break;
    case TFileKind::Text:
      WriteWhole(fileName, BuildCsv(Columns(formatName), records));
      break;
    case TFileKind::Encrypted: {
      QLString plain = header.ToString(kFieldSeparator) + "\r\n" + BuildCsv(Columns(formatName), records);
      QLString sealed;
      try {
        sealed = Crypt().EncryptWithPassword(password, plain);
      } catch (const TException& e) {
        if (e.Message == "BLCPT01") throw;
        Raise("BLFMG05", e.Message);
      }
      WriteWhole(fileName, sealed);
      break;
    }
  }
  return true;
}
