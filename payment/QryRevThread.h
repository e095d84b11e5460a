#pragma once

// The payee look-up worker of the payment windows and the window's side of it.
//
// Usage in a window (the single payment window, the centralised, linked,
// interbank and foreign-exchange windows):
//
//   TPayeeLookup lookup_;                      // a member of the window
//   ...
//   lookup_.OnStarted = [this] { lvThirdPart.Clear(); };
//   lookup_.OnMatch = [this](const TPayeeMatch& m) { ...add m.Record to lvThirdPart... };
//   lookup_.OnFinished = [this](int matches) { lvThirdPart.SetVisible(matches > 0); };
//   ...
//   void edPTOREVACCChange() {                 // also on leaving it, and on a name change
//     lookup_.Start(Handle(), PayTypeCode(), edPTOREVACC.Text(), edPTOREVNAM.Text());
//   }
//
// The callbacks run on the window thread: the lookup receives the worker's
// messages through the window system under a handle of its own, so the
// window's WndProc need not forward anything (HandleMessage is public for a
// window that routes messages itself). Closing the window destroys the
// lookup: from then on the worker's messages reach no one, and the worker
// frees what it sent. A text of fewer than 4 characters starts nothing.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "core/QLProperty.h"
#include "core/QLString.h"
#include "payment/PaymentMessages.h"
#include "platform/WindowSystem.h"

// What the operator typed, and for which kind of payment.
struct TPayeeQuery {
  QLString PayType;    // OPRTYP of the window: "232" searches own accounts and saved payees only
  QLString Account;    // payee account, or part of it
  QLString Name;       // payee name, or part of it
  QLString ClientNbr;  // OTHCLT: only the saved payees of this customer (optional)
};

// The fewest characters (a double-byte GBK character counts once) that an
// account or a name must hold to be searched.
inline constexpr int kPayeeLookupMinChars = 4;

// One match. `Source` is "ACT" (an account of the company, ACQRYACT), "OTH"
// (a saved payee, CIOTHLS1) or "INN" (an inner account, ACAMDQRY; sent with
// the second kind of message). `Record` holds the saved-payee keys the payee
// fields are filled from (OTHACC, OTHNAM, OTHBNK, BNKTYP, OTHPVC, OTHCTY,
// BNKNBR, BRDNBR, COPFLG, OTHEML, OTHPHN, OTHCLT, ACTSEQ, ...), accounts and
// inner accounts mapped onto them.
struct TPayeeMatch {
  QLString Source;
  QLProperty Record;
};

// Line form of a match as it travels in an atom: "KEY=VALUE" lines joined
// by LF, the value's "\", LF and CR escaped as "\\", "\n" and "\r", so any
// GBK text survives.
QLString EncodePayeeLine(const QLProperty& record);
QLProperty DecodePayeeLine(const QLString& line);

struct TPayeeLookupChannel;

// The worker. Start runs one look-up in a thread of its own; the thread
// takes the module's critical section with a non-blocking attempt (and does
// nothing when another worker holds it), calls TQLCom::InitThreadGlobalData,
// marks the window's name (a second worker of the same window ends at
// once), posts 2324, hands each match by a sent 2326 / 2328 whose wParam is
// a global atom with the line (lParam: the run's number), and posts 2325
// (wParam: the run's number, lParam: the number of matches). Failures are
// appended to <LocalFile.RootDir>/logs/QryRevThread_<yyyymmdd>.log, one line
// each containing "][ERROR]".
class QryRevThread {
 public:
  // False when nothing was started (no text long enough).
  static bool Start(std::shared_ptr<TPayeeLookupChannel> channel, QLHandle window, uint64_t run, TPayeeQuery query);
  // Workers started and not yet ended, in the whole process.
  static int Running();
  // Waits until no worker runs; false when `timeoutMs` passed first.
  static bool WaitUntilIdle(int timeoutMs);
  // The name of the window's mark ("KVPayment.QryRevThread.<handle>").
  static QLString MutexName(QLHandle window);
  // True when `text` holds at least kPayeeLookupMinChars characters.
  static bool LongEnough(const QLString& text);
};

// The window's side, owned by the window.
class TPayeeLookup {
 public:
  TPayeeLookup();
  ~TPayeeLookup();
  TPayeeLookup(const TPayeeLookup&) = delete;
  TPayeeLookup& operator=(const TPayeeLookup&) = delete;

  std::function<void()> OnStarted;                      // a run begins: clear the list
  std::function<void(const TPayeeMatch&)> OnMatch;      // one line, in order
  std::function<void(int matches)> OnFinished;          // the run ended

  // Starts a look-up for `window` (the window's own handle, which names the
  // worker's mark). False when the texts are too short. While a look-up of
  // this window runs the newest wish is kept, and run once that one ends,
  // so the list always ends up matching what was typed last.
  bool Start(QLHandle window, const QLString& payType, const QLString& account, const QLString& name,
             const QLString& clientNbr = QLString());
  bool Start(QLHandle window, const TPayeeQuery& query);

  // Handles one of the worker's messages (true) or ignores it (false).
  // Takes the atom of a match: decodes it, deletes it, calls OnMatch.
  bool HandleMessage(unsigned message, uintptr_t wParam, intptr_t lParam);

  // The handle the worker's messages go to.
  QLHandle MessageTarget() const;
  bool Searching() const { return searching_; }

 private:
  std::shared_ptr<TPayeeLookupChannel> channel_;
  QLHandle window_ = nullptr;
  uint64_t wanted_ = 0;     // the newest run asked for
  uint64_t shown_ = 0;      // the run whose matches the list holds
  TPayeeQuery wantedQuery_;
  bool searching_ = false;
};
