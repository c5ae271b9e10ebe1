#pragma once
// Result-or-error values: every fallible operation of the core returns one.

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace pelk {

// Wraps an error on its way into a Result, so that Result<T, E> can be built
// from it even when T and E could convert into each other.
template <class E>
struct Failure {
  E error;
};

template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
  return {std::forward<E>(error)};
}

// The wrap of a PELK_TRY that passes the error up as it is.
template <class E>
E&& pass_error(E&& error) {
  return std::forward<E>(error);
}

template <class T, class E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  Result(const T& value) : state_(std::in_place_index<0>, value) {}
  Result(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <class U, class = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                              !std::is_same_v<std::decay_t<U>, Result> &&
                                              !std::is_same_v<std::decay_t<U>, T>>>
  Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  template <class F, class = std::enable_if_t<std::is_constructible_v<E, F&&>>>
  Result(Failure<F>&& failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}
  // Puts the error in place of the value or error held, with no Result made
  // to be moved in.
  template <class F, class = std::enable_if_t<std::is_constructible_v<E, F&&>>>
  Result& operator=(Failure<F>&& failure) {
    state_.template emplace<1>(std::move(failure.error));
    return *this;
  }

  // The one test of a result. There is no conversion to bool, so that a
  // result is never taken for a pointer or an optional.
  bool ok() const { return state_.index() == 0; }

  T& value() & { assert(ok()); return *std::get_if<0>(&state_); }
  const T& value() const& { assert(ok()); return *std::get_if<0>(&state_); }
  T&& value() && { assert(ok()); return std::move(*std::get_if<0>(&state_)); }
  E& error() & { assert(!ok()); return *std::get_if<1>(&state_); }
  const E& error() const& { assert(!ok()); return *std::get_if<1>(&state_); }
  E&& error() && { assert(!ok()); return std::move(*std::get_if<1>(&state_)); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, E> state_;
};

// A fallible operation with nothing to return.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  // User-provided, so that `return {};` does not zero the error's whole
  // storage before marking it empty.
  Result() noexcept {}
  template <class F, class = std::enable_if_t<std::is_constructible_v<E, F&&>>>
  Result(Failure<F>&& failure) : error_(std::move(failure.error)) {}

  bool ok() const { return !error_.has_value(); }
  void value() const { assert(ok()); }
  E& error() & { assert(!ok()); return *error_; }
  const E& error() const& { assert(!ok()); return *error_; }
  E&& error() && { assert(!ok()); return std::move(*error_); }

 private:
  std::optional<E> error_;
};

}  // namespace pelk

#define PELK_CONCAT_INNER(a, b) a##b
#define PELK_CONCAT(a, b) PELK_CONCAT_INNER(a, b)

// PELK_TRY(decl, expr): evaluates expr (a Result); on error returns fail(error)
// from the enclosing function, else binds the value to decl.
// PELK_TRY(decl, expr, wrap): the same, but returns fail(wrap(error)), so that
// the caller's error keeps the lower one as its cause. wrap is a factory such
// as ActionError::name, or a lambda when the wrapper takes more than the error.
// The trailing pass_error stands in for a wrap not given.
#define PELK_TRY(decl, ...) \
  PELK_TRY_IMPL(PELK_CONCAT(pelk_try_, __LINE__), decl, __VA_ARGS__, ::pelk::pass_error, )
#define PELK_TRY_IMPL(tmp, decl, expr, wrap, ...)                     \
  auto tmp = (expr);                                                  \
  if (!tmp.ok()) return ::pelk::fail((wrap)(std::move(tmp).error())); \
  decl = std::move(tmp).value()

// PELK_TRY_VOID(expr) and PELK_TRY_VOID(expr, wrap): for a Result whose value
// is not needed.
#define PELK_TRY_VOID(...) \
  PELK_TRY_VOID_IMPL(PELK_CONCAT(pelk_try_, __LINE__), __VA_ARGS__, ::pelk::pass_error, )
#define PELK_TRY_VOID_IMPL(tmp, expr, wrap, ...) \
  auto tmp = (expr);                            \
  if (!tmp.ok()) return ::pelk::fail((wrap)(std::move(tmp).error()))
