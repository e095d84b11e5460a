#pragma once

#include "core/QLPropertyVector.h"

// The overprint configuration: which layout of the print library prints a
// voucher type, for a bank type and a currency. Kept in the local file
// "SysData/PRINGCFG.INI" under "LocalFile.RootDir", a packet in line form
// (GBK) whose section "AP_PRINTCFG" holds one record per configuration:
// WARTYP, BNKTYP, CCYNBR, PRNTYP with their names C_WARTYP, C_BNKTYP,
// C_CCYNBR, C_PRNTYP. A record is identified by WARTYP, BNKTYP and CCYNBR;
// the bank and the currency may be empty, standing for any.
class TPrintConfig {
 public:
  static constexpr const char* kSection = "AP_PRINTCFG";

  // The module's configuration file, from the session's root folder.
  static QLString DefaultPath();

  // Reads the records of `path`; a file that does not exist yet is an empty
  // configuration. Raises "BLFMG04  ;reason" for a file that cannot be read.
  void Load(const QLString& path);
  // Writes the records to `path`, keeping the file's other sections; the old
  // file stays whole until the new one is complete. Raises "BLFMU01  ;reason".
  void Save(const QLString& path) const;

  // Export: a file holding the section "AP_PRINTCFG" only. Import: the
  // section "AP_PRINTCFG" of a file replaces the records (other sections
  // are not read); a file without it raises "BLFMG09  ;AP_PRINTCFG".
  void Export(const QLString& path) const;
  void Import(const QLString& path);

  const QLPropertyVector& Records() const { return records_; }
  void SetRecords(QLPropertyVector records) { records_ = std::move(records); }

  // The index of the record of that identity, or -1.
  int IndexOf(const QLString& wartyp, const QLString& bnktyp, const QLString& ccynbr) const;
  // Adds `record`, or replaces the record of its identity at `index` (-1
  // to add). Raises "APPTP04" when another record already has the identity.
  void Put(const QLProperty& record, int index = -1);
  void Remove(int index);

  // The layout for a voucher type, bank type and currency: the record of
  // all three; failing that the one of the type and bank for any currency;
  // failing that the one of the type alone. Raises "APPTP01" when none is
  // configured.
  QLString LayoutFor(const QLString& wartyp, const QLString& bnktyp, const QLString& ccynbr) const;

 private:
  QLPropertyVector records_;
};
