#include <gtest/gtest.h>

#include <string>

#include "pelk/json/value.hpp"
#include "pelk/json/writer.hpp"
#include "pelk/secret.hpp"

namespace pelk {
namespace {

const std::string kWif = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3";
const std::string kBody = "2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V";  // of "PVT_K1_"
// The development key's public key and a signature made with it, in the
// forms that read back.
const std::string kPublicBody = "6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63";  // of "PUB_K1_"
const std::string kPublicK1 = "PUB_K1_" + kPublicBody;
const std::string kPublicR1 = "PUB_R1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5Bpuyty";
const std::string kPublicLegacy = "EOS6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5GDW5CV";
const std::string kSignature =
    "SIG_K1_JzZkMpaBQvEFyzBNyMrzEgHHxmmji3Viht5YhxRAybVz4dHX4HBoXKRohQeyRixv1RbnN4wQpoggX2DwK7pCiz3vbWCNvi";

TEST(Secret, TextsThatMayHoldAPrivateKey) {
  struct Case {
    std::string text;
    bool hidden;
  };
  const Case cases[] = {
      // Private keys in their forms, and close to them.
      {kWif, true},
      {"PVT_K1_" + kBody, true},
      {"PVT_R1_" + kBody, true},
      {kWif + "_", true},
      {"K1_" + kWif, true},
      {"x" + kWif, true},
      {kWif.substr(0, 49), true},
      {"pvt_k1_" + kBody.substr(0, 16), true},
      {kPublicK1 + " " + kWif, true},
      {"{\"key\":\"" + kWif + "\"}", true},
      // A private key behind the start of a public key or a signature, in
      // either letter case: only a text that reads back passes.
      {"EOS" + kWif, true},
      {"eos" + kWif, true},
      {"eosio_" + kWif, true},
      {"PUB_" + kWif, true},
      {"PUB_K1_" + kWif, true},
      {"pub_k1_" + kWif, true},
      {"PUB_R1_" + kWif, true},
      {"SIG_" + kWif, true},
      {"sig_" + kWif, true},
      {"SIG_K1_" + kWif, true},
      {"SIG_EOS" + kWif, true},
      {"EOS" + kBody, true},
      {"PUB_K1_" + kBody, true},  // reads back, but as 32 bytes: a private key's
      {"PUB_R1_" + kBody, true},
      {"pub_k1_" + kBody, true},
      {"SIG_K1_" + kBody, true},
      {"sig_r1_" + kBody, true},
      {kPublicK1 + "_" + kWif, true},
      {kPublicK1 + kWif, true},
      // Public keys and signatures that read back, alone and in a text.
      {kPublicK1, false},
      {kPublicR1, false},
      {kPublicLegacy, false},
      {kSignature, false},
      {"keys " + kPublicLegacy + ", " + kPublicK1 + " signed " + kSignature, false},
      {"{\"key\":\"" + kPublicK1 + "\"}", false},
      // The same bodies under a start that does not read back are judged as
      // any other word.
      {"PUB_K2_" + kPublicBody, true},
      {"pub_k1_" + kPublicBody, true},
      {"EOS" + kPublicBody, true},  // a K1 checksum, not the legacy one
      {"PUB_R1_" + kPublicBody, true},
      {"SIG_K1_" + kPublicBody, true},
      // Short texts, the empty text, and long texts that are no keys.
      {"", false},
      {"PVT_K2_abc", false},
      {"PUB_K1_abc", false},
      {"EOS", false},
      {"pvt_k1_" + kBody.substr(0, 15), false},
      {kWif.substr(0, 48), false},
      {kWif.substr(0, 25) + "0" + kWif.substr(25), false},
      {std::string(64, 'e') + std::string(60, '9'), false},
      {"d2653ff7cbb2d8ff129ac27ef5781ce68b2558c41a74af1f2ddca635cbeef7d", false},
      {std::string(200, 'l'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(may_hold_private_key(c.text), c.hidden);
    EXPECT_EQ(shown_text(c.text), c.hidden ? "<redacted>" : c.text);
  }
}

TEST(Secret, ValuesShowNoPrivateKeyInStringsOrKeys) {
  json::Object inner;
  inner.push_back("public", kPublicK1);
  inner.push_back(kWif, 5);
  json::Object outer;
  outer.push_back("list", json::Array{json::Value(kWif), json::Value(1), json::Value(), json::Value("alice")});
  outer.push_back("inner", std::move(inner));
  EXPECT_EQ(json::to_string(shown_value(outer)),
            "{\"list\":[\"<redacted>\",1,null,\"alice\"],\"inner\":{\"public\":\"" + kPublicK1 +
                "\",\"<redacted>\":5}}");
}

}  // namespace
}  // namespace pelk
