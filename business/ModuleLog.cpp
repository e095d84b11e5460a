/*
 * Keeps a bounded in-memory trace behind one mutex in a function-local static: each line is
 * appended, the oldest is dropped beyond kModuleLogKeep, and the line is handed to the current
 * sink.
 */
#include "business/ModuleLog.h"

#include <deque>
#include <mutex>

namespace {

struct TLog {
  std::mutex Mutex;
  std::deque<QLString> Lines;
  TModuleLogSink Sink;
};

TLog& Log() {
  static TLog log;
  return log;
}

}  // namespace

void ModuleLog(const QLString& line) {
  TModuleLogSink sink;
  {
    std::lock_guard<std::mutex> lock(Log().Mutex);
    Log().Lines.push_back(line);
    while (Log().Lines.size() > kModuleLogKeep) Log().Lines.pop_front();
    // The sink is copied under the lock, so a concurrent SetModuleLogSink cannot replace it while
    // it runs.
    sink = Log().Sink;
  }
  // Outside the lock: a sink may log itself.
  if (sink) sink(line);
}

std::vector<QLString> RecentModuleLog() {
  std::lock_guard<std::mutex> lock(Log().Mutex);
  return std::vector<QLString>(Log().Lines.begin(), Log().Lines.end());
}

void ClearModuleLog() {
  std::lock_guard<std::mutex> lock(Log().Mutex);
  Log().Lines.clear();
}

TModuleLogSink SetModuleLogSink(TModuleLogSink sink) {
  std::lock_guard<std::mutex> lock(Log().Mutex);
  TModuleLogSink previous = std::move(Log().Sink);
  Log().Sink = std::move(sink);
  return previous;
}
