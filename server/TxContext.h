#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/QLIniPlus.h"
#include "server/ServerConfig.h"
#include "server/Store.h"

namespace kvt {

// A failure a handler reports: it becomes the reply's "SYCOMRETZ" and the
// request's writes are rolled back.
class TxFailure : public std::exception {
 public:
  TxFailure(std::string code, std::string message, std::string detail = std::string())
      : Code(std::move(code)), Message(std::move(message)), Detail(std::move(detail)) {}
  const char* what() const noexcept override { return Message.c_str(); }

  std::string Code, Message, Detail;
};

// The logged-in operator as a request sees it.
struct SessionInfo {
  std::string usrnbr, usrnam, usrtyp, usrflg, lgnnam, iccnbr;
  std::string cltnbr, cltnam, cltbnm, clttyp, grpnbr, relnbr, grprln;
  bool headOffice = false;
  std::vector<std::string> rights;          // usage codes
  std::vector<std::string> visibleClients;  // own customer, and the members for a head office

  bool HasRight(std::string_view usecod) const;
  bool Sees(std::string_view cltnbr) const;
};

// Loads the operator's customer, rights and scope. Raises TxFailure when the
// operator or the customer is no longer usable.
SessionInfo LoadSessionInfo(StoreTransaction& store, const std::string& usrnbr);

// What a handler works with. Texts are UTF-8 here; the dispatcher converts
// the packet at the edge.
class TxContext {
 public:
  TxContext(std::string transaction, const QLIniPlus& request, QLIniPlus& reply, StoreTransaction& store,
            const SessionInfo* session, const ServerConfig& config)
      : transaction_(std::move(transaction)),
        request_(request),
        reply_(reply),
        store_(store),
        session_(session),
        config_(config),
        now_(config.Now()) {}
  TxContext(const TxContext&) = delete;
  TxContext& operator=(const TxContext&) = delete;

  const std::string& Transaction() const { return transaction_; }
  const QLIniPlus& Request() const { return request_; }
  QLIniPlus& Reply() { return reply_; }
  StoreTransaction& Store() { return store_; }
  const ServerConfig& Config() const { return config_; }
  int64_t Now() const { return now_; }

  // The operator; raises when the transaction runs without a session.
  const SessionInfo& Operator() const;
  bool HasSession() const { return session_ != nullptr; }
  // Hash of the token the request came with (empty without a session).
  const std::string& SessionTokenHash() const { return tokenHash_; }
  void SetSessionTokenHash(std::string hash) { tokenHash_ = std::move(hash); }
  // Deletes the session of the request's token (the logoff); the server
  // forgets what it kept of it once the request is committed.
  void EndSession();
  bool SessionEnded() const { return sessionEnded_; }
  // Findings of the transaction's prepare step, for its handler.
  Row& Scratch() { return *scratch_; }
  void SetScratch(Row* scratch) { scratch_ = scratch; }
  // The client's network address.
  const std::string& ClientAddress() const { return address_; }
  void SetClientAddress(std::string address) { address_ = std::move(address); }
  // Work for a write transaction of its own, committed once this step is
  // over whether it succeeded or failed (the login's count of wrong
  // passwords). Only a transaction's prepare step has it.
  using Afterwards = std::vector<std::function<void(StoreTransaction&)>>;
  void Later(std::function<void(StoreTransaction&)> work);
  void SetAfterwards(Afterwards* sink) { afterwards_ = sink; }
  // Raises kUsageNotGranted unless the operator holds the usage code.
  void RequireRight(std::string_view usecod) const;
  // The request id header of an idempotent request, empty otherwise.
  const std::string& RequestId() const { return requestId_; }
  void SetRequestId(std::string id) { requestId_ = std::move(id); }

  // Request value with blanks trimmed; empty when absent.
  std::string Value(std::string_view section, std::string_view key, int index = 0) const;
  // As Value, but an empty value raises kMissingField naming the key.
  std::string Required(std::string_view section, std::string_view key, int index = 0) const;
  // Record `index` of a request section, empty when absent.
  Row RequestRecord(std::string_view section, int index = 0) const;

  // A filter limited to the customers the operator may see.
  Filter Scoped() const;

  // Appends rows to a reply section (creating it even when `rows` is empty).
  void AddRows(std::string_view section, const Rows& rows);
  // Appends one page of `rows` and, when more follow, the continuation
  // record of "SYCONTRSY" that the client sends back for the next page.
  void AddPage(std::string_view section, const Rows& rows);

  // Accounting date "yyyymmdd" and local time "hhmmss" of this request.
  std::string AccountingDate() const;
  std::string LocalDate() const;
  std::string LocalTime() const;

 private:
  std::string transaction_;
  const QLIniPlus& request_;
  QLIniPlus& reply_;
  StoreTransaction& store_;
  const SessionInfo* session_;
  const ServerConfig& config_;
  int64_t now_;
  std::string tokenHash_;
  bool sessionEnded_ = false;
  std::string requestId_;
  std::string address_;
  Afterwards* afterwards_ = nullptr;
  Row ownScratch_;
  Row* scratch_ = &ownScratch_;
};

// The value (PAMNAM followed by PAMEXT) of a system parameter, or the empty
// text: the display name of a code.
std::string SysParamValue(StoreTransaction& store, std::string_view group, std::string_view code);

// `row` limited to `keys`, absent keys as empty values.
Row Project(const Row& row, std::initializer_list<std::string_view> keys);

// Local calendar date "yyyymmdd" and time "hhmmss" of a moment.
std::string FormatLocalDate(int64_t unixSeconds);
std::string FormatLocalTime(int64_t unixSeconds);
std::string FormatLocalDateTime(int64_t unixSeconds);  // "yyyy-mm-dd hh:mm:ss"

}  // namespace kvt
