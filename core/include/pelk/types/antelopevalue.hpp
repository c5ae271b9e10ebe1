#pragma once
// The tagged value of the 32 built-in types, with its conversions from text,
// from and to JSON-like values, and to and from the binary form; and
// InvalidValue, the error of the text and JSON readings.
//
// The ABI encoder calls from_variant then to_bin for every built-in field,
// the decoder from_bin then to_variant.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "pelk/abiserializable.hpp"
#include "pelk/bytes.hpp"
#include "pelk/convert.hpp"
#include "pelk/datetime.hpp"
#include "pelk/error.hpp"
#include "pelk/hex.hpp"
#include "pelk/json/error.hpp"
#include "pelk/json/value.hpp"
#include "pelk/parse.hpp"
#include "pelk/result.hpp"
#include "pelk/types/antelopetype.hpp"
#include "pelk/types/asset.hpp"
#include "pelk/types/checksum.hpp"
#include "pelk/types/crypto.hpp"
#include "pelk/types/float128.hpp"
#include "pelk/types/name.hpp"
#include "pelk/types/symbol.hpp"
#include "pelk/types/time.hpp"

namespace pelk {

// The error of reading a boolean from text: only "true" and "false" are.
class ParseBoolError final : public Error {
 public:
  std::string message() const override { return "provided string was not `true` or `false`"; }
};

class InvalidValue final : public Error {
 public:
  // In tag order.
  enum class Kind { IncompatibleVariantTypes, Bool, Conversion, Name, Symbol, Asset, FromHex, CryptoData, JsonParse, DateTimeParse };

  // A JSON value of the wrong kind for the type; the value is copied.
  static InvalidValue incompatible_variant_types(AntelopeType type, const json::Value& value);
  static InvalidValue invalid_bool(ParseBoolError source);
  static InvalidValue conversion(ConversionError source);
  static InvalidValue invalid_name(InvalidName source);
  static InvalidValue invalid_symbol(InvalidSymbol source);
  // repr: the asset text as given.
  static InvalidValue invalid_asset(std::string repr, InvalidAsset source);
  static InvalidValue from_hex(HexError source);
  static InvalidValue crypto_data(InvalidCryptoData source);
  static InvalidValue json_parse(json::JsonError source);
  static InvalidValue date_time_parse(DateTimeParseError source);

  Kind kind() const { return kind_; }
  // The text name of the type asked for (IncompatibleVariantTypes).
  std::string_view type_name() const { return pelk::type_name(type_); }
  // The value of the wrong kind (IncompatibleVariantTypes), else null.
  const json::Value* value() const { return value_.get(); }
  // The asset text as given (Asset); not part of the message.
  const std::string& repr() const { return repr_; }

  std::string message() const override;
  const Error* cause() const override { return source_.get(); }
  // The variant name and its fields, as in Asset { repr: "1 eos", source: ... }.
  // Causes without a debug form of their own show their message, quoted.
  std::string debug_string() const;

 private:
  InvalidValue(Kind kind, ErrorPtr source) : kind_(kind), source_(std::move(source)) {}
  Kind kind_;
  AntelopeType type_ = AntelopeType::Bool;
  std::string repr_;
  std::shared_ptr<const json::Value> value_;
  ErrorPtr source_;
};

namespace detail {

// A payload on the heap with value semantics: copies are deep and equality
// compares the payloads. A moved-from box may only be assigned or destroyed.
template <class T>
class Boxed {
 public:
  explicit Boxed(T value) : ptr_(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& other) : ptr_(std::make_unique<T>(*other.ptr_)) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) {
    ptr_ = std::make_unique<T>(*other.ptr_);
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  ~Boxed() = default;

  const T& operator*() const { return *ptr_; }

  friend bool operator==(const Boxed& a, const Boxed& b) { return *a.ptr_ == *b.ptr_; }

 private:
  std::unique_ptr<T> ptr_;
};

template <class T>
struct Unboxed {
  using type = T;
};
template <class T>
struct Unboxed<Boxed<T>> {
  using type = T;
};

// Drops the first type of a list: the storage list below begins with a
// placeholder, so that each row can bring its own leading comma.
template <class Placeholder, class... Storage>
using VariantAfterFirst = std::variant<Storage...>;

// One alternative per AntelopeType, at the index of its value, as the table
// of types says.
#define PELK_ANTELOPE_STORAGE(member, text_name, storage) , storage
using AntelopeStorage = VariantAfterFirst<void PELK_ANTELOPE_TYPES(PELK_ANTELOPE_STORAGE)>;
#undef PELK_ANTELOPE_STORAGE

static_assert(std::variant_size_v<AntelopeStorage> == kAntelopeTypeCount);

}  // namespace detail

// The payload type of a built-in type: std::int32_t for VarInt32, Name for
// Name, and so on.
template <AntelopeType T>
using AntelopePayload = typename detail::Unboxed<
    std::variant_alternative_t<static_cast<std::size_t>(T), detail::AntelopeStorage>>::type;

class AntelopeValue {
 public:
  template <AntelopeType T>
  static AntelopeValue make(AntelopePayload<T> payload) {
    return AntelopeValue(std::in_place_index<static_cast<std::size_t>(T)>, std::move(payload));
  }

  AntelopeType type() const { return static_cast<AntelopeType>(storage_.index()); }

  // The payload when the value is of type T, else null.
  template <AntelopeType T>
  const AntelopePayload<T>* get_if() const {
    const auto* held = std::get_if<static_cast<std::size_t>(T)>(&storage_);
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(*held)>, AntelopePayload<T>>) {
      return held;
    } else {
      return held == nullptr ? nullptr : &**held;
    }
  }

  // Reads the text form of the type: decimal integers, "true" or "false",
  // float texts, hex for bytes and checksums, the types' own texts, and a
  // JSON object text for an extended asset. float128 has no text form and
  // always fails.
  static Result<AntelopeValue, InvalidValue> from_str(AntelopeType type, std::string_view repr);

  // Reads the JSON form of the type; the error holds copies of what it quotes.
  static Result<AntelopeValue, InvalidValue> from_variant(AntelopeType type, const json::Value& v);

  // The JSON form: numbers for the integers up to 64 bits and the floats (a
  // float that is not finite gives null), decimal strings for the 128-bit
  // integers, an object for an extended asset, strings for the rest.
  json::Value to_variant() const&;
  // The same, handing over a text, and the bytes of byte data rather than
  // their hex text, to the JSON value.
  json::Value to_variant() &&;

  // Appends the binary form.
  void to_bin(Bytes& out) const;

  // Reads the binary form of the type. Bytes read before a failing check
  // stay consumed.
  static Result<AntelopeValue, SerializeError> from_bin(AntelopeType type, ByteStream& stream);

  friend bool operator==(const AntelopeValue&, const AntelopeValue&) = default;

 private:
  template <std::size_t I, class P>
  AntelopeValue(std::in_place_index_t<I> index, P&& payload) : storage_(index, std::forward<P>(payload)) {}

  detail::AntelopeStorage storage_;
};

static_assert(sizeof(AntelopeValue) <= sizeof(std::variant<Int128, std::string>));

}  // namespace pelk
