/*
 * Loads, checks, edits and saves the print layouts of one voucher section, stored as the file
 * "<section>.ini" in a given folder. Load parses the text with QLIniPlus, takes the layout order
 * from the section headers as they appear, and splits each section's records into a paper record
 * (no FIELD) and field records. Check bounds every layout at the end of each load and before each
 * save. Save writes Text to a ".new" file and renames it over the old one. ApplyAdjustments sets
 * positions from LAYOUT.FIELD=X,Y lines on a copy and keeps that copy only if Check passes.
 */
#include "hostlibs/print/PrintLayout.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/QLIniPlus.h"
#include "core/QLProperty.h"

namespace {

// A missing or blank value gives the fallback. Otherwise the whole text must parse to a finite
// number: "12.5mm" or "inf" throws "bad number X=12.5mm" or "bad number X=inf".
double Number(const QLProperty& record, std::string_view key, double fallback) {
  const QLString text = record.GetValue(key).Trim();
  if (text.empty()) return fallback;
  try {
    size_t used = 0;
    const double value = std::stod(std::string(text), &used);
    if (used != text.size() || !std::isfinite(value)) throw std::invalid_argument("not a number");
    return value;
  } catch (const std::exception&) {
    throw std::runtime_error("bad number " + std::string(key) + "=" + std::string(text));
  }
}

// Only spaces, tabs and CR are trimmed; the CR left by getline on CRLF lines goes too.
std::string Trimmed(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\r')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
  return std::string(text.substr(begin, end - begin));
}

// The section headers of a line-form text, in file order.
std::vector<std::string> HeadersInOrder(const std::string& text) {
  std::vector<std::string> names;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::string t = Trimmed(line);
    // A header needs at least one character between the brackets: "[A]" gives "A", and "[]" is
    // skipped.
    if (t.size() > 2 && t.front() == '[' && t.back() == ']') names.push_back(t.substr(1, t.size() - 2));
  }
  return names;
}

}  // namespace

TLayoutField* TLayout::FindField(std::string_view field) {
  for (TLayoutField& f : Fields)
    if (f.Field == field) return &f;
  return nullptr;
}

bool IsLayoutName(std::string_view name) {
  // Accepts 1 to 40 characters of A-Z, 0-9 and '_', so lower case, dots and path separators are
  // rejected; a section name is built into a file name.
  if (name.empty() || name.size() > 40) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

std::string FormatMillimetres(double value) {
  char text[32];
  // Rounds to a tenth before printing: 12.34 gives "12.3" and 12.0 gives "12". For -0.04 it prints
  // "-0.0", trims that to "-0", then turns it into "0".
  std::snprintf(text, sizeof text, "%.1f", std::round(value * 10) / 10);
  std::string s(text);
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  if (s == "-0") s = "0";
  return s;
}

QLProperty TLayoutFile::FieldRecord(const TLayoutField& f) {
  QLProperty r;
  r["FIELD"] = f.Field;
  r["X"] = FormatMillimetres(f.X);
  r["Y"] = FormatMillimetres(f.Y);
  r["W"] = FormatMillimetres(f.W);
  r["H"] = FormatMillimetres(f.H);
  r["FONT"] = f.Font;
  // SIZE goes through the same formatting, so font sizes are stored to one decimal.
  r["SIZE"] = FormatMillimetres(f.Size);
  r["ALIGN"] = std::string(1, f.Align);
  return r;
}

TLayoutField TLayoutFile::FieldFromRecord(const QLProperty& record) {
  TLayoutField f;
  f.Field = record.GetValue("FIELD").Trim();
  f.X = Number(record, "X", 0);
  f.Y = Number(record, "Y", 0);
  // Missing values default to W 40, H 6 and SIZE 10.
  f.W = Number(record, "W", 40);
  f.H = Number(record, "H", 6);
  f.Font = record.GetValue("FONT").Trim();
  f.Size = Number(record, "SIZE", 10);
  const QLString align = record.GetValue("ALIGN").Trim().UpperCase();
  // Any ALIGN other than C or R, including an empty one, becomes 'L'.
  f.Align = align == "C" || align == "R" ? align[0] : 'L';
  return f;
}

TLayoutFile TLayoutFile::Load(const std::filesystem::path& folder, const std::string& section) {
  if (!IsLayoutName(section)) throw std::runtime_error("unknown voucher section " + section);
  TLayoutFile file;
  file.section_ = section;
  file.path_ = folder / (section + ".ini");
  std::ifstream in(file.path_, std::ios::binary);
  if (!in) throw std::runtime_error("no layout file for " + section);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QLIniPlus packet;
  packet.FromString(text);
  for (const std::string& key : HeadersInOrder(text)) {
    // Headers that are not layout names are skipped, and so is a repeated header of a key already
    // taken.
    if (!IsLayoutName(key) || file.Find(key) != nullptr) continue;
    TLayout layout;
    layout.Key = key;
    for (const QLProperty& record : packet.GetSection(key)) {
      // A record without FIELD is the paper record; a missing WIDTH or HEIGHT keeps the current
      // value, and a later such record overwrites Descript.
      if (record.GetValue("FIELD").Trim().empty()) {
        layout.Descript = record.GetValue("DESCRIPT").Trim();
        layout.Width = Number(record, "WIDTH", layout.Width);
        layout.Height = Number(record, "HEIGHT", layout.Height);
      } else {
        layout.Fields.push_back(FieldFromRecord(record));
      }
    }
    file.layouts_.push_back(std::move(layout));
  }
  if (file.layouts_.empty()) throw std::runtime_error("no layout in the file of " + section);
  // A file that loads but breaks a rule throws here, so no unchecked layouts are returned.
  file.Check();
  return file;
}

TLayout* TLayoutFile::Find(std::string_view key) {
  // An empty key picks the first layout, or null when there are none.
  if (key.empty()) return layouts_.empty() ? nullptr : &layouts_.front();
  for (TLayout& l : layouts_)
    if (l.Key == key) return &l;
  return nullptr;
}

void TLayoutFile::Check() const {
  for (const TLayout& l : layouts_) {
    if (l.Width <= 0 || l.Height <= 0) throw std::runtime_error("layout " + std::string(l.Key) + " has no paper size");
    for (const TLayoutField& f : l.Fields) {
      const std::string name = std::string(l.Key) + "." + std::string(f.Field);
      if (f.Field.empty()) throw std::runtime_error("a field of " + std::string(l.Key) + " has no key");
      // Allows 0.05 mm for rounding: on paper 210 wide, X 170 with W 40.04 ends at 210.04 and
      // passes.
      if (f.X < 0 || f.Y < 0 || f.W <= 0 || f.H <= 0 || f.X + f.W > l.Width + 0.05 || f.Y + f.H > l.Height + 0.05)
        throw std::runtime_error("field " + name + " lies outside the paper");
      // Font sizes from 4 to 72 inclusive are accepted.
      if (f.Size < 4 || f.Size > 72) throw std::runtime_error("field " + name + " has a bad font size");
    }
  }
}

std::string TLayoutFile::Text() const {
  // Writes a leading comment line, and every line ends in CRLF.
  std::string out = "; Layouts of " + section_ + ": millimetres from the top left corner of the form.\r\n";
  for (const TLayout& l : layouts_) {
    out += "[" + std::string(l.Key) + "]\r\n";
    QLProperty head;
    head["DESCRIPT"] = l.Descript;
    head["WIDTH"] = FormatMillimetres(l.Width);
    head["HEIGHT"] = FormatMillimetres(l.Height);
    out += std::string(head.ToString()) + "\r\n";
    for (const TLayoutField& f : l.Fields) out += std::string(FieldRecord(f).ToString()) + "\r\n";
  }
  return out;
}

void TLayoutFile::Save() const {
  Check();
  // The new text goes to "<path>.new" first, so the old file stays whole until the rename.
  const std::filesystem::path temporary = path_.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    const std::string text = Text();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    // The stream is flushed and checked before it is closed at the end of the block.
    if (!out) throw std::runtime_error("cannot write the layout file of " + section_);
  }
  std::error_code error;
  // The rename replaces the existing layout file; a failure is reported with the system message.
  std::filesystem::rename(temporary, path_, error);
  if (error) throw std::runtime_error("cannot replace the layout file of " + section_ + ": " + error.message());
}

bool ApplyAdjustments(TLayoutFile& file, std::string_view text, std::string& error) {
  std::vector<TLayout> changed = file.Layouts();
  std::istringstream in{std::string(text)};
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::string t = Trimmed(line);
    // Blank lines and lines starting with ';' or '#' are skipped.
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    const size_t dot = t.find('.');
    const size_t equal = t.find('=');
    const size_t comma = t.find(',', equal == std::string::npos ? 0 : equal);
    // The dot must come before '=': "A=1.5,2" fails because its only dot lies after '='.
    if (dot == std::string::npos || equal == std::string::npos || comma == std::string::npos || dot > equal) {
      error = "line " + std::to_string(number) + " is not LAYOUT.FIELD=X,Y";
      return false;
    }
    const std::string layoutKey = Trimmed(t.substr(0, dot));
    const std::string field = Trimmed(t.substr(dot + 1, equal - dot - 1));
    TLayout* layout = nullptr;
    for (TLayout& l : changed)
      if (l.Key == layoutKey) layout = &l;
    // Keys of layouts not in this file are skipped, so one adjustment text can cover several
    // sections.
    if (layout == nullptr) continue;  // another section's layout
    TLayoutField* f = layout->FindField(field);
    if (f == nullptr) {
      error = "line " + std::to_string(number) + ": layout " + layoutKey + " has no field " + field;
      return false;
    }
    try {
      size_t usedX = 0, usedY = 0;
      const std::string xs = Trimmed(t.substr(equal + 1, comma - equal - 1));
      const std::string ys = Trimmed(t.substr(comma + 1));
      const double x = std::stod(xs, &usedX);
      const double y = std::stod(ys, &usedY);
      // Both numbers must fill their whole text: "A.B=12,5" gives X 12 and Y 5, while "A.B=1x,2"
      // fails.
      if (usedX != xs.size() || usedY != ys.size()) throw std::invalid_argument("x");
      f->X = x;
      f->Y = y;
    } catch (const std::exception&) {
      error = "line " + std::to_string(number) + ": the position is not two numbers";
      return false;
    }
  }
  // A parse error has already returned by this point with the file untouched. Here the copy is
  // tried in the file and checked, and the old layouts come back if Check throws.
  std::vector<TLayout> before = std::move(file.Layouts());
  file.Layouts() = std::move(changed);
  try {
    file.Check();
  } catch (const std::exception& e) {
    file.Layouts() = std::move(before);
    error = e.what();
    return false;
  }
  return true;
}
