/*
 * Sends the host's treasury submissions to the server over HTTP. Exchange, Raw and Test first take
 * copies of the settings and token from Current. Send then borrows a connection from
 * TakeConnection, tries the request with retries, and hands a connection that got an answer back
 * to KeepConnection. mutex_ guards the settings and token and idleMutex_ guards only the idle
 * pool, so neither lock is held while a request is on the wire. A login reply's token is stored
 * and sent as a bearer token by later exchanges until a logoff, Release, a reset or a change of
 * server clears it.
 */
#include "hostlibs/comm/TreasuryClient.h"

#include <httplib.h>
#include <openssl/x509.h>

#include <chrono>
#include <thread>

#include "core/QLIniPlus.h"
#include "core/RequestId.h"
#include "core/TException.h"

namespace {

// A pause before a retry lets a restarting server come back.
constexpr std::chrono::milliseconds kRetryPause{200};

// The server's path takes 1 to 16 capital letters and digits; anything else
// would only come back as a 404, or change the path.
bool ValidTransaction(std::string_view code) {
  if (code.empty() || code.size() > 16) return false;
  // Only ASCII ranges are tested, so lowercase letters, "/", "?" or any byte of a multibyte
  // character make the code invalid; e.g. "ACQRYACT" passes, "acqry" fails.
  for (char c : code)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Decides whether a non-200 reply body still counts as a packet: after leading whitespace it must
// start with an XML declaration or the packet's root tag. An empty or all-whitespace body is never
// a packet.
bool LooksLikePacket(std::string_view body) {
  size_t i = body.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos) return false;
  // e.g. "\r\n <?xml ..." is trimmed to "<?xml ..." before the prefix test; substr clamps, so a
  // body shorter than 13 bytes just fails that compare.
  body = body.substr(i);
  return body.substr(0, 5) == "<?xml" || body.substr(0, 13) == "<elXmlIniPlus";
}

// Yields the session token only when the reply's ERRCOD is "0000000". A refused login, a reply
// that cannot be parsed (TException) or one without SSNTKN all give an empty string, which
// Exchange treats as no new token.
std::string TokenOfLoginReply(std::string_view reply) {
  try {
    QLIniPlus packet;
    packet.FromXml(reply);
    if (packet.GetValue("SYCOMRETZ", "ERRCOD") != "0000000") return std::string();
    return packet.GetValue("SYUSRLGNZ", "SSNTKN");
  } catch (const TException&) {
    return std::string();
  }
}

// What a connection is made with; one of other settings is not reused.
std::string ConnectionKey(const CommSettings& s) {
  // Joins every setting that shapes a made connection as BaseUrl|connect|read|caFile; settings
  // that differ only in retries give the same key and so share connections.
  return s.BaseUrl() + "|" + std::to_string(s.connectTimeoutMs) + "|" + std::to_string(s.readTimeoutMs) + "|" +
         s.caFile;
}

}  // namespace

// An idle connection paired with the key of the settings that made it, so TakeConnection only
// hands it to a caller with identical settings.
struct TreasuryClient::Idle {
  std::string key;
  std::unique_ptr<httplib::Client> client;
};

TreasuryClient::TreasuryClient() = default;
TreasuryClient::~TreasuryClient() = default;

// Searches from the back, so the most recently kept matching connection is reused first; it is
// moved out and its slot erased under idleMutex_, so no two exchanges hold the same client.
// Without a match a new client is made after the lock is released.
std::unique_ptr<httplib::Client> TreasuryClient::TakeConnection(const CommSettings& s, bool& reused) {
  const std::string key = ConnectionKey(s);
  reused = true;
  {
    std::lock_guard<std::mutex> lock(idleMutex_);
    for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
      if (it->key != key) continue;
      std::unique_ptr<httplib::Client> client = std::move(it->client);
      // std::next(it).base() is the forward iterator of the same element; erasing it right after
      // the move leaves no empty unique_ptr in the pool.
      idle_.erase(std::next(it).base());
      return client;
    }
  }
  // Set false only for a new client, so Send counts a failure on it as an attempt.
  reused = false;
  auto client = std::make_unique<httplib::Client>(s.BaseUrl());
  client->set_connection_timeout(std::chrono::milliseconds(s.connectTimeoutMs));
  client->set_read_timeout(std::chrono::milliseconds(s.readTimeoutMs));
  // The write timeout reuses the read timeout; there is no setting of its own for it.
  client->set_write_timeout(std::chrono::milliseconds(s.readTimeoutMs));
  client->set_keep_alive(true);
  client->set_tcp_nodelay(true);
  // Redirects are not followed, so a 3xx comes back to Exchange as a status instead of carrying
  // the body and token to another address.
  client->set_follow_location(false);
  if (s.scheme == "https") {
    // Said explicitly: the token and the business must only go to the
    // server the certificate names.
    client->enable_server_certificate_verification(true);
    if (!s.caFile.empty()) client->set_ca_cert_path(s.caFile);
  }
  return client;
}

// Drops every idle connection whose key differs from these settings before adding this one, so
// after a settings change the old ones close at the next answered exchange. When kMaxIdle (8)
// connections are already idle, the handed-in client is not kept and is destroyed on return.
void TreasuryClient::KeepConnection(const CommSettings& s, std::unique_ptr<httplib::Client> client) {
  std::lock_guard<std::mutex> lock(idleMutex_);
  // Connections of settings no longer in use go first.
  const std::string key = ConnectionKey(s);
  std::erase_if(idle_, [&](const Idle& i) { return i.key != key; });
  if (idle_.size() < kMaxIdle) idle_.push_back(Idle{key, std::move(client)});
}

// Parses the new settings before taking mutex_, so a failing parse leaves settings_ and token_
// untouched. The token is dropped on request or when BaseUrl changes; e.g. a change of timeout
// alone keeps the session. An exchange already running keeps the copies it took.
bool TreasuryClient::Configure(std::string_view initText, bool resetSession, std::string& error) {
  CommSettings s;
  if (!LoadCommSettings(initText, s, error)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // A token belongs to the server that issued it.
  if (resetSession || (settings_ && settings_->BaseUrl() != s.BaseUrl())) token_.clear();
  settings_ = std::move(s);
  return true;
}

// Hands out copies under mutex_; on first use without Configure the settings are loaded from an
// empty init text and kept. The copies let Send run without the lock.
bool TreasuryClient::Current(CommSettings& settings, std::string& token, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!settings_) {
    CommSettings s;
    if (!LoadCommSettings(std::string_view(), s, error)) return false;
    settings_ = std::move(s);
  }
  settings = *settings_;
  token = token_;
  return true;
}

// Loops until an answer or a final failure: any HTTP status counts as an answer and returns true,
// and only the transport errors marked retry below are sent again, at most s.retries extra times
// with kRetryPause between. Each try takes its own connection but the same headers, so a retry
// carries the same request id.
bool TreasuryClient::Send(const CommSettings& s, const std::string& method, const std::string& path,
                          std::string_view body, const std::string& token, const std::string& requestId,
                          const std::string& what, Answer& answer, std::string& error) {
  const std::string base = s.BaseUrl();
  for (int attempt = 0;;) {
    bool reused = false;
    std::unique_ptr<httplib::Client> connection = TakeConnection(s, reused);
    httplib::Client& client = *connection;
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    if (!requestId.empty()) headers.emplace("X-KV-Request-Id", requestId);

    const auto start = std::chrono::steady_clock::now();
    // Any method but "GET" goes as POST; the body is passed as raw bytes labelled GBK, with no
    // conversion here.
    httplib::Result result = method == "GET"
                                 ? client.Get(path, headers)
                                 : client.Post(path, headers, body.data(), body.size(), "text/xml; charset=GBK");
    if (result) {
      answer.status = result->status;
      answer.body = std::move(result->body);
      // Only a connection that produced a response goes back to the pool; a failed one is
      // destroyed at the end of this iteration.
      KeepConnection(s, std::move(connection));
      return true;
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const httplib::Error e = result.error();
    bool retry = false;
    switch (e) {
      case httplib::Error::Connection:
        error = "Cannot connect to the treasury server " + base +
                ": the connection was refused or the address cannot be reached. Is the server running?";
        retry = true;
        break;
      // Not retried, so the caller waits at most one connect timeout for this error.
      case httplib::Error::ConnectionTimeout:
        error = "Cannot connect to the treasury server " + base + " within " +
                std::to_string(s.connectTimeoutMs) + " ms.";
        break;
      case httplib::Error::Read:
        // A read that ran out its time is a slow or silent server, anything
        // shorter a dropped connection: either way the request may have been
        // done, so it goes again under the same id, and the server answers
        // with the first outcome (waiting for it while it is still at work).
        if (elapsed.count() * 10 >= static_cast<long long>(s.readTimeoutMs) * 9) {
          error = "The treasury server " + base + " did not answer " + what + " within " +
                  std::to_string(s.readTimeoutMs) + " ms.";
        } else {
          error = "The treasury server " + base + " closed the connection before answering " + what + ".";
        }
        retry = true;
        break;
      case httplib::Error::Write:
        error = "The connection to the treasury server " + base + " broke while sending " + what + ".";
        retry = true;
        break;
      // A verify result of X509_V_OK with this error is reported as a certificate that does not
      // name s.host; any other result is shown with OpenSSL's text for it. No TLS error sets
      // retry.
      case httplib::Error::SSLServerVerification: {
        const long verify = client.get_openssl_verify_result();
        if (verify == X509_V_OK)
          error = "The certificate of the treasury server is not issued for " + s.host + ".";
        else
          error = "The certificate of the treasury server " + s.host + " is not trusted (" +
                  X509_verify_cert_error_string(verify) + ").";
        break;
      }
      case httplib::Error::SSLConnection:
        error = "No secure connection to the treasury server " + base + " (TLS handshake failed).";
        break;
      case httplib::Error::SSLLoadingCerts:
        error = "The trusted certificates for the treasury server cannot be loaded" +
                (s.caFile.empty() ? std::string(".") : " from " + s.caFile + ".");
        break;
      default:
        error = "The exchange with the treasury server " + base + " failed: " + httplib::to_string(e) + ".";
        break;
    }
    // A kept connection that the server closed while it was idle breaks
    // the same way; trying it costs no attempt (there are at most kMaxIdle).
    if (reused && retry) continue;
    // e.g. retries 2: a new connection failing with Write three times returns false after two
    // pauses; ConnectionTimeout returns at once whatever retries says.
    if (!retry || attempt >= s.retries) return false;
    ++attempt;
    std::this_thread::sleep_for(kRetryPause);
  }
}

// Checks the code, copies settings and token, posts the request to /tx/<code> and reads the
// outcome by Kind. A login sends no token and stores the one its reply carries; a logoff drops the
// token it used even when the send failed. A fresh id comes from NewSubmissionId unless the caller
// passes one to resend under.
bool TreasuryClient::Exchange(Kind kind, std::string_view transaction, std::string_view request,
                              std::string& reply, std::string& error, const std::string& requestId) {
  if (!ValidTransaction(transaction)) {
    // Only the first 40 characters of a rejected code are quoted, so an oversized input does not
    // flood the message.
    error = "Invalid transaction code \"" + std::string(transaction.substr(0, 40)) + "\".";
    return false;
  }
  CommSettings settings;
  std::string token;
  if (!Current(settings, token, error)) return false;
  // A login starts a new session; it never carries an older one's token.
  if (kind == Kind::Login) token.clear();

  const std::string code(transaction);
  Answer answer;
  bool sent = Send(settings, "POST", "/tx/" + code, request, token, requestId.empty() ? NewSubmissionId() : requestId,
                   code, answer, error);
  if (kind == Kind::Logoff) {
    // The operator leaves whether or not the server heard it.
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared only while the stored token is still the one this logoff sent, so a login finished
    // meanwhile on another thread keeps its token.
    if (token_ == token) token_.clear();
  }
  if (!sent) return false;
  // A non-200 status still succeeds when the body is a packet, so the server's own error packet
  // reaches the caller; e.g. 500 with "<?xml..." returns true, 502 with an HTML page false.
  if (answer.status != 200 && !LooksLikePacket(answer.body)) {
    error = "The treasury server answered " + code + " with HTTP status " + std::to_string(answer.status) + ".";
    return false;
  }
  if (kind == Kind::Login) {
    std::string fresh = TokenOfLoginReply(answer.body);
    // A refused login leaves token_ as it was.
    if (!fresh.empty()) {
      std::lock_guard<std::mutex> lock(mutex_);
      token_ = std::move(fresh);
    }
  }
  reply = std::move(answer.body);
  return true;
}

// Rejects methods other than GET and POST, and paths without a leading "/" or holding a space, CR
// or LF, since the path goes into the request line as given. Any HTTP status is returned as is; -1
// marks these checks and transport failures.
int TreasuryClient::Raw(std::string_view method, std::string_view path, std::string_view requestBody,
                        std::string& body) {
  std::string m(method);
  if ((m != "GET" && m != "POST") || path.empty() || path.front() != '/' ||
      path.find_first_of(" \r\n") != std::string_view::npos) {
    body = "Only GET or POST of a path starting with \"/\" can be sent.";
    return -1;
  }
  CommSettings settings;
  std::string token, error;
  if (!Current(settings, token, error)) {
    body = error;
    return -1;
  }
  Answer answer;
  // A fresh id per call; the path also names what was being sent in error texts.
  if (!Send(settings, m, std::string(path), requestBody, token, NewSubmissionId(), std::string(path), answer, error)) {
    body = error;
    return -1;
  }
  body = std::move(answer.body);
  return answer.status;
}

bool TreasuryClient::Test(std::string& error) {
  CommSettings settings;
  std::string token;
  if (!Current(settings, token, error)) return false;
  // Only this copy loses its retries, so a down server is reported after one counted try while the
  // stored settings keep their count.
  settings.retries = 0;
  Answer answer;
  if (!Send(settings, "GET", "/health", std::string_view(), std::string(), std::string(), "the test", answer, error))
    return false;
  if (answer.status != 200) {
    error = "The treasury server " + settings.BaseUrl() + " is not ready (HTTP status " +
            std::to_string(answer.status) + ").";
    return false;
  }
  return true;
}

void TreasuryClient::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  token_.clear();
}

// Read under mutex_, since Exchange may store or clear the token on another thread.
bool TreasuryClient::HasSession() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !token_.empty();
}

// Loads the settings if none are loaded yet, as an exchange would; the token shows only as Y or N.
std::string TreasuryClient::Info() {
  CommSettings s;
  std::string token, error;
  if (!Current(s, token, error)) return "ERROR=" + error;
  return "URL=" + s.BaseUrl() + " ;CONNECT_TIMEOUT_MS=" + std::to_string(s.connectTimeoutMs) +
         " ;READ_TIMEOUT_MS=" + std::to_string(s.readTimeoutMs) + " ;RETRIES=" + std::to_string(s.retries) +
         " ;SESSION=" + (token.empty() ? "N" : "Y");
}

TreasuryClient& LibraryClient() {
  // A function-local static is initialised once, even when first called from several threads
  // together, and lives until the process exits.
  static TreasuryClient client;
  return client;
}
