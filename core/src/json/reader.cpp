#include "pelk/json/reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "pelk/text.hpp"

namespace pelk::json {
namespace {

using Kind = JsonError::Kind;

bool is_digit(int c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether the number token (sign, digits, fraction, exponent) that the float
// parser found out of range is too large rather than too small.
bool token_overflows(std::string_view token) {
  std::size_t i = token[0] == '-' ? 1 : 0;
  std::int64_t magnitude = 0;  // decimal exponent of the first significant digit, before the exponent part
  bool found = false;
  std::int64_t whole_digits = 0;
  for (; i < token.size() && is_digit(token[i]); ++i) {
    if (found || token[i] != '0') {
      found = true;
      ++whole_digits;
    }
  }
  if (found) {
    magnitude = whole_digits - 1;
  } else if (i < token.size() && token[i] == '.') {
    std::int64_t zeros = 0;
    for (++i; i < token.size() && token[i] == '0'; ++i) ++zeros;
    magnitude = -zeros - 1;
  }
  while (i < token.size() && token[i] != 'e' && token[i] != 'E') ++i;
  std::int64_t exponent = 0;
  if (i < token.size()) {
    std::from_chars(token.data() + i + 1 + (token[i + 1] == '+'), token.data() + token.size(), exponent);
  }
  return magnitude + exponent > 0;
}

// Keeps an object's repeated keys in their first place, with a hash index
// once the object is large enough for a scan to cost more.
class ObjectBuilder {
 public:
  void insert(std::string key, Value value) {
    if (index_.empty() && members_.size() < kScanLimit) {
      if (Value* existing = members_.find(key)) {
        *existing = std::move(value);
        return;
      }
      members_.push_back(std::move(key), std::move(value));
      if (members_.size() == kScanLimit) build_index();
      return;
    }
    const auto [it, inserted] = index_.try_emplace(key, members_.size());
    if (!inserted) {
      (members_.begin() + static_cast<std::ptrdiff_t>(it->second))->value = std::move(value);
      return;
    }
    members_.push_back(std::move(key), std::move(value));
  }
  Object take() && { return std::move(members_); }

 private:
  static constexpr std::size_t kScanLimit = 16;
  void build_index() {
    std::size_t i = 0;
    for (const Member& m : members_) index_.emplace(m.key, i++);
  }
  Object members_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace

Result<Value, JsonError> parse(std::string_view text) {
  TextDeserializer reader(text);
  Value value;
  PELK_TRY_VOID(reader.read_value(value));
  PELK_TRY_VOID(reader.finish());
  return value;
}

// Positions and errors

void TextDeserializer::locate_at(JsonError& error, std::size_t index) const {
  const std::string_view before = text_.substr(0, index);
  const std::size_t newline = before.rfind('\n');
  const std::size_t line_start = newline == std::string_view::npos ? 0 : newline + 1;
  const auto lines = static_cast<std::size_t>(std::count(before.begin(), before.begin() + line_start, '\n'));
  error.set_position(1 + lines, index - line_start);
}

JsonError TextDeserializer::error(Kind kind) const {
  JsonError e = JsonError::syntax(kind, 0, 0);
  locate_at(e, index_);
  return e;
}

JsonError TextDeserializer::peek_error(Kind kind) const {
  JsonError e = JsonError::syntax(kind, 0, 0);
  locate_at(e, std::min(text_.size(), index_ + 1));
  return e;
}

JsonError TextDeserializer::locate(JsonError error) const {
  if (!error.has_position()) locate_at(error, index_);
  return error;
}

int TextDeserializer::skip_whitespace() {
  while (index_ < text_.size()) {
    const char c = text_[index_];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
    ++index_;
  }
  return -1;
}

Result<void, JsonError> TextDeserializer::finish() {
  if (skip_whitespace() >= 0) return fail(peek_error(Kind::TrailingCharacters));
  return {};
}

Result<void, JsonError> TextDeserializer::enter_container() {
  if (--remaining_depth_ == 0) return fail(peek_error(Kind::RecursionLimitExceeded));
  eat();
  return {};
}

// Scalars

Result<void, JsonError> TextDeserializer::parse_ident(std::string_view rest) {
  for (const char expected : rest) {
    const int c = next();
    if (c < 0) return fail(error(Kind::EofWhileParsingValue));
    if (c != static_cast<unsigned char>(expected)) return fail(error(Kind::ExpectedSomeIdent));
  }
  return {};
}

// Called at the first digit, after the minus sign of a negative number.
// Integers that fit 64 bits stay integers; "-0", fractions, exponents and
// longer integers become doubles.
Result<Number, JsonError> TextDeserializer::parse_number(bool positive) {
  const std::size_t start = positive ? index_ : index_ - 1;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t significand = 0;
  bool fits = true;        // significand holds every digit
  bool nonzero = false;    // a digit other than 0 was met
  const int first = next();
  if (first < 0) return fail(error(Kind::EofWhileParsingValue));
  if (first == '0') {
    if (is_digit(peek_or_null())) return fail(peek_error(Kind::InvalidNumber));
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<std::uint64_t>(first - '0');
    nonzero = true;
    for (int c = peek_or_null(); is_digit(c); c = peek_or_null()) {
      eat();
      const auto digit = static_cast<std::uint64_t>(c - '0');
      if (fits && significand <= (kMax - digit) / 10) {
        significand = significand * 10 + digit;
      } else {
        fits = false;
      }
    }
  } else {
    return fail(error(Kind::InvalidNumber));
  }

  bool is_float = !fits;
  if (peek_or_null() == '.') {
    eat();
    is_float = true;
    bool any = false;
    for (int c = peek_or_null(); is_digit(c); c = peek_or_null()) {
      eat();
      any = true;
      nonzero |= c != '0';
    }
    if (!any) return fail(peek_error(peek() < 0 ? Kind::EofWhileParsingValue : Kind::InvalidNumber));
  }
  if (const int c = peek_or_null(); c == 'e' || c == 'E') {
    eat();
    is_float = true;
    bool positive_exponent = true;
    if (const int sign = peek_or_null(); sign == '+' || sign == '-') {
      eat();
      positive_exponent = sign == '+';
    }
    const int d = next();
    if (d < 0) return fail(error(Kind::EofWhileParsingValue));
    if (!is_digit(d)) return fail(error(Kind::InvalidNumber));
    std::int32_t exponent = d - '0';
    for (int e = peek_or_null(); is_digit(e); e = peek_or_null()) {
      eat();
      const int digit = e - '0';
      if (exponent > (std::numeric_limits<std::int32_t>::max() - digit) / 10) {
        // An exponent past 32 bits: infinity is refused at once, anything
        // that shrinks to zero is zero.
        if (nonzero && positive_exponent) return fail(error(Kind::NumberOutOfRange));
        while (is_digit(peek_or_null())) eat();
        return Number::from_f64(positive ? 0.0 : -0.0);
      }
      exponent = exponent * 10 + digit;
    }
  }

  if (!is_float) {
    if (positive) return Number::from_u64(significand);
    if (significand == 0) return Number::from_f64(-0.0);
    if (significand <= std::uint64_t{1} << 63) return Number::from_i64(static_cast<std::int64_t>(~significand + 1));
    return Number::from_f64(-static_cast<double>(significand));
  }
  const std::string_view token = text_.substr(start, index_ - start);
  double value = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (token_overflows(token)) return fail(error(Kind::NumberOutOfRange));
    value = positive ? 0.0 : -0.0;
  } else if (std::isinf(value)) {
    return fail(error(Kind::NumberOutOfRange));
  }
  return Number::from_f64(value);
}

// Moves to the next byte that ends a plain run of a string: a quote, a
// backslash or a control character. Eight bytes at a time where it can.
void TextDeserializer::skip_to_escape(bool& non_ascii) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const char* data = text_.data();
  std::size_t i = index_;
  std::uint64_t high = 0;
  for (; i + 8 <= text_.size(); i += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, data + i, 8);
    const std::uint64_t quote = chunk ^ (kOnes * '"');
    const std::uint64_t backslash = chunk ^ (kOnes * '\\');
    // A byte is flagged when it is zero after the xor, or below 0x20; the
    // lowest flag is exact.
    const std::uint64_t hits = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                               ((chunk - kOnes * 0x20) & ~chunk);
    high |= chunk;
    if ((hits & kHigh) != 0) {
      i += static_cast<std::size_t>(__builtin_ctzll(hits & kHigh)) / 8;
      non_ascii |= (high & kHigh) != 0;
      index_ = i;
      return;
    }
  }
  non_ascii |= (high & kHigh) != 0;
  for (; i < text_.size(); ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c == '"' || c == '\\' || c < 0x20) break;
    non_ascii |= c >= 0x80;
  }
  index_ = i;
}

// Called after the opening quote. A string without escapes is a view into
// the text; one with escapes is decoded into the scratch buffer.
Result<Deserializer::Str, JsonError> TextDeserializer::parse_str() {
  scratch_.clear();
  bool copied = false;
  bool non_ascii = false;
  std::size_t start = index_;
  while (true) {
    skip_to_escape(non_ascii);
    if (index_ == text_.size()) return fail(error(Kind::EofWhileParsingString));
    const char c = text_[index_];
    if (c == '"') {
      std::string_view result;
      if (copied) {
        scratch_.append(text_.data() + start, index_ - start);
        result = scratch_;
      } else {
        result = text_.substr(start, index_ - start);
      }
      eat();
      if (non_ascii && !check_utf8(result).ok()) return fail(error(Kind::InvalidUnicodeCodePoint));
      return Str{result, !copied};
    }
    if (c == '\\') {
      scratch_.append(text_.data() + start, index_ - start);
      copied = true;
      eat();
      PELK_TRY_VOID(parse_escape());
      start = index_;
      continue;
    }
    eat();
    return fail(error(Kind::ControlCharacterWhileParsingString));
  }
}

Result<void, JsonError> TextDeserializer::parse_escape() {
  const int c = next();
  switch (c) {
    case -1: return fail(error(Kind::EofWhileParsingString));
    case '"': scratch_ += '"'; return {};
    case '\\': scratch_ += '\\'; return {};
    case '/': scratch_ += '/'; return {};
    case 'b': scratch_ += '\b'; return {};
    case 'f': scratch_ += '\f'; return {};
    case 'n': scratch_ += '\n'; return {};
    case 'r': scratch_ += '\r'; return {};
    case 't': scratch_ += '\t'; return {};
    case 'u': return parse_unicode_escape();
    default: return fail(error(Kind::InvalidEscape));
  }
}

Result<std::uint16_t, JsonError> TextDeserializer::decode_hex_escape() {
  if (text_.size() - index_ < 4) {
    index_ = text_.size();
    return fail(error(Kind::EofWhileParsingString));
  }
  int value = 0;
  bool valid = true;
  for (int k = 0; k < 4; ++k) {
    const int digit = hex_value(text_[index_ + k]);
    valid &= digit >= 0;
    value = value * 16 + digit;
  }
  index_ += 4;
  if (!valid) return fail(error(Kind::InvalidEscape));
  return static_cast<std::uint16_t>(value);
}

// A \u escape; a character beyond the basic plane comes as a pair of
// surrogate escapes, and a surrogate on its own is refused.
Result<void, JsonError> TextDeserializer::parse_unicode_escape() {
  PELK_TRY(const std::uint16_t first, decode_hex_escape());
  if (first >= 0xdc00 && first <= 0xdfff) return fail(error(Kind::LoneLeadingSurrogateInHexEscape));
  if (first < 0xd800 || first > 0xdbff) {
    append_utf8(scratch_, first);
    return {};
  }
  for (const char expected : {'\\', 'u'}) {
    const int c = peek();
    if (c < 0) return fail(error(Kind::EofWhileParsingString));
    eat();
    if (c != expected) return fail(error(Kind::UnexpectedEndOfHexEscape));
  }
  PELK_TRY(const std::uint16_t second, decode_hex_escape());
  if (second < 0xdc00 || second > 0xdfff) return fail(error(Kind::LoneLeadingSurrogateInHexEscape));
  append_utf8(scratch_, 0x10000 + ((static_cast<char32_t>(first) - 0xd800) << 10) + (second - 0xdc00));
  return {};
}

JsonError TextDeserializer::peek_invalid_type(Expected expected) {
  std::string unexpected;
  switch (peek_or_null()) {
    case 'n':
      eat();
      if (auto r = parse_ident("ull"); !r) return std::move(r).error();
      unexpected = unexpected_null();
      break;
    case 't':
      eat();
      if (auto r = parse_ident("rue"); !r) return std::move(r).error();
      unexpected = unexpected_bool(true);
      break;
    case 'f':
      eat();
      if (auto r = parse_ident("alse"); !r) return std::move(r).error();
      unexpected = unexpected_bool(false);
      break;
    case '-': {
      eat();
      auto r = parse_number(false);
      if (!r) return std::move(r).error();
      unexpected = unexpected_number(*r);
      break;
    }
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
      auto r = parse_number(true);
      if (!r) return std::move(r).error();
      unexpected = unexpected_number(*r);
      break;
    }
    case '"': {
      eat();
      auto r = parse_str();
      if (!r) return std::move(r).error();
      unexpected = unexpected_string(r->text);
      break;
    }
    case '[': unexpected = unexpected_sequence(); break;
    case '{': unexpected = unexpected_map(); break;
    default: return peek_error(Kind::ExpectedSomeValue);
  }
  return locate(JsonError::invalid_type(std::move(unexpected), expected.str()));
}

Result<Deserializer::Str, JsonError> TextDeserializer::read_str(Expected expected) {
  const int c = skip_whitespace();
  if (c < 0) return fail(peek_error(Kind::EofWhileParsingValue));
  if (c != '"') return fail(peek_invalid_type(expected));
  eat();
  return parse_str();
}

Result<Number, JsonError> TextDeserializer::read_number(Expected expected) {
  const int c = skip_whitespace();
  if (c < 0) return fail(peek_error(Kind::EofWhileParsingValue));
  if (c == '-') {
    eat();
    return parse_number(false);
  }
  if (is_digit(c)) return parse_number(true);
  return fail(peek_invalid_type(expected));
}

// Containers

Result<Deserializer::Form, JsonError> TextDeserializer::open_record(Expected expected) {
  const int c = skip_whitespace();
  if (c < 0) return fail(peek_error(Kind::EofWhileParsingValue));
  if (c != '[' && c != '{') return fail(peek_invalid_type(expected));
  PELK_TRY_VOID(enter_container());
  return c == '[' ? Form::Array : Form::Object;
}

Result<void, JsonError> TextDeserializer::open_seq(Expected expected) {
  const int c = skip_whitespace();
  if (c < 0) return fail(peek_error(Kind::EofWhileParsingValue));
  if (c != '[') return fail(peek_invalid_type(expected));
  return enter_container();
}

Result<bool, JsonError> TextDeserializer::next_element(bool& first) {
  const int c = skip_whitespace();
  if (c < 0) return fail(peek_error(Kind::EofWhileParsingList));
  if (c == ']') return false;
  if (first) {
    first = false;
    return true;
  }
  if (c != ',') return fail(peek_error(Kind::ExpectedListCommaOrEnd));
  eat();
  const int after = skip_whitespace();
  if (after == ']') return fail(peek_error(Kind::TrailingComma));
  if (after < 0) return fail(peek_error(Kind::EofWhileParsingValue));
  return true;
}

Result<bool, JsonError> TextDeserializer::has_next_key(bool& first) {
  const int c = skip_whitespace();
  if (c < 0) return fail(peek_error(Kind::EofWhileParsingObject));
  if (c == '}') return false;
  if (first) {
    first = false;
    if (c != '"') return fail(peek_error(Kind::KeyMustBeAString));
    return true;
  }
  if (c != ',') return fail(peek_error(Kind::ExpectedObjectCommaOrEnd));
  eat();
  const int after = skip_whitespace();
  if (after == '"') return true;
  if (after == '}') return fail(peek_error(Kind::TrailingComma));
  if (after < 0) return fail(peek_error(Kind::EofWhileParsingValue));
  return fail(peek_error(Kind::KeyMustBeAString));
}

Result<std::optional<std::string_view>, JsonError> TextDeserializer::next_key(bool& first) {
  PELK_TRY(const bool more, has_next_key(first));
  if (!more) return std::optional<std::string_view>();
  eat();
  PELK_TRY(const Str key, parse_str());
  return std::optional<std::string_view>(key.text);
}

Result<void, JsonError> TextDeserializer::parse_colon() {
  const int c = skip_whitespace();
  if (c == ':') {
    eat();
    return {};
  }
  if (c < 0) return fail(peek_error(Kind::EofWhileParsingObject));
  return fail(peek_error(Kind::ExpectedColon));
}

Result<void, JsonError> TextDeserializer::begin_value() { return parse_colon(); }

Result<void, JsonError> TextDeserializer::close_seq() {
  ++remaining_depth_;
  const int c = skip_whitespace();
  if (c == ']') {
    eat();
    return {};
  }
  if (c == ',') {
    eat();
    return fail(peek_error(skip_whitespace() == ']' ? Kind::TrailingComma : Kind::TrailingCharacters));
  }
  if (c < 0) return fail(peek_error(Kind::EofWhileParsingList));
  return fail(peek_error(Kind::TrailingCharacters));
}

Result<void, JsonError> TextDeserializer::close_map() {
  ++remaining_depth_;
  const int c = skip_whitespace();
  if (c == '}') {
    eat();
    return {};
  }
  if (c == ',') return fail(peek_error(Kind::TrailingComma));
  if (c < 0) return fail(peek_error(Kind::EofWhileParsingObject));
  return fail(peek_error(Kind::TrailingCharacters));
}

// Whole values. Recursion is bounded by the depth limit of enter_container.

Result<void, JsonError> TextDeserializer::read_value(Value& out) {
  const int c = skip_whitespace();
  switch (c) {
    case -1: return fail(peek_error(Kind::EofWhileParsingValue));
    case 'n': {
      eat();
      PELK_TRY_VOID(parse_ident("ull"));
      out = Value();
      return {};
    }
    case 't': {
      eat();
      PELK_TRY_VOID(parse_ident("rue"));
      out = Value(true);
      return {};
    }
    case 'f': {
      eat();
      PELK_TRY_VOID(parse_ident("alse"));
      out = Value(false);
      return {};
    }
    case '-': {
      eat();
      PELK_TRY(const Number n, parse_number(false));
      out = Value(n);
      return {};
    }
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
      PELK_TRY(const Number n, parse_number(true));
      out = Value(n);
      return {};
    }
    case '"': {
      eat();
      PELK_TRY(const Str s, parse_str());
      out = Value(s.text);
      return {};
    }
    case '[': return read_array(out);
    case '{': return read_object(out);
    default: return fail(peek_error(Kind::ExpectedSomeValue));
  }
}

Result<void, JsonError> TextDeserializer::read_array(Value& out) {
  PELK_TRY_VOID(enter_container());
  Array items;
  bool first = true;
  while (true) {
    PELK_TRY(const bool more, next_element(first));
    if (!more) break;
    items.emplace_back();
    PELK_TRY_VOID(read_value(items.back()));
  }
  PELK_TRY_VOID(close_seq());
  out = Value(std::move(items));
  return {};
}

Result<void, JsonError> TextDeserializer::read_object(Value& out) {
  PELK_TRY_VOID(enter_container());
  ObjectBuilder members;
  bool first = true;
  while (true) {
    PELK_TRY(const bool more, has_next_key(first));
    if (!more) break;
    eat();
    PELK_TRY(const Str key_text, parse_str());
    std::string key(key_text.text);
    PELK_TRY_VOID(parse_colon());
    Value value;
    PELK_TRY_VOID(read_value(value));
    members.insert(std::move(key), std::move(value));
  }
  PELK_TRY_VOID(close_map());
  out = Value(std::move(members).take());
  return {};
}

// Skipping. Iterative, with the open containers on an explicit stack, so
// that no depth of nesting can exhaust the call stack.

Result<void, JsonError> TextDeserializer::ignore_integer() {
  const int first = index_ < text_.size() ? next() : 0;
  if (first == '0') {
    if (is_digit(peek_or_null())) return fail(peek_error(Kind::InvalidNumber));
  } else if (first >= '1' && first <= '9') {
    while (is_digit(peek_or_null())) eat();
  } else {
    return fail(error(Kind::InvalidNumber));
  }
  if (peek_or_null() == '.') {
    eat();
    if (!is_digit(peek_or_null())) return fail(peek_error(Kind::InvalidNumber));
    while (is_digit(peek_or_null())) eat();
  }
  if (const int c = peek_or_null(); c == 'e' || c == 'E') {
    eat();
    if (const int sign = peek_or_null(); sign == '+' || sign == '-') eat();
    const int d = index_ < text_.size() ? next() : 0;
    if (!is_digit(d)) return fail(error(Kind::InvalidNumber));
    while (is_digit(peek_or_null())) eat();
  }
  return {};
}

Result<void, JsonError> TextDeserializer::ignore_escape() {
  const int c = next();
  switch (c) {
    case -1: return fail(error(Kind::EofWhileParsingString));
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': return {};
    // Any four hex digits do here: whether they form a character depends on
    // a read that is not made.
    case 'u': {
      PELK_TRY_VOID(decode_hex_escape());
      return {};
    }
    default: return fail(error(Kind::InvalidEscape));
  }
}

Result<void, JsonError> TextDeserializer::ignore_str() {
  bool non_ascii = false;
  while (true) {
    skip_to_escape(non_ascii);
    if (index_ == text_.size()) return fail(error(Kind::EofWhileParsingString));
    const char c = text_[index_];
    eat();
    if (c == '"') return {};
    if (c == '\\') {
      PELK_TRY_VOID(ignore_escape());
      continue;
    }
    return fail(error(Kind::ControlCharacterWhileParsingString));
  }
}

Result<void, JsonError> TextDeserializer::ignore_scalar(int c) {
  switch (c) {
    case -1: return fail(peek_error(Kind::EofWhileParsingValue));
    case 'n': eat(); return parse_ident("ull");
    case 't': eat(); return parse_ident("rue");
    case 'f': eat(); return parse_ident("alse");
    case '-': eat(); return ignore_integer();
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
      return ignore_integer();
    case '"': eat(); return ignore_str();
    default: return fail(peek_error(Kind::ExpectedSomeValue));
  }
}

Result<void, JsonError> TextDeserializer::skip_value() {
  skip_stack_.clear();
  bool in_container = false;
  char current = 0;  // '[' or '{' of the innermost open container
  while (true) {
    const int c = skip_whitespace();
    bool opened = false;
    if (c == '[' || c == '{') {
      if (in_container) skip_stack_.push_back(current);
      current = static_cast<char>(c);
      in_container = true;
      opened = true;
      eat();
    } else {
      PELK_TRY_VOID(ignore_scalar(c));
    }
    if (!in_container) return {};
    // After a value a comma or the closing bracket follows; a container
    // just opened may close at once or hold its first item.
    bool accept_comma = !opened;
    while (true) {
      const int next_c = skip_whitespace();
      if (next_c == ',' && accept_comma) {
        eat();
        break;
      }
      const bool closes = (next_c == ']' && current == '[') || (next_c == '}' && current == '{');
      if (!closes) {
        if (next_c < 0) {
          return fail(peek_error(current == '[' ? Kind::EofWhileParsingList : Kind::EofWhileParsingObject));
        }
        if (accept_comma) {
          return fail(peek_error(current == '[' ? Kind::ExpectedListCommaOrEnd : Kind::ExpectedObjectCommaOrEnd));
        }
        break;
      }
      eat();
      if (skip_stack_.empty()) return {};
      current = skip_stack_.back();
      skip_stack_.pop_back();
      accept_comma = true;
    }
    if (current == '{') {
      const int quote = skip_whitespace();
      if (quote < 0) return fail(peek_error(Kind::EofWhileParsingValue));
      if (quote != '"') return fail(peek_error(Kind::KeyMustBeAString));
      eat();
      PELK_TRY_VOID(ignore_str());
      const int colon = skip_whitespace();
      if (colon < 0) return fail(peek_error(Kind::EofWhileParsingObject));
      if (colon != ':') return fail(peek_error(Kind::ExpectedColon));
      eat();
    }
  }
}

}  // namespace pelk::json
