/*
 * Drives the file and folder dialogs and the filter logic behind them. A filter is split at "|"
 * into (description, pattern) pairs, and each pattern is split at ";" into extensions. The suffix
 * of the proposed name picks the pair shown first. OpenFileDlg fills a TFileDialog model and shows
 * it modally through WindowSystem. For saves it then appends the chosen pair's extension and asks
 * before overwriting an existing file.
 */
#include "fileio/FileDialog.h"

#include <vector>

#include "comm/ResourceText.h"
#include "core/TException.h"
#include "fileio/FileFunctions.h"

namespace {

std::vector<QLString> Split(const QLString& text, char separator) {
  std::vector<QLString> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    // Empty parts are kept, so "a||b" gives three parts and Pairs can see the gap.
    parts.push_back(text.substr(start, at == QLString::npos ? QLString::npos : at - start));
    if (at == QLString::npos) break;
    start = at + 1;
  }
  return parts;
}

// The pairs of a filter as (description, pattern). An empty part where a
// description belongs ("...|*.txt||All files (*.*)|*.*") is passed over, so
// the pairs after it are still offered.
std::vector<std::pair<QLString, QLString>> Pairs(const QLString& filter) {
  std::vector<QLString> parts = Split(filter, '|');
  std::vector<std::pair<QLString, QLString>> pairs;
  // "Text files (*.txt)|*.txt||All files (*.*)|*.*" splits into five parts. Part 2 is empty and
  // skipped, which gives two pairs. A final part without a partner is dropped.
  for (size_t i = 0; i + 1 < parts.size();) {
    if (parts[i].empty()) {
      ++i;
      continue;
    }
    pairs.emplace_back(parts[i], parts[i + 1]);
    i += 2;
  }
  return pairs;
}

// The extensions a pattern names, in capitals ("*" for "*.*").
std::vector<QLString> Extensions(const QLString& pattern) {
  std::vector<QLString> out;
  for (const QLString& one : Split(pattern, ';')) {
    QLString p = one.Trim();
    // The text after the last dot is taken, so "*.*" yields "*", and a part without a dot adds
    // nothing.
    size_t dot = p.rfind('.');
    if (dot == QLString::npos) continue;
    out.push_back(QLString(p.substr(dot + 1)).UpperCase());
  }
  return out;
}

int MatchingPair(const QLString& fileName, const QLString& filter) {
  QLString suffix = GetSuffix(fileName).UpperCase();
  auto pairs = Pairs(filter);
  int any = 0;
  for (size_t i = 0; i < pairs.size(); ++i)
    for (const QLString& ext : Extensions(pairs[i].second)) {
      // An exact suffix match wins at once, while the first "*" pair is only remembered, and 0
      // means neither was found. An empty suffix never matches, so a name without one falls to the
      // "*" pair or to 0.
      if (!suffix.empty() && ext == suffix) return static_cast<int>(i) + 1;
      if (ext == "*" && any == 0) any = static_cast<int>(i) + 1;
    }
  return any;
}

QLString Folder(const QLString& fileName) {
  size_t slash = fileName.rfind('/');
  // The slash is kept, so "/a/b.txt" gives "/a/".
  return slash == QLString::npos ? QLString() : fileName.substr(0, slash + 1);
}

int Charset() {
  try {
    // When the charset cannot be read, GBK is assumed, which selects the Chinese question.
    return GetCurrentCharset();
  } catch (const TException&) {
    return kCharsetGbk;
  }
}

}  // namespace

QLString GetSuffix(const QLString& fileName) {
  size_t slash = fileName.rfind('/');
  size_t dot = fileName.rfind('.');
  // A dot before the last slash belongs to a folder name, so "dir.v2/file" has no suffix.
  if (dot == QLString::npos || (slash != QLString::npos && dot < slash)) return QLString();
  return fileName.substr(dot + 1);
}

QLString GetFilterExtension(const QLString& filter, int index) {
  auto pairs = Pairs(filter);
  if (index < 1 || index > static_cast<int>(pairs.size())) return QLString();
  for (const QLString& one : Split(pairs[index - 1].second, ';')) {
    QLString p = one.Trim();
    size_t dot = p.rfind('.');
    if (dot == QLString::npos) continue;
    // The first pattern with a dot decides: a "*" after that dot gives the empty text without
    // looking at further patterns.
    if (p.compare(dot + 1, QLString::npos, "*") == 0) return QLString();
    return QLString(p.substr(dot + 1));
  }
  return QLString();
}

int DefaultFilterIndex(const QLString& fileName, const QLString& filter) {
  int index = MatchingPair(fileName, filter);
  return index > 0 ? index : 1;
}

QLString DefaultFilter(const QLString& fileName, const QLString& filter) {
  int index = MatchingPair(fileName, filter);
  if (index == 0) return QLString();
  auto pair = Pairs(filter)[index - 1];
  return pair.first + "|" + pair.second;
}

bool AskOverwrite(const QLString& fileName) {
  QLString question = "文件存在，是否要覆盖？";
  int charset = Charset();
  if (charset == kCharsetEnglish) {
    question = fileName + " exists, replace it or not?";
  } else if (charset == kCharsetBig5) {
    try {
      // If mapping fails, the GBK question is shown unchanged.
      question = GetMappedString(question);
    } catch (const TException&) {
    }
  }
  return WindowSystem().MessageBox(question, QLString(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool OpenFileDlg(QLHandle owner, bool save, const QLString& filter, QLString& fileName, const QLString& initialDir,
                 const QLString& title) {
  (void)owner;  // the window system places dialogs over the active window
  TFileDialog dialog(save);
  dialog.Title = title;
  dialog.Filter = filter;
  // For "report.XLSX" and kSpreadsheetFilter, MatchingPair finds "XLSX" in pair 2, so the dialog
  // opens on that pair.
  dialog.FilterIndex = DefaultFilterIndex(fileName, filter);
  dialog.InitialDir = initialDir.empty() ? Folder(fileName) : initialDir;
  dialog.FileName = fileName;
  if (WindowSystem().ShowWindow(dialog, true) != IDOK) return false;
  QLString chosen = dialog.FileName.Trim();
  if (chosen.empty()) return false;
  if (save) {
    if (GetSuffix(chosen).empty()) {
      // The FilterIndex read here is the one left after the dialog ran, so the pair the operator
      // picked supplies the extension, not the default pair.
      QLString ext = GetFilterExtension(filter, dialog.FilterIndex);
      if (!ext.empty()) chosen += "." + ext;
    }
    // The check runs after the extension is added, so the name tested is the one that would be
    // written. Answering no cancels the call and leaves fileName as it was passed.
    if (IsFileExist(chosen) && !AskOverwrite(chosen)) return false;
  }
  fileName = chosen;
  return true;
}

QLString GetDirectory(const QLString& title, const QLString& initialDir) {
  TDirectoryDialog dialog;
  dialog.Title = title;
  dialog.Directory = initialDir;
  if (WindowSystem().ShowWindow(dialog, true) != IDOK) return QLString();
  QLString chosen = dialog.Directory.Trim();
  if (chosen.empty()) return QLString();
  // A slash is appended only when missing, so "/tmp" and "/tmp/" both give "/tmp/".
  if (chosen.back() != '/') chosen += '/';
  return chosen;
}
