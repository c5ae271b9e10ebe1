#pragma once
// Text signatures as template arguments. A function's signature text, such as
// "decode_data_with_abi($self, abi)", is written once and gives, at compile
// time, the function's name, its parameter names (which the argument parser
// matches keywords against) and its doc in the interpreter's form
// "decode_data_with_abi($self, abi)\n--\n\n", from which __text_signature__
// is read.

#include <array>
#include <cstddef>
#include <string_view>

namespace pelk::py {

// A string literal usable as a template argument.
template <std::size_t N>
struct Text {
  char chars[N]{};
  constexpr Text(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

namespace detail {

constexpr std::string_view kSelf = "$self";

// The index of the first c in text, or npos. string_view::find compares a
// pointer into the template argument with null, which GCC cannot evaluate at
// compile time once UndefinedBehaviorSanitizer instruments it; indexing can.
constexpr std::size_t index_of(std::string_view text, char c) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == c) return i;
  }
  return std::string_view::npos;
}

// The text is "name(parameters)"; the list sits between the first '(' and
// the final ')'.
constexpr std::string_view parameter_list(std::string_view signature) {
  const std::size_t open = index_of(signature, '(');
  return signature.substr(open + 1, signature.size() - open - 2);
}

constexpr std::string_view without_self(std::string_view list) {
  if (!list.starts_with(kSelf)) return list;
  list.remove_prefix(kSelf.size());
  if (list.starts_with(", ")) list.remove_prefix(2);
  return list;
}

constexpr std::size_t count_parameters(std::string_view list) {
  if (list.empty()) return 0;
  std::size_t count = 1;
  for (char c : list) count += c == ',' ? 1 : 0;
  return count;
}

template <std::size_t Count>
constexpr std::array<std::string_view, Count> split_parameters(std::string_view list) {
  std::array<std::string_view, Count> names{};
  for (std::size_t i = 0; i < Count; ++i) {
    const std::size_t comma = index_of(list, ',');
    names[i] = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 2);
  }
  return names;
}

template <std::size_t N>
constexpr std::array<char, N + 1> terminated(std::string_view text) {
  std::array<char, N + 1> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = text[i];
  return out;
}

}  // namespace detail

template <Text Sig>
struct Signature {
  static constexpr std::string_view text = Sig.view();
  static_assert(detail::index_of(text, '(') != std::string_view::npos && text.ends_with(")"),
                "a text signature reads name(parameters)");

  // The function's name, NUL-terminated for the interpreter's tables.
  static constexpr auto name_chars = detail::terminated<detail::index_of(text, '(')>(text);
  static constexpr std::string_view name{name_chars.data(), name_chars.size() - 1};

  // Whether the first parameter is "$self" (an instance method).
  static constexpr bool has_self = detail::parameter_list(text).starts_with(detail::kSelf);
  static constexpr std::string_view list = detail::without_self(detail::parameter_list(text));
  static constexpr std::size_t count = detail::count_parameters(list);
  // The parameter names, without "$self".
  static constexpr std::array<std::string_view, count> parameters = detail::split_parameters<count>(list);

  // The signature followed by "\n--\n\n", NUL-terminated: the interpreter
  // reads __text_signature__ from a doc of this form.
  static constexpr std::string_view kDocEnd = "\n--\n\n";
  static constexpr auto doc = [] {
    std::array<char, text.size() + kDocEnd.size() + 1> out{};
    std::size_t at = 0;
    for (char c : text) out[at++] = c;
    for (char c : kDocEnd) out[at++] = c;
    return out;
  }();
};

}  // namespace pelk::py
