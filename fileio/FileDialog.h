#pragma once

#include "core/QLString.h"
#include "platform/WindowModel.h"
#include "platform/WindowSystem.h"

// File dialog filters: pairs of a description and a pattern, all joined by
// "|"; a pattern may list several "*.ext" joined by ";".
inline constexpr const char* kBatchPayFilter =
    "Excel 97-2003 files (*.xls)|*.xls|Excel files (*.xlsx)|*.xlsx|Text files (*.txt)|*.txt|QOR files "
    "(*.pam)|*.pam|QLCrypt files (*.Etxt)|*.Etxt";
inline constexpr const char* kBatchFileFilter =
    "Excel 97-2003 files (*.xls)|*.xls|Excel files (*.xlsx)|*.xlsx|Text files (*.txt)|*.txt|QLCrypt files "
    "(*.Etxt)|*.Etxt";
inline constexpr const char* kSpreadsheetFilter = "Excel 97-2003 files (*.xls)|*.xls|Excel files (*.xlsx)|*.xlsx";
inline constexpr const char* kXlsOnlyFilter = "Excel files (*.xls)|*.xls";
inline constexpr const char* kTextFirstFilter =
    "Text files (*.txt)|*.txt|Excel 97-2003 files (*.xls)|*.xls|Excel files (*.xlsx)|*.xlsx";
inline constexpr const char* kAgentFileFilter = "Text Files(*.txt)|*.txt|CSV Files(*.csv)|*.csv";
inline constexpr const char* kAgentTextFilter = "文本文件(*.txt)|*.txt";
inline constexpr const char* kAgentTextCsvFilter = "文本文件(*.txt;*.csv)|*.txt;*.csv";
inline constexpr const char* kIniFilter = "Ini files (*.ini)|*.ini";
inline constexpr const char* kAnyFileFilter = "Any files (*.*)|*.*";
inline constexpr const char* kTextOrAllFilter = "Text files (*.txt)|*.txt||All files (*.*)|*.*";

// The suffix of a file name: what follows the last "." of its last part,
// as written; empty when there is none.
QLString GetSuffix(const QLString& fileName);
// The extension of the pattern of pair `index` (1 for the first pair):
// "*.xls" gives "xls", "*.txt;*.csv" its first, "xls"; "*.*", an empty
// pair or an index out of range give the empty text.
QLString GetFilterExtension(const QLString& filter, int index);
// The number (from 1) of the first pair whose pattern holds the suffix of
// `fileName`, letters compared without case ("*.*" holds any suffix, but
// only when no pair names it); 1 when none does.
int DefaultFilterIndex(const QLString& fileName, const QLString& filter);
// That pair itself, "description|pattern"; the empty text when no pair
// holds the suffix.
QLString DefaultFilter(const QLString& fileName, const QLString& filter);

// The model of a file dialog ("TOpenDialog", "TSaveDialog"): the window
// system shows it modally; its renderer (or a headless script) fills in
// FileName and FilterIndex and ends the modal run with IDOK, or with
// anything else to cancel.
class TFileDialog : public TWindowModel {
 public:
  explicit TFileDialog(bool save) : save_(save) {}
  QLString ClassName() const override { return save_ ? "TSaveDialog" : "TOpenDialog"; }
  QLString Caption() const override { return Title; }
  bool IsSave() const { return save_; }

  QLString Title;
  QLString Filter;
  int FilterIndex = 1;
  QLString InitialDir;
  QLString FileName;

 private:
  bool save_;
};

// The model of a folder chooser ("TDirectoryDialog"), shown like the file
// dialog; Directory holds the choice.
class TDirectoryDialog : public TWindowModel {
 public:
  QLString ClassName() const override { return "TDirectoryDialog"; }
  QLString Caption() const override { return Title; }
  QLString Title;
  QLString Directory;
};

// Lets the operator choose a file; false when cancelled. `fileName` gives
// the name proposed (its folder, when `initialDir` is empty, is where the
// dialog starts; its suffix chooses the filter pair shown first) and
// receives the choice. Saving: a name without suffix gets the extension of
// the chosen pair; a file that exists is overwritten only when the operator
// answers yes to AskOverwrite.
bool OpenFileDlg(QLHandle owner, bool save, const QLString& filter, QLString& fileName,
                 const QLString& initialDir = QLString(), const QLString& title = QLString());
// The question before an existing file is overwritten: "文件存在，是否要
// 覆盖？" (or, for an English operator, the file name followed by " exists,
// replace it or not?"), yes or no, no being the default. True for yes.
bool AskOverwrite(const QLString& fileName);
// A folder chosen by the operator, ending in "/"; the empty text when
// cancelled.
QLString GetDirectory(const QLString& title, const QLString& initialDir = QLString());
