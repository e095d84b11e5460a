#pragma once

#include <string>

#include "core/QLPropertyVector.h"
#include "fuzz/FuzzInput.h"
#include "hostlibs/excel/Spreadsheet.h"
#include "hostlibs/filemanage/BatchWorkbook.h"
#include "hostlibs/filemanage/BuiltinFormats.h"
#include "hostlibs/filemanage/FormatLayout.h"

// A workbook file as the batch import reads it: the reader of its kind,
// the code-page conversion of its texts, then the rows matched to the
// batch payment layout. Readers refuse a damaged file with an exception.
template <typename Reader>
int FuzzWorkbookFile(std::string_view bytes, const char* suffix, Reader read) {
  static TScratchFile file(suffix);
  static TFormatRegistry formats;
  const std::string& path = file.Write(bytes);
  try {
    read(path);
  } catch (const std::exception&) {
  }
  try {
    TWorkbook book = ReadSpreadsheetGbk(path);
    TFormatLayout layout;
    if (!formats.Find("PAYLIST", layout)) PropertyBroken("no batch payment layout");
    QLProperty header;
    QLPropertyVector records;
    ReadBatchWorkbook(book, layout, header, records);
  } catch (const std::exception&) {
  }
  return 0;
}
