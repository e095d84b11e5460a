#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "core/QLString.h"

// One column of a batch file format.
struct TFormatColumn {
  QLString Field;    // the record key
  QLString Caption;  // the column heading
  double Width = 0;  // in characters; 0 keeps the default
  bool Amount = false;  // TYPE=AMOUNT: written as numbers in spreadsheets
};

// The column layout a format name selects (contracts/FileManageContract.h
// describes its text form). Texts are GBK.
struct TFormatLayout {
  QLString Name;
  QLString Sheet;  // the data sheet's name; the format name when not set
  std::vector<TFormatColumn> Columns;

  // The column whose field or caption is `heading` (blanks around it and
  // the case of ASCII letters do not matter); -1 when none.
  int ColumnOf(const QLString& heading) const;
  // The line form: "[NAME]", the SHEET record, one record per column.
  QLString ToText() const;
};

// Reads the layout of `name` from a text that holds its section among
// others (a whole "FILEMANAGE.INI" or one data file). False when the text
// has no such section or the section names no column; a column record
// without FIELD is ignored.
bool ParseFormatLayout(const QLString& name, const QLString& text, TFormatLayout& layout);

// The layouts a library knows: the built-in ones, and those set since.
// Thread-safe.
class TFormatRegistry {
 public:
  // Holds the built-in layouts (hostlibs/filemanage/BuiltinFormats.h).
  TFormatRegistry();

  bool Find(const QLString& name, TFormatLayout& layout) const;
  void Set(const TFormatLayout& layout);

 private:
  mutable std::mutex mutex_;
  std::map<QLString, TFormatLayout, QLStringLess> layouts_;
};
