#pragma once
// The one argument parser of the module. Every constructor, method and
// function takes its arguments by position or by keyword under the parameter
// names of its text signature; all parameters are required. Before the body
// runs, each argument is converted to the type of the body's parameter:
//   std::string_view   a str (or subclass), as UTF-8
//   py::Handle         any object, for the body to examine
//   const PyX&         an instance of the binding class PyX (class.hpp)
// A missing or surplus argument raises TypeError; a wrong type raises
// TypeError "'{type}' object is not an instance of '{target}'". Every error
// about one parameter carries the note "while processing '{name}'".

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "py/error.hpp"
#include "py/ref.hpp"
#include "py/signature.hpp"

namespace pelk::py {

// One call's arguments as the interpreter hands them over: the vectorcall
// layout (positional values, then one value per name of kwnames) or a tuple
// and a dict (tp_new).
struct Arguments {
  std::span<PyObject* const> positional;
  PyObject* keyword_names = nullptr;  // tuple of str, values after positional
  PyObject* keyword_dict = nullptr;   // dict, or null

  static Arguments vectorcall(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return {{args, static_cast<std::size_t>(PyVectorcall_NARGS(nargs))}, kwnames, nullptr};
  }
  static Arguments tuple_and_dict(PyObject* args, PyObject* kwargs) {
    return {{&PyTuple_GET_ITEM(args, 0), static_cast<std::size_t>(PyTuple_GET_SIZE(args))}, nullptr, kwargs};
  }
};

// Puts the object given for parameters[i] into out[i] (borrowed from the
// call). Raises TypeError for a surplus, unknown, repeated or missing argument.
bool match_arguments(std::string_view function, std::span<const std::string_view> parameters,
                     const Arguments& arguments, std::span<PyObject*> out);

// The note of every error about the parameter name.
void add_processing_note(std::string_view name);

// How an argument becomes a body's parameter of type T: Stored holds it
// between conversion and call; convert() raises on a wrong type.
template <class T>
struct Parameter;

template <>
struct Parameter<std::string_view> {
  using Stored = std::string_view;
  static std::optional<Stored> convert(Handle object);
  static std::string_view get(Stored text) { return text; }
};

template <>
struct Parameter<Handle> {
  using Stored = Handle;
  static std::optional<Stored> convert(Handle object) { return object; }
  static Handle get(Stored object) { return object; }
};

namespace detail {

template <class... T>
struct Types {};

template <class F>
struct FunctionTraits;
template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
  using Result = R;
  using Params = Types<A...>;
};

template <std::size_t N, class List>
struct DropFront;
template <class List>
struct DropFront<0, List> {
  using type = List;
};
template <std::size_t N, class First, class... Rest>
  requires(N > 0)
struct DropFront<N, Types<First, Rest...>> {
  using type = typename DropFront<N - 1, Types<Rest...>>::type;
};

template <class P>
bool convert_one(Handle object, std::string_view name, std::optional<typename Parameter<P>::Stored>& out) {
  out = Parameter<P>::convert(object);
  if (out) return true;
  add_processing_note(name);
  return false;
}

template <class S, auto Body, class... Tail, class... Lead>
Ref invoke_tail(Types<Tail...>, const Arguments& arguments, Lead&&... lead) {
  static_assert(sizeof...(Tail) == S::count, "the body takes one parameter for each name of its text signature");
  std::array<PyObject*, S::count> objects{};
  if (!match_arguments(S::name, S::parameters, arguments, objects)) return {};

  std::tuple<std::optional<typename Parameter<Tail>::Stored>...> stored;
  const bool converted = [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (convert_one<Tail>(objects[I], S::parameters[I], std::get<I>(stored)) && ...);
  }(std::index_sequence_for<Tail...>{});
  if (!converted) return {};

  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return Body(std::forward<Lead>(lead)..., Parameter<Tail>::get(*std::get<I>(stored))...);
  }(std::index_sequence_for<Tail...>{});
}

}  // namespace detail

// Calls Body(lead..., converted arguments...) once the arguments match the
// parameters of the text signature Sig. Body returns a Ref.
template <Text Sig, auto Body, class... Lead>
Ref call_with_arguments(const Arguments& arguments, Lead&&... lead) {
  using Traits = detail::FunctionTraits<decltype(Body)>;
  static_assert(std::is_same_v<typename Traits::Result, Ref>, "a body returns a Ref");
  using Tail = typename detail::DropFront<sizeof...(Lead), typename Traits::Params>::type;
  return detail::invoke_tail<Signature<Sig>, Body>(Tail{}, arguments, std::forward<Lead>(lead)...);
}

}  // namespace pelk::py
