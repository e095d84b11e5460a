#pragma once

#include "controls/ComboBox.h"
#include "controls/QLEdit.h"
#include "core/QLProperty.h"
#include "core/QLPropertyVector.h"

// The payee fields of a payment window, filled from a saved payee (keys
// OTHACC, OTHNAM, OTHBNK, BNKTYP, OTHPVC, OTHCTY, BRDNBR, COPFLG, OTHEML,
// OTHPHN). A window without an interbank number or a company flag leaves
// those out. The province and city are chosen when the lists hold them and
// typed otherwise.
struct TPayeeFields {
  TQLEdit& Account;
  TQLEdit& Name;
  TQLEdit& Bank;
  TQLComboBox& BankType;
  TQLComboBox& Province;
  TQLComboBox& City;
  TQLEdit& Email;
  TQLEdit& Mobile;
  TQLEdit* InterbankNumber = nullptr;
  TQLComboBox* CompanyFlag = nullptr;

  void Fill(const QLProperty& payee) const;
};

// The saved payees of one payee account ("CIOTHLS1" with `query`: OTHACC,
// and OTHCLT to narrow them to one customer's), with the names of their
// bank types (BNKTYPNM) and company flags (C_COPFLG). Raises on a failed
// exchange.
QLPropertyVector SavedPayees(const QLProperty& query);

// The bank branches whose full name holds `keyword` ("SYBRAQRY"), in the
// city `city` when one is given. Returns the message code of what went
// wrong ("APPBO43" no keyword, "APPBO41" the query failed, "APPBO42" none
// found), or "" with `banks` filled.
QLString FindPayeeBanks(const QLString& keyword, const QLString& city, QLPropertyVector& banks);
