/*
 * Reads and writes batch files of a format in three forms chosen by extension. Spreadsheets go
 * through the file manager library's exported entries. Text files are parsed or built as
 * comma-separated text whose first row names the columns. Encrypted files wrap a header line and
 * that same CSV text in a password cipher. Every load and save first gets the format's layout
 * through LayoutText, which hands the installation's definition to the library; Columns turns the
 * result into field/caption pairs. Failures travel as TException messages built from a code, two
 * spaces, ";" and a reason.
 */
#include "fileio/TFileManage.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "core/CodePage.h"
#include "core/QLIniPlus.h"
#include "core/TException.h"
#include "core/CsvText.h"
#include "core/FieldOrder.h"
#include "core/SystemCodePage.h"
#include "fileio/FileFunctions.h"
#include "fileio/FileHeader.h"
#include "fileio/FilePasswordDlg.h"
#include "platform/Library.h"
#include "session/CryptWrapper.h"
#include "session/ModuleGlobals.h"
#include "session/Session.h"

namespace {

// Sections of the spreadsheet packet: the header is record 0 of FILEHEAD, and the data rows are
// FILEDATA.
constexpr const char* kHeadSection = "FILEHEAD";
constexpr const char* kDataSection = "FILEDATA";
// Shared table that holds installation layouts, one section per format name.
constexpr const char* kInstalledFormats = "SysProp::FileManage";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Produces messages such as "BLFMG04  ;reason", the shape the header's code list documents.
[[noreturn]] void Raise(const char* code, const QLString& reason) {
  throw TException(QLString(code) + "  ;" + reason);
}

// Looks up an export by name and casts it to the typed pointer; a missing export gives null, which
// the constructor refuses.
template <typename Fn>
Fn Entry(void* handle, const char* name) {
  return reinterpret_cast<Fn>(GetProcAddressByName(handle, name));
}

// The library writes its reason into the zero-filled buffer; a first byte still zero means it
// wrote nothing, so the fallback is used.
QLString ErrorText(const std::array<char, 256>& err, const char* fallback) {
  return err[0] != '\0' ? QLString(err.data()) : QLString(fallback);
}

// A heading matches a layout column by field or caption, trimmed and case-insensitive; the first
// match in layout order wins, and a blank heading matches nothing.
int ColumnOf(const std::vector<TFileColumn>& columns, const QLString& heading) {
  QLString wanted = heading.Trim().UpperCase();
  if (wanted.empty()) return -1;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].Field.Trim().UpperCase() == wanted || columns[i].Caption.Trim().UpperCase() == wanted)
      return static_cast<int>(i);
  return -1;
}

// Carries the limit in the message, giving "BLFMG06  ;9999".
QLString TooMany() { return "BLFMG06  ;" + QLString::FromInt(TFileManage::kMaxLoadRecords); }

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsUtf8(std::string_view text) {
  // The lead byte fixes how many continuation bytes follow and the smallest code point that length
  // may encode; a stray continuation byte or a 5-byte lead fails at once.
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t n = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      n = 1, min = 0x80, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      n = 2, min = 0x800, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      n = 3, min = 0x10000, cp = b & 0x07;
    } else {
      return false;
    }
    // All n continuation bytes must lie inside the text; a sequence cut off at the end fails.
    if (i + n >= text.size()) return false;  // cut short
    for (size_t k = 1; k <= n; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // This rejects overlong forms (such as a two-byte encoding of an ASCII value, which is below
    // min), surrogates, and values past the Unicode range.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

// A text file as the module works with it: in its code page (GBK, Big5
// under code page 950). Spreadsheet programs and most tools write UTF-8,
// with or without a byte-order mark; a text that is valid UTF-8 and not
// plain ASCII is taken as such, anything else as the module's code page.
// A text that is neither is refused: no row may reach the server with
// bytes that are not GBK. Returns the text itself when it is already in
// the module's code page, else the converted text kept in `converted`.
std::string_view TextOfFile(std::string_view text, std::string& converted) {
  // The module's own code page: Big5 under system code page 950, GBK otherwise.
  const CodePage own = GetSystemCodePage() == 950 ? CodePage::Big5 : CodePage::Gbk;
  bool utf8 = false;
  // A byte-order mark decides UTF-8 outright and is stripped before conversion.
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    text.remove_prefix(kUtf8Bom.size());
    utf8 = true;
  } else {
    // Pure ASCII is left as it is: it reads the same in UTF-8 and the module's code page, so no
    // conversion is needed.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    utf8 = !ascii && IsUtf8(text);
  }
  std::string error;
  if (utf8) {
    // The returned view points into `converted`, so the caller must keep that string alive while
    // using the text.
    if (!ConvertCodePage(text, CodePage::Utf8, own, converted, error))
      Raise("BLFMG04", QLString("UTF-8文本无法转换为") + CodePageName(own) + "：" + error);
    return converted;
  }
  std::string unused;
  if (!IsValidText(text, own) && !ConvertCodePage(text, own, CodePage::Utf8, unused, error))
    Raise("BLFMG04", QLString("文件既不是UTF-8文本也不是") + CodePageName(own) + "文本：" + error);
  return text;
}

// The line of the file on which the first record starts: lines of no
// bytes before it are skipped by the reader.
int FirstRecordLine(std::string_view text) {
  int line = 1;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      ++line;
      ++i;
    } else if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++line;
      i += 2;
    } else {
      break;
    }
  }
  return line;
}

// The records of a comma-separated text whose first record names the
// columns (by field or caption of the layout). A heading that names no
// column of the layout is not read, and is listed with its line and column
// in `ignored`, so that nothing filled in is dropped without a word. Records
// with no text in any column are skipped.
void ParseCsvRecords(std::string_view raw, const std::vector<TFileColumn>& columns, const QLString& formatName,
                     QLPropertyVector& records, QLString& ignored) {
  // `converted` lives in this frame, so `text` stays valid throughout the parse.
  std::string converted;
  const std::string_view text = TextOfFile(raw, converted);
  // One record per line at most, and never more than a load accepts.
  records.reserve(std::min<size_t>(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')),
                                   TFileManage::kMaxLoadRecords));
  // For each file column, the index of its layout column, or -1 when the heading names none.
  std::vector<int> columnOf;
  TFieldOrder order;
  bool headingRead = false;
  bool tooMany = false;
  QLString error;
  bool ok = ReadCsv(
      text,
      [&](TCsvRecord& fields) {
        // The first record is the heading row and produces no record.
        if (!headingRead) {
          bool any = false;
          for (const QLString& name : fields) {
            columnOf.push_back(ColumnOf(columns, name));
            any = any || columnOf.back() >= 0;
          }
          // When no heading names a layout column, the whole file is refused rather than read as
          // empty rows.
          if (!any) Raise("BLFMG09", "首行没有格式" + formatName + "的列名");
          const QLString line = QLString::FromInt(FirstRecordLine(text));
          for (size_t c = 0; c < fields.size(); ++c) {
            // Blank headings are not reported; only non-blank unknown ones are listed, each with
            // its 1-based column.
            if (columnOf[c] >= 0 || fields[c].Trim().empty()) continue;
            if (!ignored.empty()) ignored += "，";
            ignored += "第" + line + "行第" +
                       QLString::FromInt(static_cast<long long>(c + 1)) + "列“" + fields[c].Trim() + "”";
          }
          // Only matched columns enter `order`, so text under unknown headings never reaches a
          // record.
          for (size_t c = 0; c < columnOf.size(); ++c)
            if (columnOf[c] >= 0) order.Add(columns[columnOf[c]].Field, c);
          order.Sort();
          headingRead = true;
          return true;
        }
        bool any = false;
        // The blank-row test looks only at the mapped columns, so a row with text only under
        // ignored headings is skipped.
        order.ForEach(fields.size(), [&](const QLString&, size_t c) { any = any || !fields[c].empty(); });
        if (!any) return true;
        QLProperty record;
        order.Fill(record, fields.size(), [&](size_t c) { return std::move(fields[c]); });
        // The limit is checked after a non-blank record is built. The 10000th such record sets
        // tooMany, and returning false stops the read.
        if (records.size() >= static_cast<size_t>(TFileManage::kMaxLoadRecords)) {
          tooMany = true;
          return false;
        }
        records.push_back(std::move(record));
        return true;
      },
      error);
  // tooMany is tested before `ok`, so a stop at the limit is reported as BLFMG06 whatever ReadCsv
  // returns.
  if (tooMany) throw TException(TooMany());
  if (!ok) Raise("BLFMG09", "引号未闭合，文件不完整");
}

// The heading row uses each column's caption, or its field when the caption is empty; each record
// then yields one line in layout order. The `fields` vector is reused across records.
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
  // errno is cleared so a stale value is not reported. When the read fails without setting one,
  // EIO is set, so GetLastErrMsg always has a reason to show.
  errno = 0;
  if (!ReadFromFile(fileName, content, "rb")) {
    if (errno == 0) errno = EIO;
    Raise("BLFMG04", GetLastErrMsg(fileName));
  }
  return content;
}

void WriteWhole(const QLString& fileName, const QLString& content) {
  QLString error;
  // ReplaceFileContent writes under a temporary name first, so a failure leaves the old file in
  // place.
  if (!ReplaceFileContent(fileName, content, error)) Raise("BLFMG05", fileName + "：" + error);
}

bool Password(const QLString& key, int flag, bool confirming, QLString& password) {
  // A key the caller passes is used as it is, with no length or simplicity rules.
  if (!key.empty()) {
    password = key;
    return true;
  }
  // With kFileNoPasswordDialog set, the call returns false without showing anything; callers then
  // raise BLFMG07 or BLFMG08.
  if (flag & kFileNoPasswordDialog) return false;
  return TFilePasswordDlg::Ask(confirming, password);
}

}  // namespace

// Only a dot after the last '/' counts: "a.dir/file" has no type, and "x.etxt" gives "ETXT".
QLString FileTypeOf(const QLString& fileName) {
  size_t slash = fileName.rfind('/');
  size_t dot = fileName.rfind('.');
  if (dot == QLString::npos || (slash != QLString::npos && dot < slash)) return QLString();
  return QLString(fileName.substr(dot + 1)).UpperCase();
}

TFileKind FileKindOf(const QLString& fileName) {
  QLString type = FileTypeOf(fileName);
  if (type == "XLS" || type == "XLSX") return TFileKind::Spreadsheet;
  // Any extension starting with E, in any case, is treated as encrypted.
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
  // All five entries must resolve, or construction fails before the library is started.
  if (initDll_ == nullptr || loadExcelFile_ == nullptr || saveExcelFile_ == nullptr || setFormat_ == nullptr ||
      releaseBuffer_ == nullptr)
    throw TException("BLFMG01");
  std::array<char, 256> err{};
  // Starts the library with the spreadsheet handle; its error text is not passed on, only BLFMG02.
  if (!initDll_(excelHandle, err.data())) throw TException("BLFMG02");
}

const TCryptWrapper& TFileManage::Crypt() const {
  // A wrapper set through SetCrypt is used first; otherwise the module's wrapper. When neither
  // exists, BLCPT01 is raised, which LoadFile and SaveFile pass on unchanged.
  const TCryptWrapper* crypt = crypt_ != nullptr ? crypt_ : Globals().Crypt;
  if (crypt == nullptr) throw TException("BLCPT01");
  return *crypt;
}

// An installation may list a layout's columns in one record ("COLUMNS=A,B"),
// each caption in a record of its own ("A=caption") and its amount columns
// in one more ("AMOUNTS=B"), instead of one FIELD record per column; the
// library reads only the latter.
static QLPropertyVector InstalledLayout(const QLPropertyVector& records) {
  // All records are merged into one key/value map, with later records overwriting earlier ones.
  QLString list;
  QLProperty values;
  for (const QLProperty& record : records)
    for (const auto& [key, value] : record) {
      values[key] = value;
      if (QLString(key).Trim() == "COLUMNS") list = value;
    }
  // Without a non-blank COLUMNS value, the records go to the library exactly as installed.
  if (list.Trim().empty()) return records;
  // Commas are added at both ends and spaces removed, so a field matches only as a whole item. For
  // example, AMOUNTS "B, C" becomes ",B,C,", which contains ",B," but not ",BC,".
  QLString amounts = "," + values.GetValue("AMOUNTS") + ",";
  amounts.erase(std::remove(amounts.begin(), amounts.end(), ' '), amounts.end());
  QLPropertyVector layout;
  // A non-blank SHEET value becomes the first record, ahead of the column records.
  if (!values.GetValue("SHEET").Trim().empty()) layout.push_back(QLProperty{{"SHEET", values.GetValue("SHEET").Trim()}});
  size_t start = 0;
  // The loop runs once past the last comma, so the final item is read; empty items between commas
  // are skipped.
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == QLString::npos) end = list.size();
    const QLString field = QLString(list.substr(start, end - start)).Trim();
    if (!field.empty()) {
      const QLString caption = values.GetValue(field).Trim();
      // A field with no caption record uses the field itself as its caption.
      QLProperty column{{"FIELD", field}, {"CAPTION", caption.empty() ? field : caption}};
      if (amounts.find("," + field + ",") != QLString::npos) column["TYPE"] = "AMOUNT";
      layout.push_back(std::move(column));
    }
    start = end + 1;
  }
  return layout;
}

QLString TFileManage::LayoutText(const QLString& formatName) {
  // Stays empty when the installation defines no records for the format, and the library then uses
  // its own layout.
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
  // The library allocates `block`, and it must be released through releaseBuffer_.
  bool ok = setFormat_(formatName.c_str(), installed.data(), installed.Length(), &block, &length, err.data());
  QLString layout;
  // The block is copied only on success and released whenever it is non-null, before any raise.
  if (block != nullptr) {
    if (ok) layout.assign(block, static_cast<size_t>(length));
    releaseBuffer_(block);
  }
  // This raise happens after the release, so a failure does not leak the block.
  if (!ok) Raise("BLFMG09", ErrorText(err, "unknown file format"));
  return layout;
}

std::vector<TFileColumn> TFileManage::Columns(const QLString& formatName) {
  QLIniPlus layout;
  layout.FromString(LayoutText(formatName));
  std::vector<TFileColumn> columns;
  // Only records with a non-blank FIELD become columns; other records of the section, such as
  // SHEET, are passed over.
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
  // The packet is read straight from the library's block, which is
  // released whatever the outcome.
  QLIniPlus packet;
  bool readFailed = false;
  QLString readError;
  if (ok) {
    try {
      // A damaged packet is recorded and raised only after the block is released.
      packet.FromXml(block != nullptr ? std::string_view(block, static_cast<size_t>(length)) : std::string_view());
    } catch (const TException& e) {
      readFailed = true;
      readError = e.Message;
    } catch (...) {
      // Any other exception releases the block before rethrowing.
      if (block != nullptr) releaseBuffer_(block);
      throw;
    }
  }
  if (block != nullptr) releaseBuffer_(block);
  // A library failure is reported ahead of a packet read error.
  if (!ok) Raise("BLFMG04", ErrorText(err, "the file manager library failed"));
  if (readFailed) Raise("BLFMG04", readError);
  // The header is record 0 of FILEHEAD.
  packet.GetRecord(kHeadSection, 0, header);
  auto data = packet.find(kDataSection);
  // A packet with no FILEDATA section loads as no records.
  records = data != packet.end() ? std::move(data->second) : QLPropertyVector();
}

void TFileManage::SaveSpreadsheet(const QLString& fileName, const QLString& formatName,
                                  const QLPropertyVector& records, const QLProperty& header) {
  // The installation's layout is registered with the library before it writes.
  LayoutText(formatName);
  QLIniPlus packet;
  packet[kHeadSection] = QLPropertyVector{header};
  packet[kDataSection] = records;
  QLString xml;
  try {
    // Header and records are sent to the library as one XML packet.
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
  // Everything is read into locals and moved to the caller only at the end, so any raise leaves
  // `records` and `header` untouched.
  QLPropertyVector read;
  QLProperty head;
  switch (FileKindOf(fileName)) {
    case TFileKind::Spreadsheet: {
      LoadSpreadsheet(fileName, formatName, read, head);
      QLString mismatch = FileHeaderMismatch(head, formatName);
      if (!mismatch.empty()) Raise("BLFMG09", mismatch);
      // Spreadsheet rows are counted only after the whole packet is read, unlike CSV, which stops
      // at the limit.
      if (read.size() > static_cast<size_t>(kMaxLoadRecords)) throw TException(TooMany());
      break;
    }
    case TFileKind::Encrypted: {
      QLString password;
      // The password is obtained before anything is read, so a cancelled dialog touches no file.
      if (!Password(key, flag, false, password)) throw TException("BLFMG07");
      std::vector<TFileColumn> columns = Columns(formatName);
      QLString sealed = ReadWhole(fileName);
      QLString plain;
      try {
        plain = Crypt().DecryptWithPassword(password, sealed);
      } catch (const TException& e) {
        // A missing crypto wrapper keeps its own code; every other decryption failure counts as a
        // wrong password or damaged file.
        if (e.Message == "BLCPT01") throw;
        Raise("BLFMG09", "密码错误或文件已损坏");
      }
      // The header is the plain text up to the first CRLF, and the CSV starts two bytes after it,
      // matching what SaveFile writes.
      size_t lineEnd = plain.find("\r\n");
      if (lineEnd == QLString::npos) Raise("BLFMG09", "加密文件没有文件头");
      head.FromString(std::string_view(plain).substr(0, lineEnd));
      QLString mismatch = FileHeaderMismatch(head, formatName);
      if (!mismatch.empty()) Raise("BLFMG09", mismatch);
      QLString ignored;
      ParseCsvRecords(std::string_view(plain).substr(lineEnd + 2), columns, formatName, read, ignored);
      if (!ignored.empty()) head[KV_FM_IGNORED_HEADINGS] = ignored;
      break;
    }
    case TFileKind::Text: {
      std::vector<TFileColumn> columns = Columns(formatName);
      QLString ignored;
      ParseCsvRecords(ReadWhole(fileName), columns, formatName, read, ignored);
      if (!ignored.empty()) head[KV_FM_IGNORED_HEADINGS] = ignored;
      // Text files carry no header, so TYPE, FILE and RECORDCOUNT are filled in here; RECORDCOUNT
      // counts only the non-blank rows that were kept.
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
  // The password, confirmed when asked for, is obtained before the header is built or anything is
  // written.
  if (kind == TFileKind::Encrypted && !Password(key, flag, true, password)) throw TException("BLFMG08");

  QLProperty header = MakeFileHeader(formatName, FileTypeOf(fileName), records.size());
  // Fields of extraHeader override the generated ones of the same name.
  for (const auto& [name, value] : extraHeader) header[name] = value;

  switch (kind) {
    case TFileKind::Spreadsheet:
      SaveSpreadsheet(fileName, formatName, records, header);
      break;
    case TFileKind::Text:
      // A text file holds only the CSV, and the header record is not written.
      WriteWhole(fileName, BuildCsv(Columns(formatName), records));
      break;
    case TFileKind::Encrypted: {
      // The header line and the CSV are joined by CRLF, which is the split LoadFile looks for.
      QLString plain = header.ToString(kFieldSeparator) + "\r\n" + BuildCsv(Columns(formatName), records);
      QLString sealed;
      try {
        sealed = Crypt().EncryptWithPassword(password, plain);
      } catch (const TException& e) {
        // A missing wrapper passes unchanged; other cipher failures become write failures
        // (BLFMG05).
        if (e.Message == "BLCPT01") throw;
        Raise("BLFMG05", e.Message);
      }
      WriteWhole(fileName, sealed);
      break;
    }
  }
  return true;
}
