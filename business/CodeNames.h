#pragma once

#include "core/QLPropertyVector.h"
#include "core/QLString.h"

class TQLComboBox;

// Code-to-name display: what a list shows beside a code. Kinds:
enum TCodeNameKind {
  cnSysParam = 1,  // the value of the code in the system-parameter table `table`
  cnBranch = 2,    // branch name
  cnCurrency = 3,  // currency name
  cnCity = 4,      // city name
  cnProvince = 5,  // province name
  cnCountry = 6,   // country name
};

// Writes, for every record, the display name of the code under `sourceKey`
// into `destinationKey` (by each window's convention the source key with
// the suffix "CNM" or the prefix "C_"). A code without a name gets the
// empty text. Any other kind, or a module without its system properties,
// leaves the list unchanged.
void TranslateCodes(QLPropertyVector& records, const QLString& sourceKey, const QLString& destinationKey,
                    const QLString& table, int kind);

// Combo-box fillers; each replaces the box's items and shows code and text
// joined by "-".
// Currencies in use (CcyStsCod "A"): code CcyCcyNbr, text CcyCcyNam.
void FillCurrencyBox(TQLComboBox& box);
// The provinces of a country: PvcPvcCod, PvcPvcNam.
void FillProvinceBox(TQLComboBox& box, const QLString& country = "CHN");
// The cities of a province: CtyCtyCod, CtyCtyNam.
void FillCityBox(TQLComboBox& box, const QLString& province);
// A system-parameter table: PamPamSub, PamPamNam; each item keeps its
// whole record, so PamPamRmk and PamPamExt stay at hand.
void FillParameterBox(TQLComboBox& box, const QLString& group);
