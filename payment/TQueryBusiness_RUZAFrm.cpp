/*
 * Cuts the base list down to the columns up to and including ERPCM1, renames the state column, and
 * takes the two form-print buttons out of the button panel. Queries, pages and actions stay the
 * base window's, and saving uses its own format name.
 */
#include "payment/TQueryBusiness_RUZAFrm.h"

#include "session/WindowFactory.h"

namespace {

const TWindowClassRegistration kRegistration("TQueryBusiness_RUZAFrm", [](const QLString&) {
  return std::make_unique<TQueryBusiness_RUZAFrm>();
});

}  // namespace

TQueryBusiness_RUZAFrm::TQueryBusiness_RUZAFrm() {
  // The list ends with the first remark.
  const QLString keys(kColumnKeys);
  // The cut ends before the ";" after ERPCM1, so the shortened key string has no trailing
  // separator. That is the same form as the full list.
  const size_t end = keys.find("ERPCM1;") + std::string("ERPCM1").size();
  QLStringVector captions = ColumnCaptions();
  // The base constructor has already set the full columns, where ERPCM1 is at index 24, so 25
  // captions are kept.
  captions.resize(static_cast<size_t>(lvResult.ColumnIndex("ERPCM1")) + 1);
  lvResult.SetColumns(keys.substr(0, end), captions);
  lvResult.SetColumnCaption(lvResult.ColumnIndex("C_OPTSTU"), "结算状态");
  // The base already hides these two buttons; removing them also takes them out of pnlButtons.
  pnlButtons.Remove(btnPrintForm);
  pnlButtons.Remove(btnQksqPrt);
}
