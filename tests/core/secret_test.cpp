#include <gtest/gtest.h>

#include <string>

#include "pelk/json/value.hpp"
#include "pelk/json/writer.hpp"
#include "pelk/secret.hpp"

namespace pelk {
namespace {

const std::string kWif = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3";
const std::string kBody = "2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V";  // of "PVT_K1_"
const std::string kPublicBody = "6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63";
const std::string kSignatureBody =
    "Kfh5CVLAo8fBB5ouzWB4KhWTsDFBAXtdS4zsHEb6v6ugPcwKqHdMwbL3k4obiB9YuB8TUXh4SiBvHrKtQrMLYMyF8cF7mQ";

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
      {"PUB_K1_" + kPublicBody + " " + kWif, true},
      {"{\"key\":\"" + kWif + "\"}", true},
      // Public keys and signatures, in any letter case and with any tag.
      {"PUB_K1_" + kPublicBody, false},
      {"PUB_K2_" + kPublicBody, false},
      {"pub_k1_" + kPublicBody, false},
      {"EOS" + kPublicBody, false},
      {"SIG_K1_" + kSignatureBody, false},
      {"SIG_EOS" + kPublicBody, false},
      // Short texts, the empty text, and long texts that are no keys.
      {"", false},
      {"PVT_K2_abc", false},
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
  inner.push_back("public", "PUB_K1_" + kPublicBody);
  inner.push_back(kWif, 5);
  json::Object outer;
  outer.push_back("list", json::Array{json::Value(kWif), json::Value(1), json::Value(), json::Value("alice")});
  outer.push_back("inner", std::move(inner));
  EXPECT_EQ(json::to_string(shown_value(outer)),
            "{\"list\":[\"<redacted>\",1,null,\"alice\"],\"inner\":{\"public\":\"PUB_K1_" + kPublicBody +
                "\",\"<redacted>\":5}}");
}

}  // namespace
}  // namespace pelk
