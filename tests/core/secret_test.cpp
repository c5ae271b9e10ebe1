#include <gtest/gtest.h>

#include <string>

#include "pelk/json/value.hpp"
#include "pelk/json/writer.hpp"
#include "pelk/secret.hpp"

namespace pelk {
namespace {

const std::string kWif = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3";
const std::string kBody = "2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V";  // of "PVT_K1_"
// The body of a key whose number is small enough for 48 characters, as
// about one key in a hundred is.
const std::string kShortBody = "oeJkmJT5hjdm6X4i8bF8N8JnH62AUvMGAzdZ49cyENPVqcbc";
// The development key's public key and a signature made with it, in the
// forms that read back.
const std::string kPublicBody = "6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63";  // of "PUB_K1_"
const std::string kPublicK1 = "PUB_K1_" + kPublicBody;
const std::string kPublicR1 = "PUB_R1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5Bpuyty";
const std::string kPublicLegacy = "EOS6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5GDW5CV";
const std::string kSignature =
    "SIG_K1_JzZkMpaBQvEFyzBNyMrzEgHHxmmji3Viht5YhxRAybVz4dHX4HBoXKRohQeyRixv1RbnN4wQpoggX2DwK7pCiz3vbWCNvi";
// A transaction id whose first "0" comes after 32 digits.
const std::string kTransactionId = "3f8a2b9c4d1e6f7a8b9c2d3e4f5a6b7c09d8e7f6a5b4c3d2e1f9a8b7c6d5e4f3";

// The text with `inserted` put in at `at`, or in place of the character
// there.
std::string broken(const std::string& text, std::size_t at, const std::string& inserted) {
  return text.substr(0, at) + inserted + text.substr(at);
}
std::string changed(const std::string& text, std::size_t at, const std::string& replacement) {
  return text.substr(0, at) + replacement + text.substr(at + 1);
}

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
      // Cut short or broken once (every place and separator is tried
      // below), in the texts that quote them.
      {"Name is longer than 13 characters: \"" + kWif.substr(0, 40) + "\"", true},
      {"assertion failure with message: my key " + broken(kWif, 20, " ") + " thanks", true},
      {"{\"memo\":\"" + broken(kBody, 30, ",") + "\"}", true},
      {"my key:\n    " + broken(kWif, 30, "\n    ") + "\n", true},
      {broken(kWif.substr(0, 40), 20, " "), true},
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
      {kBody.substr(0, 35), false},
      {std::string(64, 'e') + std::string(60, '9'), false},
      {"d2653ff7cbb2d8ff129ac27ef5781ce68b2558c41a74af1f2ddca635cbeef7d", false},
      {std::string(200, 'l'), false},
      // Sentences, also where their letters would run together across the
      // spaces; names; hex ids and checksums beside words.
      {"the quick brown fox jumps over the big dog", false},
      {"the quick brown fox jumps over the big dog and runs away into the woods", false},
      {"eosio.token transfer from alice to bob: abcdefghijklmn", false},
      {"transaction " + kTransactionId + " failed", false},
      {"transaction " + kTransactionId.substr(0, 32) + " expired", false},
      {"Hashes don't match: actual: aa08644a - expected: 5e6f7a8b", false},
      {"key:" + kPublicK1 + " signed:" + kSignature, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(may_hold_private_key(c.text), c.hidden);
    EXPECT_EQ(shown_text(c.text), c.hidden ? "<redacted>" : c.text);
  }
}

// A key cut short by up to a dozen characters at either end or both, with
// one character changed, or broken once by a separator, at every place.
TEST(Secret, KeysCutShortChangedOrBrokenAnywhere) {
  const std::string separators[] = {" ", "\n", "\r\n", "\t", "-", ",", ", ", " - ", ".", "_", "0", "O", "I", "l",
                                    "\xc2\xa0", "\xe2\x80\x93"};
  for (const std::string& key : {kWif, kBody, kShortBody}) {
    for (std::size_t cut = 0; cut <= 12; ++cut) {
      for (std::size_t front = 0; front <= cut; ++front) {
        EXPECT_TRUE(may_hold_private_key(key.substr(front, key.size() - cut))) << key << " " << front << " " << cut;
      }
    }
    for (std::size_t at = 0; at < key.size(); ++at) {
      EXPECT_TRUE(may_hold_private_key(changed(key, at, key[at] == '2' ? "3" : "2"))) << key << " " << at;
      for (const std::string& separator : separators) {
        EXPECT_TRUE(may_hold_private_key(changed(key, at, separator))) << key << " " << at << " " << separator;
        EXPECT_TRUE(may_hold_private_key(broken(key, at, separator))) << key << " " << at << " " << separator;
      }
    }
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
