#pragma once

#include <string>
#include <vector>

#include "server/TxContext.h"

namespace kvt {

// Files kept with a business. The module uploads a file first and gets its
// number ("SYATHUPL"); the business request names it in ATHNBR (several
// separated by ';' or ','), and storing the business takes the file up.
// An attachment is the uploader's until then and belongs to the business
// afterwards; it is fetched again with "SYATHDNL" and listed with the
// business (section APATHINFY).

// The attachment numbers a record names, trimmed, without empty ones.
std::vector<std::string> AttachmentNumbers(const Row& record);

// Empty when every attachment named may be taken up by a business the
// operator enters now: uploaded by him and not yet used. Otherwise the
// first number that may not.
std::string UnusableAttachment(TxContext& ctx, const std::vector<std::string>& athnbrs);

// Gives the attachments to the business (owner: the business's customer).
void TakeUpAttachments(TxContext& ctx, const std::vector<std::string>& athnbrs, const std::string& busnbr,
                       const std::string& cltnbr);

}  // namespace kvt
