#pragma once

#include <string>

#include "core/QLString.h"

// An exact running sum of amounts as the screen shows them ("1,234.50") or
// as packets carry them ("1234.5", "-3"). No floating point is involved, so
// a sum of ten thousand rows is right to the last cent however large.
class TDecimalSum {
 public:
  // Adds `amount` (blanks around it are ignored; an empty text adds 0).
  // False, with nothing added, for a text that is no amount.
  bool Add(const QLString& amount);

  // The sum in currency form with every decimal that was added ("0" for
  // none): "1234.505", "-3", "0.50".
  QLString Currency() const;
  // The sum in display form with `decimals` decimals (cut, never rounded).
  QLString StrF(int decimals = 2) const;
  bool IsZero() const { return digits_ == "0"; }

 private:
  void Rescale(size_t scale);

  bool negative_ = false;
  std::string digits_ = "0";  // |sum| * 10^scale_, no leading zeros
  size_t scale_ = 0;
};
