// A batch file layout as an installation defines it: read from its section
// of a text of sections, and what it writes back reads as the same layout.
#include "fuzz/FuzzInput.h"
#include "hostlibs/filemanage/FormatLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = AsText(data, size);
  const uint8_t selector = TakeSelector(text);
  static const char* const kNames[] = {"PAYLIST", "INNER_PAYLIST", "X"};
  const QLString name = kNames[selector % 3];

  TFormatLayout layout;
  if (!ParseFormatLayout(name, QLString(text), layout)) return 0;
  TFormatLayout again;
  if (!ParseFormatLayout(name, layout.ToText(), again)) PropertyBroken("a written layout does not read");
  if (again.Columns.size() != layout.Columns.size()) PropertyBroken("a written layout lost columns");
  for (size_t i = 0; i < layout.Columns.size(); ++i)
    if (again.Columns[i].Field != layout.Columns[i].Field) PropertyBroken("a written layout changed a field");
  return 0;
}
