/*
 * Checks how full_error_message walks an error's cause chain and how PELK_TRY passes the first
 * failure out of a function that returns a Result. Wrapping is a test-only error that owns its
 * cause and returns it through cause().
 */
#include <gtest/gtest.h>

#include "pelk/error.hpp"
#include "pelk/result.hpp"

namespace pelk {
namespace {

class Wrapping final : public Error {
 public:
  Wrapping(std::string text, ErrorPtr cause) : text_(std::move(text)), cause_(std::move(cause)) {}
  std::string message() const override { return text_; }
  const Error* cause() const override { return cause_.get(); }

 private:
  std::string text_;
  ErrorPtr cause_;
};

// Each message is joined to the next, from outermost to innermost, with ": ", and no text is
// deduplicated.
TEST(FullErrorMessage, JoinsTheChainWithColons) {
  EXPECT_EQ(full_error_message(TextError("alone")), "alone");
  EXPECT_EQ(full_error_message(Wrapping("outer", make_cause(TextError("inner")))), "outer: inner");
  const Wrapping three("a", make_cause(Wrapping("b", make_cause(TextError("c")))));
  EXPECT_EQ(full_error_message(three), "a: b: c");
  // A cause whose text already shows in the outer text still appears.
  EXPECT_EQ(full_error_message(Wrapping("x: y", make_cause(TextError("y")))), "x: y: y");
}

// fail(...) produces the error side, while a plain int converts to the success side.
Result<int, TextError> half(int v) {
  if (v % 2 != 0) return fail(TextError("odd"));
  return v / 2;
}

Result<int, TextError> quarter(int v) {
  PELK_TRY(const int h, half(v));
  PELK_TRY(const int q, half(h));
  return q;
}

TEST(Result, TryPropagatesTheFirstError) {
  EXPECT_EQ(quarter(8).value(), 2);
  // 6 halves to 3, and the second half(3) fails, so quarter returns that error; for 3 the first
  // step already fails.
  EXPECT_EQ(quarter(6).error().message(), "odd");
  EXPECT_EQ(quarter(3).error().message(), "odd");
}

}  // namespace
}  // namespace pelk
