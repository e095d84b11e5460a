// The plain text of an encrypted batch file, or a ".pam" file: a header
// record line, then the data. The header is read as a record line and held
// against the format it must name; the rest is read as comma-separated
// records and as ".pam" payment lines.
#include "core/CsvText.h"
#include "core/QLProperty.h"
#include "fileio/FileHeader.h"
#include "fuzz/FuzzInput.h"
#include "payment/TPayBatchFrm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = AsText(data, size);
  const size_t lineEnd = text.find("\r\n");
  std::string_view head = text.substr(0, lineEnd);
  std::string_view rest = lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 2);

  QLProperty header;
  header.FromString(head);
  FileHeaderMismatch(header, "PAYLIST");

  QLString error;
  size_t records = 0;
  ReadCsv(rest, [&](TCsvRecord&) { ++records; return true; }, error);

  const QLPropertyVector payments = TPayBatchFrm::ParsePamText(QLString(text));
  for (const QLProperty& payment : payments)
    if (payment.GetValue("OPRTYP").empty()) PropertyBroken("a .pam payment without its pay type");
  return 0;
}
