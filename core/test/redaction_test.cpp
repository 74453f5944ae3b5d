/*
 * Checks that credentials are masked in URLs, form text and JSON, first with fixed input and
 * output pairs, then with random texts and one very deeply nested text. Text replaces the values
 * of credential names and the user information of URLs, and leaves the rest readable. Params masks
 * the same things and also hides a bare user:password text whole, while Url cuts everything after
 * the question mark and the hash. The random test plants one marker string wherever a credential
 * may stand and requires that no output contains it.
 */
#include "core/Redaction.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/engine/test/NestedJson.h"

namespace Halvorn {
namespace {

TEST(RedactionTest, TextMasksEveryCredentialName) {
  const struct {
    const char *in, *out;
  } cases[] = {
      {R"({"api_key":"K1","aes_key":"K2","name":"n","inner":{"Token":"t","list":[{"passwd":"p"}]}})",
       R"({"api_key":"***","aes_key":"***","name":"n","inner":{"Token":"***","list":[{"passwd":"***"}]}})"},
      {R"({"auth":{"user":"u","pin":"1"},"id":3})", R"({"auth":"***","id":3})"},
      {"uid=1&auth_code=A&passwd=B&ticket=C", "uid=1&auth_code=***&passwd=***&ticket=***"},
      {"session_key=abc;x=1", "session_key=***;x=1"},
      {"https://g/cb#access_token=T&state=s", "https://g/cb#access_token=***&state=s"},
      {"https://user:pass@g/p?q=1", "https://***@g/p?q=1"},
      {"see http://a:b@h1/x and ftp://c@h2", "see http://***@h1/x and ftp://***@h2"},
      {"mail me: a@b.c", "mail me: a@b.c"},
      {"see http://h1 or write to a@b.c", "see http://h1 or write to a@b.c"},
      {"https://g/p?Credential=c&sign=s&v=2", "https://g/p?Credential=***&sign=***&v=2"},
      {"plain text", "plain text"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Redaction::Text(c.in), c.out) << c.in;
}

TEST(RedactionTest, UrlsAndParams) {
  // Url drops the whole query and fragment but keeps their ? and # marks, so a reader still sees
  // that they were there. Params keeps them and masks by name. Without a scheme, Url leaves
  // user:secretpass as it is, and Params hides it entirely.
  const struct {
    const char *in, *url, *params;
  } cases[] = {
      {"https://g/auth/checkupdate?token=t&v=1", "https://g/auth/checkupdate?***", "https://g/auth/checkupdate?token=***&v=1"},
      {"https://u:p@g/a#frag", "https://***@g/a#***", "https://***@g/a#frag"},
      {"https://g/a?x=1#y", "https://g/a?***#***", "https://g/a?x=1#y"},
      {"https://g/a", "https://g/a", "https://g/a"},
      {"user:secretpass", "user:secretpass", "***"},
      {"gem_1", "gem_1", "gem_1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Redaction::Url(c.in), c.url) << c.in;
    EXPECT_EQ(Redaction::Params(c.in), c.params) << c.in;
  }
  // Keeps the first two characters and adds the full length in parentheses.
  EXPECT_EQ(Redaction::Short("abcdef"), "ab…(6)");
}

// Random texts built from URL, form and JSON pieces: a secret placed as the value of a credential
// name, in user information or after a fragment's credential name never survives.
TEST(RedactionTest, PropertySecretsNeverSurvive) {
  // The fixed seed repeats the same 2000 texts on each run, so a failure can be reproduced.
  std::mt19937 rng(33);
  const char* names[] = {"token", "API_KEY", "passwd", "x_secret", "signature", "sessionid", "credential", "auth",
                         "ticket", "Password"};
  const char* plain[] = {"uid", "v", "lang", "page", "name"};
  const char* seps[] = {"&", ";", "#", "?"};
  const std::string secret = "S3cr3tV4lu3";
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int form = std::uniform_int_distribution<int>(0, 2)(rng);
    const int pairs = std::uniform_int_distribution<int>(1, 6)(rng);
    if (form == 0) {  // URL
      text = "https://";
      if (rng() % 2) text += "usr:" + secret + "@";
      text += "host.example/p";
      for (int i = 0; i < pairs; ++i) {
        // The first pair follows the ? that opens the query. Later ones may follow & or ; but also
        // # or another ?, which puts credentials into the fragment and behind stray separators.
        text += i == 0 ? "?" : seps[rng() % 4];
        const bool hidden = rng() % 2;
        text += std::string(hidden ? names[rng() % 10] : plain[rng() % 5]) + "=" + (hidden ? secret : "ok");
      }
    } else if (form == 1) {  // form
      for (int i = 0; i < pairs; ++i) {
        // Form text uses only the first two separators, & and ;.
        if (i) text += seps[rng() % 2];
        const bool hidden = rng() % 2;
        text += std::string(hidden ? names[rng() % 10] : plain[rng() % 5]) + "=" + (hidden ? secret : "ok");
      }
    } else {  // JSON, nested
      text = "{";
      for (int i = 0; i < pairs; ++i) {
        if (i) text += ",";
        const bool hidden = rng() % 2;
        const std::string value = "\"" + (hidden ? secret : std::string("ok")) + "\"";
        // The index makes each key unique within its object and turns names into forms such as
        // token0, so a match on the exact name alone would fail. One value in three is wrapped in
        // an inner object whose key is a credential name, which puts credentials below plain names
        // as well.
        text += "\"" + std::string(hidden ? names[rng() % 10] : plain[rng() % 5]) + std::to_string(i) + "\":" +
                (rng() % 3 == 0 ? "{\"" + std::string(names[rng() % 10]) + "\":" + value + "}" : value);
      }
      text += "}";
    }
    // Prints the generated text with any failure below.
    SCOPED_TRACE(text);
    EXPECT_EQ(Redaction::Text(text).find(secret), std::string::npos);
    EXPECT_EQ(Redaction::Params(text).find(secret), std::string::npos);
    // Url is checked for the URL form only, because it masks by position in a URL and not by name.
    if (form == 0) {
      EXPECT_EQ(Redaction::Url(text).find(secret), std::string::npos);
    }
    // Masking twice changes nothing more.
    EXPECT_EQ(Redaction::Text(Redaction::Text(text)), Redaction::Text(text));
  }
}

// A logged text nested 300,000 levels deep is masked as text, not walked level by level.
TEST(RedactionTest, JsonNestedTooDeepIsMaskedAsText) {
  // The pair token=abc sits within a JSON string, so it can be masked only by searching the text;
  // recursion over this many levels could exhaust the stack.
  const std::string deep = Engine::test::NestedJson(300'000, "[", "]", R"("token=abc")");
  const std::string masked = Redaction::Text(deep);
  EXPECT_EQ(masked.find("abc"), std::string::npos);
  EXPECT_EQ(Redaction::Params(deep).find("abc"), std::string::npos);
}

}  // namespace
}  // namespace Halvorn
