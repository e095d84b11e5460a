#pragma once

#include <vector>

#include "contracts/FileManageContract.h"
#include "core/QLPropertyVector.h"

class TCryptWrapper;

// What a file name's extension (in capitals) makes of a file: "XLS" and
// "XLSX" are spreadsheets, read and written by the file manager library;
// an extension beginning with "E" (".Etxt") is an encrypted text file;
// everything else (".csv", ".txt", no extension) is text.
enum class TFileKind { Spreadsheet, Text, Encrypted };
TFileKind FileKindOf(const QLString& fileName);
// The extension in capitals, without the dot.
QLString FileTypeOf(const QLString& fileName);

// One column of a format's layout.
struct TFileColumn {
  QLString Field;
  QLString Caption;
};

// LoadFile's `flag`: never ask for a missing password (a script or a
// caller that asked already); the load then stops with "BLFMG07".
inline constexpr int kFileNoPasswordDialog = 1;

// The module's file manager object: batch files of a format (".xls",
// ".xlsx", ".csv"/".txt", ".Etxt") read into records and written from
// them. One exists per module (Globals().FileManage), built at module
// initialisation from the file manager and spreadsheet library handles.
//
// Every failure raises TException with a message code; the caller's list
// is left as it was:
//   BLFMG01  an entry of the file manager library is missing (construction)
//   BLFMG02  the library does not start (construction)
//   BLFMG04  ;reason   the file cannot be read: missing, unreadable, not a
//                      spreadsheet, damaged, or a library failure
//   BLFMG06  ;9999     more data records than a load accepts
//   BLFMG07            an encrypted file and no password
//   BLFMG09  ;reason   the content is not a file of the format: its header
//                      names another version or format, no column of the
//                      layout is found, a quoted field is cut short, or an
//                      encrypted file does not decrypt (wrong password,
//                      changed or cut short)
//   BLFMG05  ;reason   the file cannot be written
//   BLFMG08            an encrypted file is to be saved and no password
// Password rules of the dialog: "BLPWC01", "BLPWC02", "BLPWC03".
class TFileManage {
 public:
  static constexpr int kMaxLoadRecords = 9999;

  TFileManage(void* fileManageHandle, void* excelHandle);
  TFileManage(const TFileManage&) = delete;
  TFileManage& operator=(const TFileManage&) = delete;

  void* ExcelHandle() const { return excelHandle_; }
  // The crypto wrapper used for ".Etxt" files; until one is set, the
  // module's (Globals().Crypt). The wrapper stays the caller's.
  void SetCrypt(const TCryptWrapper* crypt) { crypt_ = crypt; }

  // Reads `fileName` as a file of `formatName` into `records` (one per data
  // row, file order, keyed by the layout's fields) and `header`. A
  // spreadsheet or encrypted file's header must be that of the format
  // (VERSION "2.0", TYPE the format name); a text file has none and gets
  // TYPE, FILE and RECORDCOUNT. `key` is the password of an encrypted file;
  // without one the password dialog asks, unless `flag` holds
  // kFileNoPasswordDialog. Headings that name no column of the layout are
  // not read; `header` then lists them with their places under
  // KV_FM_IGNORED_HEADINGS. Returns true; failures raise (above).
  bool LoadFile(const QLString& fileName, const QLString& formatName, QLPropertyVector& records, QLProperty& header,
                const QLString& key = QLString(), int flag = 0);

  // Writes `records` to `fileName` as a file of `formatName`, columns in
  // the layout's order, with the header record (MakeFileHeader) to which
  // the fields of `extraHeader` (a window's COUNT, SUM ...) are added. An
  // encrypted file takes `key` or, without one, the password the dialog
  // asks for with confirmation. A file that existed is replaced only once
  // the new one is complete. Returns true; failures raise (above).
  bool SaveFile(const QLString& fileName, const QLString& formatName, const QLPropertyVector& records,
                const QLProperty& extraHeader = QLProperty(), const QLString& key = QLString(), int flag = 0);

  // The layout of a format: the installation's definition (section
  // `formatName` of "SysProp::FileManage") handed to the library when it has
  // one, else the library's own. An unknown format raises "BLFMG09  ;...".
  std::vector<TFileColumn> Columns(const QLString& formatName);

 private:
  QLString LayoutText(const QLString& formatName);
  void LoadSpreadsheet(const QLString& fileName, const QLString& formatName, QLPropertyVector& records,
                       QLProperty& header);
  void SaveSpreadsheet(const QLString& fileName, const QLString& formatName, const QLPropertyVector& records,
                       const QLProperty& header);
  // Raises TException("BLCPT01") when there is none.
  const TCryptWrapper& Crypt() const;

  void* excelHandle_;
  const TCryptWrapper* crypt_ = nullptr;
  QLFmInitDll initDll_;
  QLFmLoadExcelFile loadExcelFile_;
  QLFmSaveExcelFile saveExcelFile_;
  QLFmSetFormat setFormat_;
  QLFmReleaseBuffer releaseBuffer_;
};
