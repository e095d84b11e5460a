/*
 * Reads, prints and stores the column layouts of batch file formats. ParseFormatLayout turns a
 * format's section of a QLIniPlus text into a TFormatLayout, and ToText writes it back in the same
 * record form. TFormatRegistry holds the layouts by name behind a mutex, starting from the
 * built-in texts converted from UTF-8 to GBK.
 */
#include "hostlibs/filemanage/FormatLayout.h"

#include <cstdio>
#include <cstdlib>

#include "core/CodePage.h"
#include "core/QLIniPlus.h"
#include "hostlibs/filemanage/BuiltinFormats.h"

namespace {

QLString Folded(const QLString& text) { return text.Trim().UpperCase(); }

QLString WidthText(double width) {
  char buffer[32];
  // %g drops trailing zeros: 14 gives "14", 12.5 gives "12.5".
  std::snprintf(buffer, sizeof buffer, "%g", width);
  return buffer;
}

}  // namespace

int TFormatLayout::ColumnOf(const QLString& heading) const {
  QLString wanted = Folded(heading);
  if (wanted.empty()) return -1;
  for (size_t i = 0; i < Columns.size(); ++i)
    if (Folded(Columns[i].Field) == wanted || Folded(Columns[i].Caption) == wanted) return static_cast<int>(i);
  return -1;
}

QLString TFormatLayout::ToText() const {
  QLIniPlus packet;
  QLPropertyVector records;
  // The SHEET record is written only when set, ahead of the column records.
  if (!Sheet.empty()) {
    QLProperty sheet;
    sheet["SHEET"] = Sheet;
    records.push_back(sheet);
  }
  for (const TFormatColumn& c : Columns) {
    QLProperty record;
    record["FIELD"] = c.Field;
    if (!c.Caption.empty()) record["CAPTION"] = c.Caption;
    if (c.Width > 0) record["WIDTH"] = WidthText(c.Width);
    if (c.Amount) record["TYPE"] = "AMOUNT";
    records.push_back(record);
  }
  packet.SetSection(Name, records);
  return packet.ToString();
}

bool ParseFormatLayout(const QLString& name, const QLString& text, TFormatLayout& layout) {
  QLIniPlus packet;
  packet.FromString(text);
  // A missing or empty section leaves `layout` as it was.
  if (packet.GetRecordCount(name) <= 0) return false;
  TFormatLayout parsed;
  parsed.Name = name;
  for (const QLProperty& record : packet.GetSection(name)) {
    QLString sheet = record.GetValue("SHEET").Trim();
    // A record may carry SHEET alongside FIELD, and a later SHEET overrides an earlier one.
    if (!sheet.empty()) parsed.Sheet = sheet;
    QLString field = record.GetValue("FIELD").Trim();
    if (field.empty()) continue;
    TFormatColumn column;
    column.Field = field;
    column.Caption = record.GetValue("CAPTION").Trim();
    // A missing or non-numeric WIDTH gives 0 from strtod, which keeps the default width.
    column.Width = std::strtod(record.GetValue("WIDTH").c_str(), nullptr);
    column.Amount = record.GetValue("TYPE").Trim().UpperCase() == "AMOUNT";
    parsed.Columns.push_back(column);
  }
  if (parsed.Columns.empty()) return false;
  layout = std::move(parsed);
  return true;
}

TFormatRegistry::TFormatRegistry() {
  for (const TBuiltinFormat& format : BuiltinFormats()) {
    TFormatLayout layout;
    // A built-in text that does not parse is left out, with no error.
    if (ParseFormatLayout(format.Name, Utf8ToGbk(format.Text), layout)) layouts_[layout.Name] = layout;
  }
}

bool TFormatRegistry::Find(const QLString& name, TFormatLayout& layout) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = layouts_.find(name);
  if (it == layouts_.end()) return false;
  // A copy is returned, so the caller uses it outside the lock.
  layout = it->second;
  return true;
}

void TFormatRegistry::Set(const TFormatLayout& layout) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces the whole layout of that name, built-in ones included.
  layouts_[layout.Name] = layout;
}
