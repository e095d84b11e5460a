#pragma once

#include <string>
#include <string_view>

#include "core/QLProperty.h"
#include "core/QLString.h"

// The stand-in for the registry: keys such as
//   HKEY_LOCAL_MACHINE\SOFTWARE\QOR\<application>\Application
// holding named values, kept in one INI-like file. Key and value names are
// matched without regard to ASCII case, as the registry does; the spelling
// first written is kept. Values are byte strings (GBK text, but any byte
// survives, CR and LF included).
//
// The file is replaced as a whole on every write (temporary file + rename),
// so a reader, in this process or another, sees either the old or the new
// file, never part of one. Writers, in this process or another, take an
// advisory lock on "<file>.lock" so that no write loses another's.
//
// File form:
//   [HKEY_LOCAL_MACHINE\SOFTWARE\QOR\Counter\Application]
//   InstallPath=/opt/qor/counter
// Bytes below 0x20 and "%" are written as %XX, "=" in a name too, and
// blanks at either end of a key, name or value, so the file stays one line
// per value and may be edited by hand: blanks around "=" are ignored, lines
// starting with ";" or "#" are comments (a rewrite drops them).
class TRegistry {
 public:
  explicit TRegistry(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // False, with `value` untouched, when the file, key or name is absent.
  bool Read(std::string_view key, std::string_view name, QLString& value) const;
  // Replaces the content of `values` by every value of the key, by name;
  // false, with `values` untouched, when the file or key is absent.
  bool ReadKey(std::string_view key, QLProperty& values) const;

  // Creates the key, the file and its folder as needed. False, with the
  // reason in `error` when given, when the key is empty or the file cannot
  // be written; the file is then unchanged.
  bool Write(std::string_view key, std::string_view name, std::string_view value,
             std::string* error = nullptr) const;
  // Sets every field of `values` as a value of the key; other values of the
  // key stay.
  bool WriteKey(std::string_view key, const QLProperty& values, std::string* error = nullptr) const;

 private:
  std::string path_;
};

// The registry file of this user: $KV_REGISTRY when set, else
// $XDG_CONFIG_HOME/kvpayment/registry.ini, else
// ~/.config/kvpayment/registry.ini. Read anew on every call.
std::string RegistryPath();

// The module's registry access, on the file RegistryPath() names.
bool ReadReg(const QLString& key, const QLString& name, QLString& value);
bool WriteReg(const QLString& key, const QLString& name, const QLString& value);
bool ReadRegKey(const QLString& key, QLProperty& values);
bool WriteRegKey(const QLString& key, const QLProperty& values);
