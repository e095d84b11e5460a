#pragma once

#include <functional>
#include <optional>

#include "comm/OnceSubmission.h"
#include "core/QLIniPlus.h"
#include "core/QLProperty.h"
#include "core/QLString.h"
#include "payment/PaymentRules.h"

// The submission of one payment record that the payment windows share:
// sent once under `transaction` (through `submission`, so that a retry
// after an unknown outcome is not a second payment) and, when the server
// answers with a warning the operator may confirm ("APPSA85"/"APPSA86")
// and `confirm` accepts its text, sent again marked confirmed (SETNBR "1";
// `record` keeps the mark). `packet` builds the request from the record.
// Returns the server's last answer, or nothing when the operator declined
// a warning. Exchange failures raise as every exchange does.
std::optional<TPaymentAnswer> SendConfirming(TOnceSubmission& submission, const QLString& transaction,
                                             QLProperty& record,
                                             const std::function<QLIniPlus(const QLProperty&)>& packet,
                                             const std::function<bool(const QLString&)>& confirm);
