// Batch text files, the demo data and the plain text of encrypted files are
// read as comma-separated text.
#include <vector>

#include "core/CsvText.h"
#include "fuzz/FuzzInput.h"

namespace {

// A record writes and reads back to the same fields, unless a line end is
// in a value (written as CR LF, so a lone CR or LF changes) or the record is
// one empty field (an empty line, which a reader skips).
bool SurvivesWriting(const TCsvRecord& record) {
  if (record.size() == 1 && record[0].empty()) return false;
  for (const QLString& field : record)
    if (field.find_first_of("\r\n") != QLString::npos) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = AsText(data, size);
  TCsvReadOptions options;
  options.CommentLines = (TakeSelector(text) & 1) != 0;

  std::vector<TCsvRecord> records;
  QLString error;
  ReadCsv(text, [&](TCsvRecord& record) { records.push_back(record); return true; }, error, options);

  QLString written;
  std::vector<TCsvRecord> kept;
  for (const TCsvRecord& record : records) {
    if (!SurvivesWriting(record)) continue;
    AppendCsvLine(written, record);
    kept.push_back(record);
  }
  std::vector<TCsvRecord> reread;
  if (!ReadCsv(written, [&](TCsvRecord& record) { reread.push_back(record); return true; }, error))
    PropertyBroken("written CSV does not read");
  if (reread != kept) PropertyBroken("CSV fields changed by writing and reading");
  return 0;
}
