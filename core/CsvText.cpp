/*
 * Reads comma-separated text into records handed one at a time to a callback, and writes single
 * fields, a heading and record lines back. ReadCsv walks the bytes with three flags: inside an
 * open quote, bytes of the current field read, and bytes of the current line read. Runs of
 * ordinary bytes and quoted bodies are copied in bulk rather than byte by byte. On the writing
 * side AppendField quotes a field only when it needs it, while CsvHeading always quotes, and both
 * share AppendQuotedBody.
 */
#include "core/CsvText.h"

namespace {

// CR LF, lone CR and lone LF all made CR LF; quotes doubled.
void AppendQuotedBody(QLString& out, std::string_view value) {
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '"') {
      out += "\"\"";
    } else if (c == '\r') {
      out += "\r\n";
      // Skipping the LF after a CR keeps CR LF as one line end, so "a\r\nb" stays "a\r\nb" rather
      // than gaining a second CR LF.
      if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out.push_back(c);
    }
  }
}

// The bytes that end a run of ordinary bytes outside quotes.
bool IsSpecial(char c) { return c == ',' || c == '\r' || c == '\n' || c == '"'; }

void AppendField(QLString& out, std::string_view value) {
  // A field such as "abc" is written bare, while "a,b" becomes "\"a,b\"".
  if (value.find_first_of("\",\r\n") == std::string_view::npos) {
    out.append(value);
    return;
  }
  out.push_back('"');
  AppendQuotedBody(out, value);
  out.push_back('"');
}

}  // namespace

bool ReadCsv(std::string_view text, const std::function<bool(TCsvRecord& record)>& onRecord, QLString& error,
             const TCsvReadOptions& options) {
  TCsvRecord record;
  QLString field;
  bool quoted = false;   // inside an opened quote
  bool inField = false;  // bytes of the current field were read
  bool inLine = false;   // bytes of the current line were read
  const size_t n = text.size();
  size_t i = 0;
  // The last field is pushed even when empty, so "a,\n" gives the two fields "a" and "". The flags
  // are reset so the next line starts fresh.
  auto endRecord = [&]() -> bool {
    record.push_back(std::move(field));
    field.clear();
    bool go = onRecord(record);
    record.clear();
    inField = inLine = false;
    return go;
  };
  while (i < n) {
    char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < n && text[i + 1] == '"') {
          field.push_back('"');
          i += 2;
        } else {
          quoted = false;
          ++i;
        }
        continue;
      }
      // Without a further quote the rest of the text goes into the field and the loop ends with
      // quoted still set, which leads to the unclosed-quote error.
      size_t next = text.find('"', i);
      if (next == std::string_view::npos) next = n;
      field.append(text.substr(i, next - i));
      i = next;
      continue;
    }
    // inLine is false only before the first byte of a line, so a "#" after a comma or inside a
    // field is ordinary.
    if (c == '#' && !inLine && options.CommentLines) {
      size_t end = text.find('\n', i);
      i = end == std::string_view::npos ? n : end + 1;
      continue;
    }
    switch (c) {
      case ',':
        record.push_back(std::move(field));
        field.clear();
        inField = false;
        inLine = true;
        ++i;
        continue;
      case '\n':
        ++i;
        // A line end on a line of no bytes gives no record. A false from the callback still ends
        // the read as a success.
        if (inLine && !endRecord()) return true;
        continue;
      case '\r':
        if (i + 1 < n && text[i + 1] == '\n') {
          i += 2;
          if (inLine && !endRecord()) return true;
          continue;
        }
        // A lone CR falls through to the append below and becomes part of the field.
        break;
      case '"':
        // A quote opens quoting only at a field's start. Tracing "ab"c: the quote opens, ab is
        // read, the next quote closes, and c is appended, giving abc.
        if (!inField) {
          quoted = true;
          inField = inLine = true;
          ++i;
          continue;
        }
        break;
      default: {
        // Copy a run of ordinary bytes at once.
        size_t next = i + 1;
        while (next < n && !IsSpecial(text[next])) ++next;
        field.append(text.substr(i, next - i));
        inField = inLine = true;
        i = next;
        continue;
      }
    }
    field.push_back(c);
    inField = inLine = true;
    ++i;
  }
  // Records already passed to the callback stay delivered; the open record is not.
  if (quoted) {
    error = "unclosed quote";
    return false;
  }
  // A text ending in "a," still yields the record "a" and "".
  if (inLine) endRecord();
  return true;
}

QLString CsvField(std::string_view value) {
  QLString out;
  AppendField(out, value);
  return out;
}

QLString CsvHeading(const std::vector<QLString>& names) {
  QLString out;
  for (size_t i = 0; i < names.size(); ++i) {
    // Names {"a","b"} give "\"a\",\"b\"\r\n"; even an empty name is quoted.
    if (i) out.push_back(',');
    out.push_back('"');
    AppendQuotedBody(out, names[i]);
    out.push_back('"');
  }
  out += "\r\n";
  return out;
}

void AppendCsvLine(QLString& out, const std::vector<QLString>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out.push_back(',');
    AppendField(out, fields[i]);
  }
  // With no fields, or one empty field, the line is only CR LF, which ReadCsv skips as an empty
  // line.
  out += "\r\n";
}
