#pragma once

#include <string_view>
#include <vector>

// The layouts of the formats the library knows of itself, made at build time
// from the files of data/formats/ (UTF-8, one format each, named after it).
struct TBuiltinFormat {
  std::string_view Name;
  std::string_view Text;  // the file's UTF-8 text
};

const std::vector<TBuiltinFormat>& BuiltinFormats();
