#pragma once
// The common shape of every error value: a fixed message and an optional
// cause, which is itself an error. Each module defines one error type with a
// kind enum and the fields its messages quote.

#include <memory>
#include <string>
#include <utility>

namespace pelk {

class Error {
 public:
  virtual ~Error() = default;
  // The error's own text, without its causes.
  virtual std::string message() const = 0;
  // The error that caused this one, or null.
  virtual const Error* cause() const { return nullptr; }
  // Whether this error itself stands for a memory failure.
  virtual bool marks_out_of_memory() const { return false; }
};

// Causes are shared, so error values stay cheap to copy.
using ErrorPtr = std::shared_ptr<const Error>;

template <class E>
ErrorPtr make_cause(E error) {
  return std::make_shared<const E>(std::move(error));
}

// The shared part of a module's error family: a kind from the family's enum,
// the text its messages quote (a name, a message; empty for the kinds that
// quote none) and the error it wraps, which is its cause. Each family adds its
// factories, its message() and its debug form.
template <class KindEnum>
class ErrorFamily : public Error {
 public:
  using Kind = KindEnum;

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  const ErrorPtr& source() const { return source_; }
  const Error* cause() const override { return source_.get(); }

 protected:
  ErrorFamily(Kind kind, std::string text, ErrorPtr source)
      : kind_(kind), text_(std::move(text)), source_(std::move(source)) {}

 private:
  Kind kind_;
  std::string text_;
  ErrorPtr source_;
};

// An error whose whole content is a text, for platform errors that carry
// nothing but their message (UTF-8, hex, JSON reader texts and the like).
class TextError : public Error {
 public:
  explicit TextError(std::string text) : text_(std::move(text)) {}
  std::string message() const override { return text_; }

 private:
  std::string text_;
};

// The mark of a memory failure: an allocation that failed where no C++
// allocator would throw, such as a C library's context or handle. It stands
// in an error chain as the last cause of the error that met the failure, so
// the chain reads "...: out of memory", and whoever raises the error can ask
// is_out_of_memory (the Python layer raises MemoryError for it). An error
// whose text is fixed elsewhere marks itself instead (the HTTP client's).
class OutOfMemory final : public Error {
 public:
  std::string message() const override { return "out of memory"; }
  bool marks_out_of_memory() const override { return true; }
};

// Whether error or one of its causes marks a memory failure.
bool is_out_of_memory(const Error& error);

// The error followed by the text of each cause in turn, joined by ": ".
std::string full_error_message(const Error& error);

}  // namespace pelk
