#pragma once

// What the transactions that list or show businesses share: criteria in
// their stored form, the names looked up for a page, and the record a
// window sees of a stored business.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/TxContext.h"

namespace kvt {

// A date criterion "yyyymmdd" or "yyyy-mm-dd" in the stored form (empty when
// absent); raises kBadValue for anything else.
std::string DateCriterion(const TxContext& ctx, std::string_view section, std::string_view key);

// An amount criterion in cents (none when absent); raises kBadValue for one
// that is not a non-negative amount.
std::optional<int64_t> AmountCriterion(const TxContext& ctx, std::string_view section, std::string_view key);

// True when the UTF-8 text is at most `maxBytes` in GBK and holds no
// control characters: how free texts of an operator (an opinion, a reason)
// are checked.
bool FitsOperatorText(const std::string& utf8, size_t maxBytes);

// Names looked up once per request: operators and payer accounts.
class Names {
 public:
  explicit Names(StoreTransaction& store) : store_(store) {}
  const std::string& Operator(const std::string& usrnbr);
  const std::string& Account(const std::string& bacnbr);

 private:
  StoreTransaction& store_;
  std::map<std::string, std::string> operators_, accounts_;
};

// The record a window sees of a stored business: everything that was
// submitted, with the server's own values over it.
Row BusinessRecord(const Row& business, Names& names);

// The visible business of that number, or kNotFound.
Row VisibleBusiness(TxContext& ctx, const std::string& busnbr);

// "APATHINFY" records (BUSNBR, ATHNBR, ATHNAM, ATHSIZ) of the businesses named.
Rows AttachmentInfo(StoreTransaction& store, const std::vector<std::string>& busnbrs);

}  // namespace kvt
