#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/QLPropertyVector.h"

// The layouts of one voucher section, as the print library keeps them in
// "<SECTION>.ini" of its layout folder (contracts/QLPrintContract.h). Texts
// are UTF-8 here, as in the file; measures are millimetres from the top left
// corner of the form.

struct TLayoutField {
  QLString Field;  // the key of the print data
  double X = 0, Y = 0, W = 0, H = 0;
  QLString Font;
  double Size = 10;  // points
  char Align = 'L';  // L, C or R
};

struct TLayout {
  QLString Key;
  QLString Descript;
  double Width = 210, Height = 99;
  std::vector<TLayoutField> Fields;

  // The field of that key, or nullptr.
  TLayoutField* FindField(std::string_view field);
};

// True for a section or layout name the library accepts: capitals, digits
// and "_", at most 40 characters, so that a name never leaves the layout
// folder when it becomes a file name.
bool IsLayoutName(std::string_view name);

class TLayoutFile {
 public:
  // Reads "<folder>/<section>.ini". Raises std::runtime_error naming the
  // reason: a bad section name, a missing or unreadable file, a layout
  // without paper size or a field outside the paper.
  static TLayoutFile Load(const std::filesystem::path& folder, const std::string& section);

  const std::string& Section() const { return section_; }
  std::vector<TLayout>& Layouts() { return layouts_; }
  const std::vector<TLayout>& Layouts() const { return layouts_; }
  // The layout of that key; the first one for an empty key; nullptr when
  // there is none.
  TLayout* Find(std::string_view key);

  // Raises std::runtime_error for a layout whose fields do not fit its
  // paper or have no key.
  void Check() const;
  // Writes the file again (a new file renamed over the old one, so that a
  // reader never sees half of it). Raises std::runtime_error.
  void Save() const;

  // The file's text in line form.
  std::string Text() const;
  // Records of a field, as GetCustomFields hands them out, and back.
  static QLProperty FieldRecord(const TLayoutField& field);
  static TLayoutField FieldFromRecord(const QLProperty& record);

 private:
  std::filesystem::path path_;
  std::string section_;
  std::vector<TLayout> layouts_;
};

// Applies the positions of an adjustment text, lines "LAYOUT.FIELD=X,Y"
// (blank lines and lines starting with ";" or "#" are skipped; lines of
// layouts the file does not hold belong to other sections and are left
// alone). False, with `error` and the layouts untouched, for a line that
// is not of that form or names a field the layout does not have.
bool ApplyAdjustments(TLayoutFile& file, std::string_view text, std::string& error);

// Millimetres as the file writes them: at most one decimal, no trailing ".0".
std::string FormatMillimetres(double value);
