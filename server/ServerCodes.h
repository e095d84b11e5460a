#pragma once

// Result codes of the treasury server (ERRCOD of "SYCOMRETZ" and of
// per-record results). Seven characters: five capital letters, two digits.
namespace kvt::codes {

inline constexpr const char* kOk = "0000000";

// Requests that cannot be read.
inline constexpr const char* kMalformed = "SVREQ01";       // body is not a packet in the XML form
inline constexpr const char* kTooLarge = "SVREQ02";        // nesting or counts beyond the limits
inline constexpr const char* kMissingField = "SVREQ03";    // a required key is empty
inline constexpr const char* kRequestIdReused = "SVREQ04"; // same request id, different body
inline constexpr const char* kBadRequestId = "SVREQ05";    // request id header not acceptable
inline constexpr const char* kBadValue = "SVREQ06";        // a value is not in its form (date, amount ...)
inline constexpr const char* kUnsupportedCriterion = "SVREQ07"; // a query criterion this server cannot answer
inline constexpr const char* kUnknownTransaction = "SVTRS01";

// Login and sessions.
inline constexpr const char* kLoginFailed = "SVLGN01";     // unknown user or wrong password (not told apart)
inline constexpr const char* kOperatorDisabled = "SVLGN02";
inline constexpr const char* kNoSession = "SVSSN01";       // no token, or one the server never issued
inline constexpr const char* kSessionExpired = "SVSSN02";
inline constexpr const char* kLoginLocked = "SVLGN03";     // too many wrong passwords: wait, or ask an administrator

// Rights and scope.
inline constexpr const char* kUsageNotGranted = "SVAUT01"; // USECOD not among the operator's rights
inline constexpr const char* kOutsideScope = "SVAUT02";    // business of a customer the operator may not see
inline constexpr const char* kNoApprovalRight = "SVAUT03"; // not an approver, or without the business's usage code
inline constexpr const char* kNotMakersCompany = "SVAUT04"; // cancel by neither the maker's company nor its head office

// Business rules.
inline constexpr const char* kNotFound = "SVBUS01";
inline constexpr const char* kAccountUnusable = "SVBUS02";
inline constexpr const char* kAmountInvalid = "SVBUS03";
inline constexpr const char* kStateConflict = "SVBUS04";
inline constexpr const char* kSameOperator = "SVBUS05";    // four-eyes: approver entered the business
inline constexpr const char* kApprovedBefore = "SVBUS06";  // four-eyes: approver decided an earlier step
inline constexpr const char* kAttachmentUnusable = "SVBUS07"; // attachment unknown, not the operator's, or used
inline constexpr const char* kNumbersExhausted = "SVBUS09";
// Warning a payment may be confirmed past by sending it again with SETNBR "1".
inline constexpr const char* kLargeAmountWarning = "APPSA85";

inline constexpr const char* kInternal = "SVSYS01";
inline constexpr const char* kBusy = "SVSYS02";            // too many logins waiting; nothing was done

}  // namespace kvt::codes
