/*
 * Checks that the diagnostic macros evaluate their field arguments only while a capturing sink at
 * a sufficient level is alive. It also checks that events and spans reach that sink with their
 * target, name, level and fields. The sink is never passed to the macros, so it takes effect
 * simply by existing in scope. Fields made with diag::secret reach the sink only as "<redacted>".
 */
#include <gtest/gtest.h>

#include "capture_sink.hpp"
#include "pelk/diag.hpp"

namespace pelk {
namespace {

TEST(Diagnostics, FieldsAreBuiltOnlyWhenASinkWantsThem) {
  // Counts how many times the field argument is evaluated.
  int built = 0;
  auto field = [&] {
    ++built;
    return diag::Field{"message", "x"};
  };
  PELK_EVENT(diag::Level::Info, "pelk::test", field());
  EXPECT_EQ(built, 0);

  // At Info level the sink drops Debug events without evaluating their fields, so built is still 0
  // after the next line.
  test::CaptureSink sink(diag::Level::Info);
  PELK_EVENT(diag::Level::Debug, "pelk::test", field());
  EXPECT_EQ(built, 0);
  PELK_EVENT(diag::Level::Info, "pelk::test", field(), diag::secret("key"));
  EXPECT_EQ(built, 1);
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].target, "pelk::test");
  EXPECT_EQ(sink.events[0].fields.at("key"), "<redacted>");
  // Events raised through PELK_EVENT carry an empty name.
  EXPECT_EQ(sink.events[0].name, "");
}

TEST(Diagnostics, NamedEventsCarryTheirNameToTheSink) {
  test::CaptureSink sink(diag::Level::Info);
  PELK_NAMED_EVENT(diag::Level::Debug, "pelk::test", "event quiet", diag::Field{"message", "x"});
  PELK_NAMED_EVENT(diag::Level::Warn, "pelk::test", "event pelk/src/test:7", diag::Field{"line", "y"});
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].name, "event pelk/src/test:7");
  EXPECT_EQ(sink.events[0].level, diag::Level::Warn);
  EXPECT_EQ(sink.events[0].fields.at("line"), "y");
}

TEST(Diagnostics, SpansReachTheSinkWithTheirFields) {
  // A sink built with no level also records the Debug event raised inside the span.
  test::CaptureSink sink;
  {
    diag::Span span(diag::Level::Info, "pelk::test", "convert", {{"type", "name"}});
    PELK_EVENT(diag::Level::Debug, "pelk::test", diag::Field{"message", "inside"});
  }
  ASSERT_EQ(sink.spans.size(), 1u);
  EXPECT_EQ(sink.spans[0].name, "convert");
  EXPECT_EQ(sink.spans[0].fields.at("type"), "name");
  EXPECT_EQ(sink.events.size(), 1u);
}

TEST(Diagnostics, LazySpansBuildTheirFieldsOnlyWhenEnabled) {
  int built = 0;
  auto field = [&] {
    ++built;
    return diag::Field{"type", "name"};
  };
  {
    PELK_SPAN(span, diag::Level::Info, "pelk::test", "convert", field());
  }
  EXPECT_EQ(built, 0);

  test::CaptureSink sink(diag::Level::Info);
  {
    PELK_SPAN(quiet, diag::Level::Debug, "pelk::test", "hidden", field());
    PELK_SPAN(span, diag::Level::Info, "pelk::test", "convert", field(), diag::secret("key"));
    // A span reports its exit only when its scope closes, and the filtered Debug span never
    // reports one.
    EXPECT_TRUE(sink.exited.empty());
  }
  EXPECT_EQ(built, 1);
  ASSERT_EQ(sink.spans.size(), 1u);
  EXPECT_EQ(sink.spans[0].name, "convert");
  EXPECT_EQ(sink.spans[0].fields.at("type"), "name");
  EXPECT_EQ(sink.spans[0].fields.at("key"), "<redacted>");
  EXPECT_EQ(sink.exited, std::vector<std::string>{"convert"});
}

}  // namespace
}  // namespace pelk
