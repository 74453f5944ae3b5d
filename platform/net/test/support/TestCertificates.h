#pragma once
// A certificate authority of the tests' own and a server certificate it signs for 127.0.0.1,
// made with OpenSSL when asked for and written as PEM files into a folder. Header-only.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace NetTest {

struct TestCertificates {
  std::string caFile;    // the authority's certificate
  std::string certFile;  // the server's certificate, for 127.0.0.1
  std::string keyFile;   // the server's private key

  // Everything is written into `folder`, which must exist. `otherAuthority` signs the server's
  // certificate with an authority that is not the one in caFile.
  static TestCertificates Make(const std::string& folder, bool otherAuthority = false) {
    auto caKey = Key();
    auto ca = Certificate(caKey.get(), caKey.get(), nullptr, "Halvorn Test CA", true);
    auto serverKey = Key();
    auto otherKey = Key();
    auto other = Certificate(otherKey.get(), otherKey.get(), nullptr, "Some Other CA", true);
    auto server = otherAuthority ? Certificate(serverKey.get(), otherKey.get(), other.get(), "127.0.0.1", false)
                                 : Certificate(serverKey.get(), caKey.get(), ca.get(), "127.0.0.1", false);
    TestCertificates out{folder + "/ca.pem", folder + "/server.pem", folder + "/server.key"};
    Write(out.caFile, [&](FILE* f) { return PEM_write_X509(f, ca.get()); });
    Write(out.certFile, [&](FILE* f) { return PEM_write_X509(f, server.get()); });
    Write(out.keyFile, [&](FILE* f) { return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    return out;
  }

 private:
  using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
  using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

  static KeyPtr Key() {
    KeyPtr key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    if (!key) throw std::runtime_error("test key generation failed");
    return key;
  }

  static void Extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("test certificate extension failed");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }

  // A certificate of `key`, signed by `signer` (issuer `issuer`, or itself when none).
  static CertPtr Certificate(EVP_PKEY* key, EVP_PKEY* signer, X509* issuer, const char* commonName, bool authority) {
    static long serial = 1;
    CertPtr cert(X509_new(), &X509_free);
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* self = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(self));
    if (authority) {
      Extension(cert.get(), self, NID_basic_constraints, "critical,CA:TRUE");
      Extension(cert.get(), self, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
      Extension(cert.get(), self, NID_basic_constraints, "critical,CA:FALSE");
      Extension(cert.get(), self, NID_subject_alt_name, "IP:127.0.0.1");
      Extension(cert.get(), self, NID_ext_key_usage, "serverAuth");
    }
    if (!X509_sign(cert.get(), signer, EVP_sha256())) throw std::runtime_error("test certificate signing failed");
    return cert;
  }

  template <class F>
  static void Write(const std::string& path, F write) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    const int ok = write(f);
    std::fclose(f);
    if (!ok) throw std::runtime_error("cannot write " + path);
  }
};

}  // namespace NetTest
