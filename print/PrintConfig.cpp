/*
 * Keeps the overprint configuration as a list of records and moves it between memory and GBK
 * packet files. ReadPacket and WritePacket do the file work and convert texts for the operator's
 * code page; Load, Save, Export and Import choose which sections are read or kept. Records are
 * matched on trimmed WARTYP, BNKTYP and CCYNBR, which Put keeps unique and LayoutFor searches from
 * most to least specific.
 */
#include "print/PrintConfig.h"

#include "core/QLIniPlus.h"
#include "session/PrintWrapper.h"
#include "core/TException.h"
#include "fileio/FileFunctions.h"
#include "session/Session.h"

namespace {

QLString Key(const QLProperty& record, const char* key) { return record.GetValue(key).Trim(); }

QLIniPlus ReadPacket(const QLString& path, bool mustExist) {
  QLIniPlus packet;
  if (!IsFileExist(path)) {
    // A missing file is an empty packet unless the caller requires it, as Import does.
    if (mustExist) throw TException("BLFMG04  ;" + path);
    return packet;
  }
  QLString text;
  if (!ReadFromFile(path, text, "rb")) throw TException("BLFMG04  ;" + path);
  // The file is GBK; a traditional Chinese operator's texts are Big5.
  packet.FromString(GbkForOperator(text));
  return packet;
}

void WritePacket(const QLString& path, const QLIniPlus& packet) {
  QLString error;
  const QLString text = packet.ToString();
  // Texts go back from the operator's code page to GBK before writing; a failed write raises with
  // the reason ReplaceFileContent reports.
  if (!ReplaceFileContent(path, GbkFromOperator(text), error)) throw TException("BLFMU01  ;" + error);
}

}  // namespace

QLString TPrintConfig::DefaultPath() {
  QLString root = GetSessionValue("LocalFile.RootDir").Trim();
  if (!root.empty() && root.back() != '/' && root.back() != '\\') root += "/";
  return root + "SysData/PRINGCFG.INI";
}

void TPrintConfig::Load(const QLString& path) { records_ = ReadPacket(path, false).GetSection(kSection); }

void TPrintConfig::Save(const QLString& path) const {
  // Reading the current file first keeps its other sections; a missing file gives an empty packet,
  // so Save also creates it.
  QLIniPlus packet = ReadPacket(path, false);
  packet.SetSection(kSection, records_);
  WritePacket(path, packet);
}

void TPrintConfig::Export(const QLString& path) const {
  QLIniPlus packet;
  packet.SetSection(kSection, records_);
  WritePacket(path, packet);
}

void TPrintConfig::Import(const QLString& path) {
  const QLIniPlus packet = ReadPacket(path, true);
  // A negative record count is taken as the section being absent.
  if (packet.GetRecordCount(kSection) < 0) throw TException(QLString("BLFMG09  ;") + kSection);
  records_ = packet.GetSection(kSection);
}

int TPrintConfig::IndexOf(const QLString& wartyp, const QLString& bnktyp, const QLString& ccynbr) const {
  for (size_t i = 0; i < records_.size(); ++i) {
    const QLProperty& r = records_[i];
    if (Key(r, "WARTYP") == wartyp.Trim() && Key(r, "BNKTYP") == bnktyp.Trim() && Key(r, "CCYNBR") == ccynbr.Trim())
      return static_cast<int>(i);
  }
  return -1;
}

void TPrintConfig::Put(const QLProperty& record, int index) {
  const int same = IndexOf(Key(record, "WARTYP"), Key(record, "BNKTYP"), Key(record, "CCYNBR"));
  // A match at `index` itself is the record being replaced, so keeping its identity is allowed; an
  // index out of range appends instead.
  if (same >= 0 && same != index) throw TException("APPTP04");
  if (index >= 0 && static_cast<size_t>(index) < records_.size())
    records_[static_cast<size_t>(index)] = record;
  else
    records_.push_back(record);
}

void TPrintConfig::Remove(int index) {
  if (index >= 0 && static_cast<size_t>(index) < records_.size()) records_.erase(records_.begin() + index);
}

QLString TPrintConfig::LayoutFor(const QLString& wartyp, const QLString& bnktyp, const QLString& ccynbr) const {
  // For bank B and currency 01 it tries (B, 01), then (B, any), then (any, any), returning the
  // trimmed PRNTYP of the first match.
  for (const auto& [bank, currency] : {std::pair{bnktyp, ccynbr}, std::pair{bnktyp, QLString()},
                                       std::pair{QLString(), QLString()}}) {
    const int at = IndexOf(wartyp, bank, currency);
    if (at >= 0) return Key(records_[static_cast<size_t>(at)], "PRNTYP");
  }
  throw TException("APPTP01");
}
