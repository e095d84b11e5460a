// Makes the empty batch file of a format: the heading row of its layout and
// a header record that the import accepts, so the operator fills in rows
// and imports the file as it is.
//   kv_make_templates OUTPUT.xls FORMAT
#include <cstdio>
#include <exception>

#include "hostlibs/excel/Spreadsheet.h"
#include "hostlibs/filemanage/BatchWorkbook.h"
#include "hostlibs/filemanage/FormatLayout.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kv_make_templates OUTPUT.xls|OUTPUT.xlsx FORMAT\n");
    return 2;
  }
  try {
    TFormatLayout layout;
    if (!TFormatRegistry().Find(argv[2], layout)) {
      std::fprintf(stderr, "kv_make_templates: unknown format %s\n", argv[2]);
      return 1;
    }
    QLString path = argv[1];
    QLString ext = path.SubString(path.rfind('.') + 2, path.Length()).UpperCase();
    QLProperty header;
    header["VERSION"] = "2.0";
    header["TYPE"] = layout.Name;
    header["FILE"] = ext;
    header["RECORDCOUNT"] = "0";
    WriteSpreadsheetGbk(argv[1], BuildBatchWorkbook(layout, header, {}));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kv_make_templates: %s\n", e.what());
    return 1;
  }
}
