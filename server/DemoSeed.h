#pragma once

#include <string>
#include <vector>

#include "server/Secrets.h"
#include "server/Store.h"

namespace kvt {

// Seed data lives in readable UTF-8 files of one folder:
//   <table>.csv     a header of packet keys, then one row per line
//                   (operators.csv has PASSWORD, hashed on loading, and
//                   RIGHTS, the usage codes separated by blanks)
//   sysparams.ini   "[GROUP] remark" headers and "CODE = NAME" lines, with
//                   optional " | key=value" parts (rmk, ext, fat, tag, pre)
//   control.ini     packet line form: sections APCTLINFZ, APCTLDTLZ
//                   (answered by "APGETCTL") and DCSUMCTL, DCDTLCTL
//                   ("APGETYBT"); BNKNBR and OPRTYP of a record select it,
//                   "*" standing for any (see TxReference.cpp for how the
//                   levels are merged)
// Every text must have a GBK form, since replies are GBK.

// Loads the folder into an empty store in one transaction and returns
// true; returns false and changes nothing when the store already holds
// customers. Raises std::runtime_error naming the file and line of a fault.
bool LoadSeed(TreasuryStore& store, const std::string& folder, PasswordCost cost = PasswordCost::Interactive);

// The sample businesses of a demo ("businesses.ini" of the folder, packet
// line form: one record per business in section BUSINESS with its stored
// columns and the fields of its record), so that a window that lists
// decided business (voucher printing) shows some from the start. Loaded by
// the program with --samples after LoadSeed filled an empty store (the
// counter's own demo server asks for them); tests start without them. Returns how many were loaded.
int LoadSampleBusinesses(TreasuryStore& store, const std::string& folder);

// The seed's CSV files, read as the module reads a batch file
// (core/CsvText.h): fields separated by ",", quoted with '"' when they hold
// ",", '"' or a line end ("" inside quotes is one '"'); empty lines and
// lines whose first character is "#" are skipped. A quoted field left open
// at the end raises std::runtime_error.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text);

}  // namespace kvt
