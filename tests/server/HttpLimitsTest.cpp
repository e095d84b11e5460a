// What a client can hold of the server by sending slowly, too much, or
// nothing: no worker, no memory beyond its limit, and no connection past
// its deadlines.
#include <thread>
#include <vector>

#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string ChunkedRequest(const std::string& path, const std::string& token, const std::string& body) {
  std::string out = PostHead(path, token, "Transfer-Encoding: chunked");
  const size_t chunk = 16 * 1024;
  for (size_t at = 0; at < body.size(); at += chunk) {
    std::string piece = body.substr(at, chunk);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    out += size + piece + "\r\n";
  }
  return out + "0\r\n\r\n";
}

// Many connections from one address, and the long deadlines of normal use.
class HttpLimitsTest : public ServerTest {
 protected:
  kvt::ListenOptions Listen() override {
    kvt::ListenOptions o;
    o.maxPerAddress = 600;
    o.maxConnections = 1000;
    return o;
  }
  kvt::ServerConfig Config() override {
    kvt::ServerConfig c = ServerTest::Config();
    c.limits.maxBodyBytes = 256 * 1024;
    return c;
  }
};

// An answer "within a second" on an idle machine; the bound leaves room for a
// CI machine busy with the rest of the suite, and is still far from the minute
// that a stalled server took.
constexpr double kPromptly = 2.0;

TEST_F(HttpLimitsTest, BodiesOverTheirLimitAreRefusedInEveryFramingBeforeTheToken) {
  const std::string token = Token("K100001");
  const std::string small(100 * 1024, ' ');   // above the 64 KB of a request without a session
  const std::string large(300 * 1024, ' ');   // above the 256 KB of this server
  const std::string packet = QLIniPlus().ToXml();
  QLIniPlus padded;  // a readable packet the size of `small`
  padded.SetValue("PADDING", "TEXT", std::string(100 * 1024, 'x'));
  struct Case {
    const char* name;
    bool chunked;
    std::string path, token, body;
    int status;
    const char* errcod;
  } cases[] = {
      {"chunked, no token, unknown transaction", true, "/tx/NOSUCHTX", "", small, 413, ""},
      {"chunked login", true, "/tx/SYUSRLGN", "", small, 413, ""},
      {"chunked, a token that is no session", true, "/tx/SYCNRLST", "not-a-session", large, 413, ""},
      {"chunked, a session, over the limit", true, "/tx/SYCNRLST", token, large, 413, ""},
      {"announced, no token", false, "/tx/SYCNRLST", "", small, 413, ""},
      {"announced, a session, over the limit", false, "/tx/SYCNRLST", token, large, 413, ""},
      {"chunked, a session, within the limit", true, "/tx/SYCNRLST", token, padded.ToXml(), 200, "0000000"},
      {"chunked login within the limit", true, "/tx/SYUSRLGN", "", packet, 200, "SVREQ03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection raw(server_->Port());
    ASSERT_TRUE(raw.Connected());
    raw.Send(c.chunked ? ChunkedRequest(c.path, c.token, c.body) : PostWithLength(c.path, c.token, c.body));
    std::string body;
    EXPECT_EQ(raw.Answer(10, &body), c.status);
    if (c.status == 200) {
      QLIniPlus reply;
      reply.FromXml(body);
      EXPECT_EQ(Errcod(reply), c.errcod);
    }
  }
}

TEST_F(HttpLimitsTest, FiveHundredSlowClientsLeaveTheOthersServed) {
  const std::string token = Token("K100001");
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 500; ++i) {
    auto raw = std::make_unique<RawConnection>(server_->Port());
    ASSERT_TRUE(raw->Connected()) << i;
    // Half of them stop in the middle of the headers, half in the middle of the body.
    if (i % 2 == 0)
      raw->Send("POST /tx/SYCNRLST HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Ty");
    else
      raw->Send(PostHead("/tx/SYCNRLST", token, "Content-Length: 1000") + std::string(500, ' '));
    slow.push_back(std::move(raw));
  }
  Client().Http().set_read_timeout(5, 0);
  for (int round = 0; round < 3; ++round) {
    auto start = Clock::now();
    auto health = Client().Http().Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(Errcod(Client().Send("SYCNRLST", QLIniPlus(), token)), "0000000");
    EXPECT_LT(SecondsSince(start), kPromptly) << "round " << round;
  }
  // They were all still there: nothing was answered or dropped to make room.
  EXPECT_FALSE(slow.front()->ClosedWithin(0.05));
  EXPECT_FALSE(slow.back()->ClosedWithin(0.05));
}

// Short deadlines and few connections per address.
class DeadlineTest : public ServerTest {
 protected:
  kvt::ListenOptions Listen() override {
    kvt::ListenOptions o;
    o.headerSeconds = 1;
    o.bodySeconds = 2;
    o.maxPerAddress = 4;
    return o;
  }
};

TEST_F(DeadlineTest, ConnectionsThatDoNotDeliverTheirRequestAreClosed) {
  const std::string token = Token("K100001");
  struct Case {
    const char* name;
    std::string sent;
    bool trickles;  // one more byte every 200 ms, so that it is never silent
    double closedWithin;
  } cases[] = {
      {"nothing sent", "", false, 3},
      {"33 MB announced, nothing sent", PostHead("/tx/SYCNRLST", token, "Content-Length: 34603008"), false, 3},
      {"headers trickling", "POST /tx/SYCNRLST HTTP/1.1\r\nHost: 127.0.0.1\r\n", true, 3},
      {"body trickling", PostHead("/tx/SYCNRLST", token, "Content-Length: 100000"), true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection raw(server_->Port());
    ASSERT_TRUE(raw.Connected());
    raw.Send(c.sent);
    const auto start = Clock::now();
    bool closed = false;
    while (!closed && SecondsSince(start) < c.closedWithin) {
      if (c.trickles && !raw.Send("X")) break;
      closed = raw.ClosedWithin(0.2);
    }
    if (!closed) closed = raw.ClosedWithin(0.2);
    EXPECT_TRUE(closed);
    // Meanwhile everybody else is served.
    auto start2 = Clock::now();
    EXPECT_EQ(Errcod(Client().Send("SYCNRLST", QLIniPlus(), token)), "0000000");
    EXPECT_LT(SecondsSince(start2), kPromptly);
  }
}

TEST_F(DeadlineTest, OneAddressCannotTakeEveryConnection) {
  const std::string token = Token("K100001");
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::make_unique<RawConnection>(server_->Port(), "127.0.0.2"));
    ASSERT_TRUE(held.back()->Connected());
  }
  RawConnection fifth(server_->Port(), "127.0.0.2");
  EXPECT_TRUE(fifth.ClosedWithin(0.5));
  EXPECT_EQ(Errcod(Client().Send("SYCNRLST", QLIniPlus(), token)), "0000000");
}

}  // namespace
}  // namespace kvtest
