#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "core/QLString.h"

// Comma-separated text as the module reads and writes batch files; the
// demo data of the server and the host are read by the same rules. Texts
// are GBK (or Big5, or UTF-8); none uses a byte below 0x40 inside a
// character of more than one byte, so quotes, commas and line ends are
// found byte by byte.

using TCsvRecord = std::vector<QLString>;

struct TCsvReadOptions {
  // A line whose first byte is "#" is a note, skipped up to its line end
  // (the demo data files carry them). Otherwise "#" is an ordinary byte.
  bool CommentLines = false;
};

// Reading: fields are separated by ","; a field that starts with a double
// quote runs to the matching closing quote, inside which a doubled quote
// stands for one quote and ",", CR and LF belong to the value (text after
// the closing quote, up to the next separator, is kept as it is; a quote
// inside an unquoted field is an ordinary byte). Outside quotes CR LF or a
// lone LF ends a record; a lone CR is part of the field. A line of no bytes
// at all is skipped; a last line without line end is a record.
//
// `onRecord` receives each record in file order (it may take the fields
// away) and returns false to stop reading. Returns false, with `error` set,
// when a quoted field is still open at the end of the text, as in a file
// cut short.
bool ReadCsv(std::string_view text, const std::function<bool(TCsvRecord& record)>& onRecord, QLString& error,
             const TCsvReadOptions& options = {});

// One field as written: unchanged unless it holds a double quote, ",", CR or
// LF; then every quote doubled, every CR LF, lone CR or lone LF made CR LF,
// and the whole enclosed in double quotes.
QLString CsvField(std::string_view value);
// Every name enclosed in double quotes (inner quotes doubled, line ends
// made CR LF), separated by ",", ending in CR LF.
QLString CsvHeading(const std::vector<QLString>& names);
// The fields of one record by CsvField, separated by ",", ending in CR LF.
void AppendCsvLine(QLString& out, const std::vector<QLString>& fields);
