#include <gtest/gtest.h>

#include "pelk/abi/typename.hpp"
#include "pelk/json/writer.hpp"

namespace pelk::abi {
namespace {

TEST(TypeName, SizedArrayNeedsOnlyDigitsBetweenTheLastBrackets) {
  struct Case {
    std::string_view text;
    bool sized;
  };
  constexpr Case kCases[] = {
      {"int8[4]", true},   {"int8[]", false},    {"int8[x]", false},  {"int8[-1]", false},
      {"[4]", true},       {"int8]4[", false},   {"int8[4]x", true},  {"int8[4][]", false},
      {"int8[][4]", true}, {"int8[4a]", false},  {"int8[123]", true}, {"int8", false},
      {"int8[4", false},   {"int84]", false},    {"", false},         {"int8[4]?", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TypeName(c.text).is_sized_array(), c.sized);
  }
}

TEST(TypeName, FundamentalTypeRemovesOneLevel) {
  struct Case {
    std::string_view text;
    std::string_view fundamental;
  };
  constexpr Case kCases[] = {
      {"int8[]", "int8"},      {"int8[4]", "int8"},   {"int8?", "int8"},         {"int8??", "int8?"},
      {"int8$", "int8$"},      {"int8", "int8"},      {"[]", ""},                {"int8[]?", "int8[]"},
      {"int8[]?[]", "int8[]?"}, {"int8[4]x", "int8"}, {"int8[][4]", "int8[]"},   {"int8?$", "int8?$"},
      {"]", "]"},              {"?", ""},             {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const TypeName fundamental = TypeName(c.text).fundamental_type();
    EXPECT_EQ(fundamental.text(), c.fundamental);
    // A view of a prefix of the same text, not a copy.
    EXPECT_EQ(fundamental.text().data(), c.text.data());
  }
}

TEST(TypeName, StripSuffixesRemovesEveryLevelButTheExtension) {
  struct Case {
    std::string_view text;
    std::string_view stripped;
  };
  constexpr Case kCases[] = {
      {"int8[]?[]", "int8"}, {"uint64[]??", "uint64"}, {"int8[3]?", "int8"}, {"int8$", "int8$"},
      {"int8[]$", "int8[]$"}, {"[]", ""},              {"name", "name"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TypeName(c.text).strip_suffixes().text(), c.stripped);
  }
}

// Walking the levels gives what fundamental_type gives level by level.
TEST(TypeName, LevelsAreTheFundamentalTypesInTurn) {
  constexpr std::string_view kTexts[] = {
      "int8",        "int8[]?[]",   "uint64[]??",   "int8[3]?",    "int8[4]x",    "int8[][4]",  "[4]",
      "int8]4[",     "int8[4][]",   "a[1]?[]??[22]", "a[x]?[]",     "int8[4]?[]?", "?[]",        "]?",
      "a[12][]?[3]", "a[1a]??",     "",             "int8$",       "int8[]$",     "[][][1]?",   "x[2]y[]?",
  };
  for (const std::string_view text : kTexts) {
    SCOPED_TRACE(text);
    TypeLevels levels{TypeName(text)};
    TypeName expected(text);
    for (;;) {
      EXPECT_EQ(levels.current().text(), expected.text());
      const TypeName fundamental = expected.fundamental_type();
      EXPECT_EQ(levels.fundamental().text(), fundamental.text());
      EXPECT_EQ(levels.suffix() == TypeLevels::Suffix::SizedArray, expected.is_sized_array());
      if (levels.suffix() == TypeLevels::Suffix::SizedArray) {
        EXPECT_EQ(levels.sized_digits(), expected.sized_array_digits().value());
      }
      const bool moved = levels.next();
      EXPECT_EQ(moved, fundamental.text().size() != expected.text().size());
      if (!moved) break;
      expected = fundamental;
    }
  }
}

TEST(TypeName, SuffixTests) {
  EXPECT_TRUE(TypeName("int8[]").is_array());
  EXPECT_TRUE(TypeName("[]").is_array());
  EXPECT_FALSE(TypeName("]").is_array());
  EXPECT_FALSE(TypeName("int8[4]").is_array());
  EXPECT_TRUE(TypeName("int8?").is_optional());
  EXPECT_FALSE(TypeName("int8?$").is_optional());
  EXPECT_TRUE(TypeName("int8?$").is_binary_extension());
  EXPECT_EQ(TypeName("int8$$").without_binary_extension().text(), "int8$");
  EXPECT_EQ(TypeName("int8").without_binary_extension().text(), "int8");
  EXPECT_EQ(TypeName("a[12]").sized_array_digits(), "12");
}

TEST(TypeName, BuiltInOnlyWhenTheWholeTextIsAName) {
  EXPECT_EQ(TypeName("name").builtin(), AntelopeType::Name);
  EXPECT_EQ(TypeName("block_timestamp_type").builtin(), AntelopeType::BlockTimestamp);
  for (const std::string_view text : {"Name", " name", "name?", "name[]", ""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(TypeName(text).builtin().has_value());
    EXPECT_EQ(TypeName(text).antelope_type().error().message(), "Matching variant not found");
  }
  EXPECT_EQ(TypeName("extended_asset").antelope_type().value(), AntelopeType::ExtendedAsset);
}

TEST(TypeName, TextDebugAndSerializedForms) {
  const TypeName type("say \"hi\"\t[]");
  EXPECT_EQ(type.to_string(), "say \"hi\"\t[]");
  EXPECT_EQ(type.debug_string(), R"("say \"hi\"\t[]")");
  EXPECT_EQ(json::to_json_string(type), R"("say \"hi\"\t[]")");
}

}  // namespace
}  // namespace pelk::abi
