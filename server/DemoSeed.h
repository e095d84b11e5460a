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

// The CSV reader used for the seed: fields separated by ",", quoted with
// '"' when they hold "," or '"' ("" inside quotes is one '"'); lines whose
// first character is "#" and empty lines are skipped.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text);

}  // namespace kvt
