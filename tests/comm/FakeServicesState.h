#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The state of the test service library (FakeServices.cpp): one shared
// object that answers as the communication library (QLEntry), the resource
// library (entries by name) and the common module (CallFunc). Tests reach
// the state through FakeServicesControl() and script what the library
// answers; the library records what it was asked.

struct FakeComCall {
  int ordinal = 0;
  std::string code;     // transaction code, attachment number or file name
  std::string request;  // request text or file content
  std::string first, second;
  int mode = 0;
  uint32_t value = 0;
  std::string requestId;  // the id a submission was given (RequestExt), if any
};

struct FakeComAnswer {
  bool ok = true;
  std::string reply;  // the block handed out (reply, file content ...)
  std::string error;  // written into the error text when !ok
  std::string code;   // when set, the only transaction code this answer is for
};

// An exchange the test did not script: no answer was queued for it, or the
// queued answer was for another transaction code.
struct FakeUnexpected {
  int ordinal = 0;
  std::string code;
  std::string scriptedCode;  // the code the queued answer was for, if any
};

struct FakeServicesState {
  // Communication library.
  std::set<int> missingOrdinals;      // QLEntry answers null for these
  std::vector<FakeComCall> calls;
  std::deque<FakeComAnswer> answers;  // taken front first
  // Strict (set by CommTest): an exchange without a queued answer fails
  // ("unexpected exchange <code>") and is recorded; the fixture fails a test
  // with any such exchange or any answer left over. Not strict: the library
  // answers kFakeOkReply (the module start-up tests, which script nothing).
  bool strict = false;
  std::set<std::string> unscripted;  // codes a strict test lets pass with kFakeOkReply
  std::vector<FakeUnexpected> unexpected;
  int liveBlocks = 0;                 // handed out and not yet given back
  std::string comInfo;
  std::string attachNumber;
  std::string nextRequestId;  // given for the next exchange, not yet used

  // Resource library.
  int charset = 936;
  bool charsetFails = false;
  bool conversionFails = false;
  std::map<std::string, std::string> messages;  // GetString: text -> words
  std::map<std::string, std::string> mapped;    // GetMappedString: text -> translation
  std::vector<std::string> messageLookups;      // texts GetString was asked for
  std::vector<unsigned char> messageFlags;
  int ldbLiveBlocks = 0;

  // Common module.
  std::vector<std::string> commonRequests;  // XML texts received
  std::optional<std::string> commonReply;   // given through putReply when set

  void Reset() { *this = FakeServicesState(); }
};

extern "C" FakeServicesState* FakeServicesControl();

// The success reply for exchanges allowed without a script.
inline const char* kFakeOkReply =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><elXmlIniPlus><Section SectionName=\"SYCOMRETZ\">"
    "<elXmlProperty><Attribute key=\"ERRCOD\" value=\"0000000\"/></elXmlProperty></Section></elXmlIniPlus>";
