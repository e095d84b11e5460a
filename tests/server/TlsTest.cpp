// Listening: loopback by default, any other address only with TLS.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <filesystem>

#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

// A throw-away self-signed certificate and key in PEM files.
class SelfSignedCertificate {
 public:
  // Makes a directory named after the process id and generates a P-256 EC key. It builds a
  // certificate with serial 1, valid from now for 3600 seconds, with subject and issuer both
  // CN=localhost, and signs it with that key and SHA-256. The certificate and the unencrypted key
  // are written as PEM files, and then both objects are freed.
  SelfSignedCertificate() {
    dir_ = std::filesystem::temp_directory_path() / ("kvtls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    EVP_PKEY* key = EVP_EC_gen("prime256v1");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    FILE* f = std::fopen(Cert().c_str(), "wb");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(Key().c_str(), "wb");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  // remove_all deletes the directory together with both PEM files.
  ~SelfSignedCertificate() { std::filesystem::remove_all(dir_); }
  std::string Cert() const { return (dir_ / "cert.pem").string(); }
  std::string Key() const { return (dir_ / "key.pem").string(); }

 private:
  std::filesystem::path dir_;
};

// SetUp only seeds an in-memory store with PasswordCost::Minimal and starts no server. Each test
// builds and binds its own TreasuryServer.
class TlsTest : public ServerTest {
 protected:
  void SetUp() override {
    store_ = std::make_unique<kvt::SqliteStore>(":memory:");
    ASSERT_TRUE(kvt::LoadSeed(*store_, DemoDir(), kvt::PasswordCost::Minimal));
  }
};

// Bind must throw runtime_error for any non-loopback host without TLS, a certificate without a
// key, an unreadable certificate, or a certificate file given as the key. Loopback without TLS,
// and all addresses with a valid pair, bind and return a port above 0.
TEST_F(TlsTest, OtherAddressesNeedCertificateAndKey) {
  SelfSignedCertificate tls;
  struct Case {
    const char* name;
    std::string host, cert, key;
    bool binds;
  } cases[] = {
      {"all addresses without TLS", "0.0.0.0", "", "", false},
      {"a LAN address without TLS", "192.168.1.20", "", "", false},
      {"IPv6 any without TLS", "::", "", "", false},
      {"certificate without key", "127.0.0.1", tls.Cert(), "", false},
      {"unreadable certificate", "127.0.0.1", "/nonexistent.pem", tls.Key(), false},
      {"key that is no key", "127.0.0.1", tls.Cert(), tls.Cert(), false},
      {"loopback without TLS", "127.0.0.1", "", "", true},
      {"all addresses with TLS", "0.0.0.0", tls.Cert(), tls.Key(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case, so a Bind that failed leaves nothing behind for the next case.
    kvt::TreasuryServer server(*store_, Config());
    kvt::ListenOptions options;
    options.host = c.host;
    options.certFile = c.cert;
    options.keyFile = c.key;
    if (c.binds)
      EXPECT_GT(server.Bind(options), 0);
    else
      EXPECT_THROW(server.Bind(options), std::runtime_error);
  }
}

// The first server binds with default options and gets a port. A second server asked for that same
// port must throw.
TEST_F(TlsTest, APortInUseIsNotShared) {
  kvt::TreasuryServer first(*store_, Config());
  int port = first.Bind(kvt::ListenOptions{});
  kvt::TreasuryServer second(*store_, Config());
  kvt::ListenOptions same;
  same.port = port;
  EXPECT_THROW(second.Bind(same), std::runtime_error);
}

// With a certificate and key but no host, the server listens on loopback and its Url starts with
// https. A login over HTTPS succeeds and returns a token; certificate checking is off because the
// certificate is self-signed. A plain HTTP post to the same port must not come back with status
// 200.
TEST_F(TlsTest, PacketsTravelOverHttps) {
  SelfSignedCertificate tls;
  kvt::TreasuryServer server(*store_, Config());
  kvt::ListenOptions options;
  options.certFile = tls.Cert();
  options.keyFile = tls.Key();
  int port = server.Bind(options);
  EXPECT_EQ(server.Url().rfind("https://127.0.0.1:", 0), 0u);
  server.Start();

  httplib::SSLClient https("127.0.0.1", port);
  https.enable_server_certificate_verification(false);
  QLIniPlus login;
  login.SetValue("SYUSRLGNX", "USRNBR", "K100001");
  login.SetValue("SYUSRLGNX", "USRPWD", "demo123");
  auto res = https.Post("/tx/SYUSRLGN", login.ToXml(), "text/xml");
  ASSERT_TRUE(res);
  QLIniPlus reply;
  reply.FromXml(res->body);
  EXPECT_EQ(Errcod(reply), "0000000");
  EXPECT_FALSE(reply.GetValue("SYUSRLGNZ", "SSNTKN").empty());

  httplib::Client plain("127.0.0.1", port);
  // The 2-second read timeout stops the plain client from waiting long on a port that speaks TLS.
  plain.set_read_timeout(2, 0);
  auto refused = plain.Post("/tx/SYUSRLGN", login.ToXml(), "text/xml");
  EXPECT_FALSE(refused && refused->status == 200);
  server.Stop();
}

}  // namespace
}  // namespace kvtest
