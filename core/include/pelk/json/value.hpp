#pragma once
// The JSON-like value: the common currency between the Python layer, the ABI
// serializer and the node API. Objects keep their members in insertion order;
// numbers keep unsigned, negative and floating values apart.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "pelk/json/string.hpp"
#include "pelk/serialize.hpp"

namespace pelk::json {

class Number {
 public:
  enum class Kind : std::uint8_t { PosInt, NegInt, Float };

  constexpr Number() = default;
  // A non-negative int64 is stored as PosInt, so each number has one form.
  static constexpr Number from_u64(std::uint64_t v) { return Number(Kind::PosInt, v, 0, 0); }
  static constexpr Number from_i64(std::int64_t v) {
    return v < 0 ? Number(Kind::NegInt, 0, v, 0) : from_u64(static_cast<std::uint64_t>(v));
  }
  static constexpr Number from_f64(double v) { return Number(Kind::Float, 0, 0, v); }

  constexpr Kind kind() const { return kind_; }
  constexpr bool is_float() const { return kind_ == Kind::Float; }
  // The value as u64 / i64 when it is an integer that fits; as f64 always.
  std::optional<std::uint64_t> as_u64() const;
  std::optional<std::int64_t> as_i64() const;
  double as_f64() const;

  friend bool operator==(const Number& a, const Number& b);

 private:
  constexpr Number(Kind kind, std::uint64_t u, std::int64_t i, double f) : kind_(kind), u_(u), i_(i), f_(f) {}
  Kind kind_ = Kind::PosInt;
  std::uint64_t u_ = 0;
  std::int64_t i_ = 0;
  double f_ = 0;
};

class Value;
struct Member;
class MemberIndex;
class TextDeserializer;
using Array = std::vector<Value>;

class Object {
 public:
  // The special members and the accessors are defined below Member: they use
  // the vector's members, which need Member complete, and Clang checks the
  // bodies written in a class where they stand.
  Object();
  Object(const Object& other);
  Object(Object&& other) noexcept;
  Object& operator=(const Object& other);
  Object& operator=(Object&& other) noexcept;
  ~Object();

  std::size_t size() const;
  bool empty() const;
  auto begin() const;
  auto end() const;
  auto begin();
  auto end();
  void reserve(std::size_t n);

  // The value under key, or null.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  // Sets key to value: an existing key keeps its place, a new one goes last.
  void insert(std::string key, Value value);
  // The same, finding the key through index, which has served this object
  // alone: for an object built a member at a time, in time linear in its
  // size.
  void insert(std::string_view key, Value value, MemberIndex& index);
  // Appends without looking for the key; the caller knows it is new.
  void push_back(std::string key, Value value);

  friend bool operator==(const Object& a, const Object& b);

 private:
  // The text reader hands over the members of an object it has read, keys
  // already distinct, in one piece.
  friend class TextDeserializer;
  explicit Object(std::vector<Member> members);

  std::vector<Member> members_;
};

class Value {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

  Value() = default;

  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  // A float that is not finite has no JSON form: it becomes null.
  Value(Number n) {
    if (!n.is_float() || std::isfinite(n.as_f64())) data_ = n;
  }
  Value(int v) : data_(Number::from_i64(v)) {}
  Value(std::int64_t v) : data_(Number::from_i64(v)) {}
  Value(std::uint64_t v) : data_(Number::from_u64(v)) {}
  Value(double v) : Value(Number::from_f64(v)) {}
  Value(std::string&& s) : data_(std::in_place_type<String>, std::move(s)) {}
  Value(const std::string& s) : data_(std::in_place_type<String>, s) {}
  Value(std::string_view s) : data_(std::in_place_type<String>, s) {}
  Value(const char* s) : data_(std::in_place_type<String>, s) {}
  Value(String s) : data_(std::move(s)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_number() const { return kind() == Kind::Number; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }

  // Each returns null when the value is of another kind.
  const bool* as_bool() const { return std::get_if<bool>(&data_); }
  const Number* as_number() const { return std::get_if<Number>(&data_); }
  // The text, however the value holds it; valid while the value is, unmoved.
  std::optional<std::string_view> as_string() const {
    if (const String* text = std::get_if<String>(&data_)) return text->view();
    return std::nullopt;
  }
  const Array* as_array() const { return std::get_if<Array>(&data_); }
  const Object* as_object() const { return std::get_if<Object>(&data_); }
  Array* as_array() { return std::get_if<Array>(&data_); }
  Object* as_object() { return std::get_if<Object>(&data_); }

  // For values from outside, whose kind is not known: the member under key
  // when this is an object that has one, else null; and the same with a
  // missing member read as a JSON null.
  const Value* find(std::string_view key) const;
  const Value& member_or_null(std::string_view key) const;

  friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

  // Hands the value to a writer of the generic serialization interface.
  template <class W>
  void serialize(W& w) const;

 private:
  // The alternatives in the order of Kind.
  std::variant<std::monostate, bool, Number, String, Array, Object> data_;
};

struct Member {
  std::string key;
  Value value;
  friend bool operator==(const Member&, const Member&) = default;
};

inline Object::Object() = default;
inline Object::Object(const Object& other) = default;
inline Object::Object(Object&& other) noexcept = default;
inline Object& Object::operator=(const Object& other) = default;
inline Object& Object::operator=(Object&& other) noexcept = default;
inline Object::~Object() = default;
inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline auto Object::begin() const { return members_.begin(); }
inline auto Object::end() const { return members_.end(); }
inline auto Object::begin() { return members_.begin(); }
inline auto Object::end() { return members_.end(); }
inline void Object::reserve(std::size_t n) { members_.reserve(n); }

template <class W>
void Value::serialize(W& w) const {
  switch (kind()) {
    case Kind::Null: w.null(); return;
    case Kind::Bool: w.boolean(*as_bool()); return;
    case Kind::Number: {
      const Number& n = *as_number();
      switch (n.kind()) {
        case Number::Kind::PosInt: w.uint64(*n.as_u64()); return;
        case Number::Kind::NegInt: w.int64(*n.as_i64()); return;
        case Number::Kind::Float: w.float64(n.as_f64()); return;
      }
      return;
    }
    case Kind::String: std::get_if<String>(&data_)->serialize(w); return;
    case Kind::Array:
      w.begin_seq(as_array()->size());
      for (const Value& item : *as_array()) item.serialize(w);
      w.end_seq();
      return;
    case Kind::Object:
      w.begin_map(as_object()->size());
      for (const Member& m : *as_object()) {
        w.key(m.key);
        m.value.serialize(w);
      }
      w.end_map();
      return;
  }
}

}  // namespace pelk::json
