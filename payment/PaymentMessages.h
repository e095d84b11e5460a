#pragma once

// How the single payment window and its openers speak to each other.

// The mode an opener gives the single payment window.
enum class TPaymentMode : int {
  Entry = 1,      // from the menu: check, confirm, send, keep the payer
  Change = 3,     // from the query window: filled from a record, ends modally with IDOK
  BatchAdd = 6,   // from the batch window: each checked record goes to the opener, then clear
  BatchEdit = 7,  // from the batch window: filled from a row; the changed record goes back, then close
};

// Sent (synchronously) by the single payment window to its opener. The first
// parameter is the address of the payment record (const QLProperty*), valid
// only while the message is handled. The opener answers non-zero when it
// took the record; with 0 (it refused and said why) the single payment
// window keeps the entry on screen instead of clearing or closing.
inline constexpr unsigned WM_PAYMENT_RECORD_ADDED = 1125;
inline constexpr unsigned WM_PAYMENT_RECORD_CHANGED = 1126;

// Sent by the payee look-up worker to the window it searches for.
inline constexpr unsigned WM_PAYEE_SEARCH_STARTED = 2324;   // posted
inline constexpr unsigned WM_PAYEE_SEARCH_FINISHED = 2325;  // posted
inline constexpr unsigned WM_PAYEE_MATCH = 2326;            // sent; first parameter an atom with the line
inline constexpr unsigned WM_PAYEE_MATCH_OTHER = 2328;      // sent; the second kind of line
