/*
 * Estimates the server's clock from a stored server time plus the ticks elapsed since it was
 * stored. It also converts local date-time text to and from time_t. The tick source is a
 * replaceable function behind a mutex, copied out before it is called.
 */
#include "session/ServerTime.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

#include "core/TException.h"
#include "platform/TickCount.h"
#include "session/Session.h"

namespace {

std::mutex& SourceMutex() {
  static std::mutex mutex;
  return mutex;
}

TTickCountSource& Source() {
  static TTickCountSource source;
  return source;
}

}  // namespace

TTickCountSource SetTickCountSource(TTickCountSource source) {
  std::lock_guard<std::mutex> lock(SourceMutex());
  return std::exchange(Source(), std::move(source));
}

// Copied under the lock and called outside it; with no source set, the system tick count is used.
uint32_t CurrentTickCount() {
  TTickCountSource source;
  {
    std::lock_guard<std::mutex> lock(SourceMutex());
    source = Source();
  }
  return source ? source() : GetTickCount();
}

QLString FormatLocalDateTime(std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

bool ParseLocalDateTime(const QLString& text, std::time_t& time) {
  QLString t = text.Trim();
  int y, mo, d, h, mi, s;
  char tail;
  // Each pattern ends in %c, so trailing text makes sscanf return 7 and the form is refused. The
  // compact form must be exactly 14 digits.
  bool read = std::sscanf(t.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) == 6 ||
              std::sscanf(t.c_str(), "%4d/%2d/%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) == 6 ||
              (t.size() == 14 && t.find_first_not_of("0123456789") == QLString::npos &&
               std::sscanf(t.c_str(), "%4d%2d%2d%2d%2d%2d", &y, &mo, &d, &h, &mi, &s) == 6);
  if (!read) return false;
  std::tm local{};
  local.tm_year = y - 1900;
  local.tm_mon = mo - 1;
  local.tm_mday = d;
  local.tm_hour = h;
  local.tm_min = mi;
  local.tm_sec = s;
  local.tm_isdst = -1;
  // Hours, minutes and seconds are range-checked separately, because mktime would carry 12:60:00
  // into 13:00:00 on the same day, which the date comparison cannot catch.
  std::tm checked = local;
  std::time_t seconds = std::mktime(&checked);
  // mktime moves 31 February on to March: such a date was not a date.
  if (seconds == static_cast<std::time_t>(-1) || checked.tm_year != local.tm_year || checked.tm_mon != local.tm_mon ||
      checked.tm_mday != local.tm_mday || h > 23 || mi > 59 || s > 59)
    return false;
  time = seconds;
  return true;
}

std::time_t GetServerDateTime() {
  if (!HasSessionValue("SrvDateTime") || !HasSessionValue("SrvDateTimeTickCount")) return std::time(nullptr);

  std::time_t serverTime = 0;
  if (!ParseLocalDateTime(GetSessionValue("SrvDateTime"), serverTime)) throw TException("Server datetime error");
  long long startTicks = GetSessionValue("SrvDateTimeTickCount").ToIntDef(-1);
  // A non-numeric value becomes -1 through ToIntDef and is refused, along with anything outside 32
  // bits.
  if (startTicks < 0 || startTicks > 0xFFFFFFFFLL) throw TException("Server datetime error");

  uint32_t nowTicks = CurrentTickCount();
  int64_t ticks = nowTicks;
  // Example: start 4294960000 and now 5000 give 5000 plus 4294967295 minus the start, which is
  // 12295 ms, so 12 whole seconds are added.
  bool wrapped = ticks < startTicks;
  if (wrapped) ticks += 4294967295LL;
  std::time_t result = serverTime + static_cast<std::time_t>((ticks - startTicks) / 1000);
  if (wrapped) {
    // Restart the pair from now, so the next reading needs no wrap.
    SetSessionValue("SrvDateTime", FormatLocalDateTime(result));
    SetSessionValue("SrvDateTimeTickCount", QLString::FromInt(nowTicks));
  }
  return result;
}
