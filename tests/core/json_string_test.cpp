#include "pelk/json/string.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using pelk::json::String;

// The texts of the three forms, borrowed from `source`.
struct Form {
  const char* name;
  String (*make)(const std::string& source);
  const char* text;
};

const Form kForms[] = {
    {"owned", [](const std::string&) { return String(std::string_view("an owned text, too long for SSO")); },
     "an owned text, too long for SSO"},
    {"borrowed", [](const std::string& source) { return String::borrowed(source); }, "a borrowed text"},
    {"hex", [](const std::string&) { return String::hex_of({0xab, 0x01, 0xff}); }, "ab01ff"},
};

// Every form replaces every other, by copy and by move, leaving both sides
// whole (the sanitizer build sees a text freed twice or never).
TEST(JsonString, EveryFormReplacesEveryOther) {
  const std::string source = "a borrowed text";
  for (const Form& to : kForms) {
    for (const Form& from : kForms) {
      SCOPED_TRACE(std::string(from.name) + " into " + to.name);
      String copied = to.make(source);
      const String original = from.make(source);
      copied = original;
      EXPECT_EQ(copied.view(), from.text);
      EXPECT_EQ(original.view(), from.text);

      String moved = to.make(source);
      String given = from.make(source);
      moved = std::move(given);
      EXPECT_EQ(moved.view(), from.text);
      EXPECT_TRUE(given.view().empty() || given.view() == from.text);

      String self = from.make(source);
      String& same = self;
      self = std::move(same);
      EXPECT_EQ(self.view(), from.text);
    }
  }
}

// A borrowed text goes wherever the string is moved, so that a long text is
// never copied on its way; a copy owns its text, so that it may outlive it.
TEST(JsonString, AMoveKeepsABorrowAndACopyOwnsTheText) {
  std::string source = "a borrowed text";
  String borrowed = String::borrowed(source);
  const String copied(borrowed);
  String copy_assigned;
  copy_assigned = borrowed;
  String move_assigned;
  move_assigned = String::borrowed(source);
  const String moved(std::move(borrowed));

  source[0] = 'A';
  EXPECT_EQ(moved.view(), "A borrowed text");
  EXPECT_EQ(move_assigned.view(), "A borrowed text");
  EXPECT_EQ(copied.view(), "a borrowed text");
  EXPECT_EQ(copy_assigned.view(), "a borrowed text");
}

}  // namespace
