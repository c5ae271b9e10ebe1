#include "pelk/json/reader.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "pelk/text.hpp"

namespace pelk::json {
namespace {

using Kind = JsonError::Kind;

static_assert(std::endian::native == std::endian::little, "the word scans take the first byte as the lowest");

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHigh = 0x8080808080808080u;

std::uint64_t load_word(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

bool is_whitespace(unsigned char c) {
  constexpr std::uint64_t kMask = (1ull << ' ') | (1ull << '\n') | (1ull << '\t') | (1ull << '\r');
  return c <= ' ' && ((kMask >> c) & 1) != 0;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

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

// An object this large finds its repeated keys through a hash index rather
// than by scanning its members.
constexpr std::size_t kScanLimit = 16;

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

bool TextDeserializer::fail_at(Kind kind, std::size_t index) {
  failed_kind_ = kind;
  failed_at_ = index;
  return false;
}

bool TextDeserializer::fail_ahead(Kind kind) { return fail_at(kind, std::min(text_.size(), index_ + 1)); }

JsonError TextDeserializer::failure() const {
  JsonError e = JsonError::syntax(failed_kind_, 0, 0);
  locate_at(e, failed_at_);
  return e;
}

JsonError TextDeserializer::locate(JsonError error) const {
  if (!error.has_position()) locate_at(error, index_);
  return error;
}

int TextDeserializer::skip_whitespace() {
  const char* const data = text_.data();
  const std::size_t size = text_.size();
  std::size_t i = index_;
  while (i < size) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (!is_whitespace(c)) {
      index_ = i;
      return c;
    }
    ++i;
    // Most whitespace is an indent after a newline: spaces go eight at a time.
    for (; i + 8 <= size; i += 8) {
      const std::uint64_t others = load_word(data + i) ^ (kOnes * ' ');
      if (others != 0) {
        i += static_cast<std::size_t>(std::countr_zero(others)) / 8;
        break;
      }
    }
  }
  index_ = i;
  return -1;
}

Result<void, JsonError> TextDeserializer::finish() {
  if (skip_whitespace() >= 0) {
    fail_ahead(Kind::TrailingCharacters);
    return fail(failure());
  }
  return {};
}

bool TextDeserializer::enter_container() {
  if (--remaining_depth_ == 0) return fail_ahead(Kind::RecursionLimitExceeded);
  eat();
  return true;
}

// Scalars

bool TextDeserializer::parse_ident(std::string_view rest) {
  if (text_.size() - index_ >= rest.size() && text_.compare(index_, rest.size(), rest) == 0) {
    index_ += rest.size();
    return true;
  }
  for (const char expected : rest) {
    if (index_ == text_.size()) return fail_here(Kind::EofWhileParsingValue);
    if (text_[index_++] != expected) return fail_here(Kind::ExpectedSomeIdent);
  }
  return true;
}

// Called at the first digit, after the minus sign of a negative number.
// Integers that fit 64 bits stay integers; "-0", fractions, exponents and
// longer integers become doubles.
bool TextDeserializer::parse_number(bool positive, Number& out) {
  const char* const data = text_.data();
  const std::size_t size = text_.size();
  const auto digit_at = [data, size](std::size_t k) { return k < size && is_digit(data[k]); };
  const std::size_t start = positive ? index_ : index_ - 1;
  std::size_t i = index_;
  std::uint64_t significand = 0;
  bool fits = true;      // significand holds every digit
  bool nonzero = false;  // a digit other than 0 was met
  if (i == size) return fail_here(Kind::EofWhileParsingValue);
  const char first = data[i++];
  index_ = i;
  if (first == '0') {
    if (digit_at(i)) return fail_ahead(Kind::InvalidNumber);
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<std::uint64_t>(first - '0');
    nonzero = true;
    for (; digit_at(i); ++i) {
      const auto digit = static_cast<std::uint64_t>(data[i] - '0');
      fits = fits && !__builtin_mul_overflow(significand, 10, &significand) &&
             !__builtin_add_overflow(significand, digit, &significand);
    }
  } else {
    return fail_here(Kind::InvalidNumber);
  }

  bool is_float = !fits;
  if (i < size && data[i] == '.') {
    is_float = true;
    const std::size_t fraction = ++i;
    for (; digit_at(i); ++i) nonzero |= data[i] != '0';
    if (i == fraction) {
      index_ = i;
      return fail_ahead(i == size ? Kind::EofWhileParsingValue : Kind::InvalidNumber);
    }
  }
  if (i < size && (data[i] == 'e' || data[i] == 'E')) {
    is_float = true;
    bool positive_exponent = true;
    if (++i < size && (data[i] == '+' || data[i] == '-')) positive_exponent = data[i++] == '+';
    index_ = i;
    if (i == size) return fail_here(Kind::EofWhileParsingValue);
    const char d = data[i];
    index_ = ++i;
    if (!is_digit(d)) return fail_here(Kind::InvalidNumber);
    std::int32_t exponent = d - '0';
    for (; digit_at(i); ++i) {
      const int digit = data[i] - '0';
      if (exponent > (std::numeric_limits<std::int32_t>::max() - digit) / 10) {
        // An exponent past 32 bits: infinity is refused at once, anything
        // that shrinks to zero is zero.
        index_ = i + 1;
        if (nonzero && positive_exponent) return fail_here(Kind::NumberOutOfRange);
        while (digit_at(index_)) eat();
        out = Number::from_f64(positive ? 0.0 : -0.0);
        return true;
      }
      exponent = exponent * 10 + digit;
    }
  }
  index_ = i;

  if (!is_float) {
    if (positive) {
      out = Number::from_u64(significand);
    } else if (significand == 0) {
      out = Number::from_f64(-0.0);
    } else if (significand <= std::uint64_t{1} << 63) {
      out = Number::from_i64(static_cast<std::int64_t>(~significand + 1));
    } else {
      out = Number::from_f64(-static_cast<double>(significand));
    }
    return true;
  }
  const std::string_view token = text_.substr(start, index_ - start);
  double value = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (token_overflows(token)) return fail_here(Kind::NumberOutOfRange);
    value = positive ? 0.0 : -0.0;
  } else if (std::isinf(value)) {
    return fail_here(Kind::NumberOutOfRange);
  }
  out = Number::from_f64(value);
  return true;
}

// Moves to the next byte that ends a plain run of a string: a quote, a
// backslash or a control character. Eight bytes at a time where it can.
void TextDeserializer::skip_to_escape(bool& non_ascii) {
  const char* data = text_.data();
  std::size_t i = index_;
  std::uint64_t high = 0;
  for (; i + 8 <= text_.size(); i += 8) {
    const std::uint64_t chunk = load_word(data + i);
    const std::uint64_t quote = chunk ^ (kOnes * '"');
    const std::uint64_t backslash = chunk ^ (kOnes * '\\');
    // A byte is flagged when it is zero after the xor, or below 0x20; the
    // lowest flag is exact.
    const std::uint64_t hits = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                               ((chunk - kOnes * 0x20) & ~chunk);
    high |= chunk;
    if ((hits & kHigh) != 0) {
      i += static_cast<std::size_t>(std::countr_zero(hits & kHigh)) / 8;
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
bool TextDeserializer::parse_str(Str& out) {
  scratch_.clear();
  bool copied = false;
  bool non_ascii = false;
  std::size_t start = index_;
  while (true) {
    skip_to_escape(non_ascii);
    if (index_ == text_.size()) return fail_here(Kind::EofWhileParsingString);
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
      if (non_ascii && !check_utf8(result).ok()) return fail_here(Kind::InvalidUnicodeCodePoint);
      out = Str{result, !copied};
      return true;
    }
    if (c == '\\') {
      scratch_.append(text_.data() + start, index_ - start);
      copied = true;
      eat();
      if (!parse_escape()) return false;
      start = index_;
      continue;
    }
    eat();
    return fail_here(Kind::ControlCharacterWhileParsingString);
  }
}

bool TextDeserializer::parse_escape() {
  if (index_ == text_.size()) return fail_here(Kind::EofWhileParsingString);
  switch (text_[index_++]) {
    case '"': scratch_ += '"'; return true;
    case '\\': scratch_ += '\\'; return true;
    case '/': scratch_ += '/'; return true;
    case 'b': scratch_ += '\b'; return true;
    case 'f': scratch_ += '\f'; return true;
    case 'n': scratch_ += '\n'; return true;
    case 'r': scratch_ += '\r'; return true;
    case 't': scratch_ += '\t'; return true;
    case 'u': return parse_unicode_escape();
    default: return fail_here(Kind::InvalidEscape);
  }
}

bool TextDeserializer::decode_hex_escape(std::uint16_t& out) {
  if (text_.size() - index_ < 4) {
    index_ = text_.size();
    return fail_here(Kind::EofWhileParsingString);
  }
  int value = 0;
  bool valid = true;
  for (int k = 0; k < 4; ++k) {
    const int digit = hex_value(text_[index_ + k]);
    valid &= digit >= 0;
    value = value * 16 + digit;
  }
  index_ += 4;
  if (!valid) return fail_here(Kind::InvalidEscape);
  out = static_cast<std::uint16_t>(value);
  return true;
}

// A \u escape; a character beyond the basic plane comes as a pair of
// surrogate escapes, and a surrogate on its own is refused.
bool TextDeserializer::parse_unicode_escape() {
  std::uint16_t first = 0;
  if (!decode_hex_escape(first)) return false;
  if (first >= 0xdc00 && first <= 0xdfff) return fail_here(Kind::LoneLeadingSurrogateInHexEscape);
  if (first < 0xd800 || first > 0xdbff) {
    append_utf8(scratch_, first);
    return true;
  }
  for (const char expected : {'\\', 'u'}) {
    if (index_ == text_.size()) return fail_here(Kind::EofWhileParsingString);
    if (text_[index_++] != expected) return fail_here(Kind::UnexpectedEndOfHexEscape);
  }
  std::uint16_t second = 0;
  if (!decode_hex_escape(second)) return false;
  if (second < 0xdc00 || second > 0xdfff) return fail_here(Kind::LoneLeadingSurrogateInHexEscape);
  append_utf8(scratch_, 0x10000 + ((static_cast<char32_t>(first) - 0xd800) << 10) + (second - 0xdc00));
  return true;
}

JsonError TextDeserializer::peek_invalid_type(Expected expected) {
  std::string unexpected;
  switch (index_ < text_.size() ? static_cast<unsigned char>(text_[index_]) : 0) {
    case 'n':
      eat();
      if (!parse_ident("ull")) return failure();
      unexpected = unexpected_null();
      break;
    case 't':
      eat();
      if (!parse_ident("rue")) return failure();
      unexpected = unexpected_bool(true);
      break;
    case 'f':
      eat();
      if (!parse_ident("alse")) return failure();
      unexpected = unexpected_bool(false);
      break;
    case '-':
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
      const bool positive = text_[index_] != '-';
      if (!positive) eat();
      Number n;
      if (!parse_number(positive, n)) return failure();
      unexpected = unexpected_number(n);
      break;
    }
    case '"': {
      eat();
      Str s{};
      if (!parse_str(s)) return failure();
      unexpected = unexpected_string(s.text);
      break;
    }
    case '[': unexpected = unexpected_sequence(); break;
    case '{': unexpected = unexpected_map(); break;
    default: fail_ahead(Kind::ExpectedSomeValue); return failure();
  }
  return locate(JsonError::invalid_type(std::move(unexpected), expected.str()));
}

Result<Deserializer::Str, JsonError> TextDeserializer::read_str(Expected expected) {
  const int c = skip_whitespace();
  if (c != '"') {
    if (c >= 0) return fail(peek_invalid_type(expected));
    fail_ahead(Kind::EofWhileParsingValue);
    return fail(failure());
  }
  eat();
  Str s{};
  if (!parse_str(s)) return fail(failure());
  return s;
}

Result<Number, JsonError> TextDeserializer::read_number(Expected expected) {
  const int c = skip_whitespace();
  if (c != '-' && !is_digit(c)) {
    if (c >= 0) return fail(peek_invalid_type(expected));
    fail_ahead(Kind::EofWhileParsingValue);
    return fail(failure());
  }
  const bool positive = c != '-';
  if (!positive) eat();
  Number n;
  if (!parse_number(positive, n)) return fail(failure());
  return n;
}

// Containers

Result<Deserializer::Form, JsonError> TextDeserializer::open_record(Expected expected) {
  const int c = skip_whitespace();
  if (c != '[' && c != '{') {
    if (c >= 0) return fail(peek_invalid_type(expected));
    fail_ahead(Kind::EofWhileParsingValue);
    return fail(failure());
  }
  if (!enter_container()) return fail(failure());
  return c == '[' ? Form::Array : Form::Object;
}

Result<void, JsonError> TextDeserializer::open_seq(Expected expected) {
  const int c = skip_whitespace();
  if (c != '[') {
    if (c >= 0) return fail(peek_invalid_type(expected));
    fail_ahead(Kind::EofWhileParsingValue);
    return fail(failure());
  }
  if (!enter_container()) return fail(failure());
  return {};
}

bool TextDeserializer::element_ahead(bool& first, bool& more) {
  const int c = skip_whitespace();
  more = false;
  if (c == ']') return true;
  if (c < 0) return fail_ahead(Kind::EofWhileParsingList);
  more = true;
  if (first) {
    first = false;
    return true;
  }
  if (c != ',') return fail_ahead(Kind::ExpectedListCommaOrEnd);
  eat();
  const int after = skip_whitespace();
  if (after == ']') return fail_ahead(Kind::TrailingComma);
  if (after < 0) return fail_ahead(Kind::EofWhileParsingValue);
  return true;
}

Result<bool, JsonError> TextDeserializer::next_element(bool& first) {
  bool more = false;
  if (!element_ahead(first, more)) return fail(failure());
  return more;
}

bool TextDeserializer::key_ahead(bool& first, bool& more) {
  const int c = skip_whitespace();
  more = false;
  if (c == '}') return true;
  if (c < 0) return fail_ahead(Kind::EofWhileParsingObject);
  more = true;
  if (first) {
    first = false;
    if (c != '"') return fail_ahead(Kind::KeyMustBeAString);
    return true;
  }
  if (c != ',') return fail_ahead(Kind::ExpectedObjectCommaOrEnd);
  eat();
  const int after = skip_whitespace();
  if (after == '"') return true;
  if (after == '}') return fail_ahead(Kind::TrailingComma);
  if (after < 0) return fail_ahead(Kind::EofWhileParsingValue);
  return fail_ahead(Kind::KeyMustBeAString);
}

Result<std::optional<std::string_view>, JsonError> TextDeserializer::next_key(bool& first) {
  bool more = false;
  if (!key_ahead(first, more)) return fail(failure());
  if (!more) return std::optional<std::string_view>();
  eat();
  Str key{};
  if (!parse_str(key)) return fail(failure());
  return std::optional<std::string_view>(key.text);
}

bool TextDeserializer::parse_colon() {
  const int c = skip_whitespace();
  if (c == ':') {
    eat();
    return true;
  }
  if (c < 0) return fail_ahead(Kind::EofWhileParsingObject);
  return fail_ahead(Kind::ExpectedColon);
}

Result<void, JsonError> TextDeserializer::begin_value() {
  if (!parse_colon()) return fail(failure());
  return {};
}

bool TextDeserializer::close_seq_step() {
  ++remaining_depth_;
  const int c = skip_whitespace();
  if (c == ']') {
    eat();
    return true;
  }
  if (c == ',') {
    eat();
    return fail_ahead(skip_whitespace() == ']' ? Kind::TrailingComma : Kind::TrailingCharacters);
  }
  if (c < 0) return fail_ahead(Kind::EofWhileParsingList);
  return fail_ahead(Kind::TrailingCharacters);
}

bool TextDeserializer::close_map_step() {
  ++remaining_depth_;
  const int c = skip_whitespace();
  if (c == '}') {
    eat();
    return true;
  }
  if (c == ',') return fail_ahead(Kind::TrailingComma);
  if (c < 0) return fail_ahead(Kind::EofWhileParsingObject);
  return fail_ahead(Kind::TrailingCharacters);
}

Result<void, JsonError> TextDeserializer::close_seq() {
  if (!close_seq_step()) return fail(failure());
  return {};
}

Result<void, JsonError> TextDeserializer::close_map() {
  if (!close_map_step()) return fail(failure());
  return {};
}

// Whole values. Recursion is bounded by the depth limit of enter_container.

bool TextDeserializer::parse_scalar(int c, Value& out) {
  switch (c) {
    case -1: return fail_ahead(Kind::EofWhileParsingValue);
    case 'n':
      eat();
      if (!parse_ident("ull")) return false;
      out = Value();
      return true;
    case 't':
      eat();
      if (!parse_ident("rue")) return false;
      out = Value(true);
      return true;
    case 'f':
      eat();
      if (!parse_ident("alse")) return false;
      out = Value(false);
      return true;
    case '-':
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
      if (c == '-') eat();
      Number n;
      if (!parse_number(c != '-', n)) return false;
      out = Value(n);
      return true;
    }
    case '"': {
      eat();
      Str s{};
      if (!parse_str(s)) return false;
      out = Value(std::string(s.text));
      return true;
    }
    default: return fail_ahead(Kind::ExpectedSomeValue);
  }
}

// Reads the value ahead into the place slot() names. Slots live on the
// element stacks, which reading a container grows, so a container is built
// aside and the slot looked up again once it is done.
template <class Slot>
bool TextDeserializer::parse_into(Slot slot) {
  const int c = skip_whitespace();
  if (c == '[') {
    Array items;
    if (!parse_array(items)) return false;
    slot() = Value(std::move(items));
    return true;
  }
  if (c == '{') {
    Object members;
    if (!parse_object(members)) return false;
    slot() = Value(std::move(members));
    return true;
  }
  return parse_scalar(c, slot());
}

Result<void, JsonError> TextDeserializer::read_value(Value& out) {
  if (!parse_into([&out]() -> Value& { return out; })) {
    value_stack_.clear();
    member_stack_.clear();
    return fail(failure());
  }
  return {};
}

bool TextDeserializer::parse_array(Array& out) {
  if (!enter_container()) return false;
  const std::size_t base = value_stack_.size();
  bool first = true;
  while (true) {
    bool more = false;
    if (!element_ahead(first, more)) return false;
    if (!more) break;
    const std::size_t at = value_stack_.size();
    value_stack_.emplace_back();
    if (!parse_into([this, at]() -> Value& { return value_stack_[at]; })) return false;
  }
  if (!close_seq_step()) return false;
  const auto items = value_stack_.begin() + static_cast<std::ptrdiff_t>(base);
  out.assign(std::make_move_iterator(items), std::make_move_iterator(value_stack_.end()));
  value_stack_.erase(items, value_stack_.end());
  return true;
}

// A repeated key keeps its first place and takes the last value.
bool TextDeserializer::parse_object(Object& out) {
  if (!enter_container()) return false;
  const std::size_t base = member_stack_.size();
  std::unordered_map<std::string, std::size_t> index;  // key to member, once the object is large
  bool first = true;
  while (true) {
    bool more = false;
    if (!key_ahead(first, more)) return false;
    if (!more) break;
    eat();
    Str key{};
    if (!parse_str(key)) return false;
    const std::size_t count = member_stack_.size() - base;
    std::size_t at = member_stack_.size();
    if (count < kScanLimit) {
      for (std::size_t k = base; k < member_stack_.size(); ++k) {
        if (member_stack_[k].key == key.text) {
          at = k;
          break;
        }
      }
    } else {
      if (index.empty()) {
        for (std::size_t k = base; k < member_stack_.size(); ++k) index.emplace(member_stack_[k].key, k);
      }
      const auto [it, inserted] = index.try_emplace(std::string(key.text), at);
      at = it->second;
    }
    if (at == member_stack_.size()) member_stack_.push_back(Member{std::string(key.text), Value()});
    if (!parse_colon()) return false;
    if (!parse_into([this, at]() -> Value& { return member_stack_[at].value; })) return false;
  }
  if (!close_map_step()) return false;
  const auto members = member_stack_.begin() + static_cast<std::ptrdiff_t>(base);
  out.reserve(member_stack_.size() - base);
  for (auto it = members; it != member_stack_.end(); ++it) out.push_back(std::move(it->key), std::move(it->value));
  member_stack_.erase(members, member_stack_.end());
  return true;
}

// Skipping. Iterative, with the open containers on an explicit stack, so
// that no depth of nesting can exhaust the call stack.

bool TextDeserializer::ignore_number() {
  const std::size_t size = text_.size();
  const auto digit_ahead = [this, size] { return index_ < size && is_digit(text_[index_]); };
  const char first = index_ < size ? text_[index_++] : 0;
  if (first == '0') {
    if (digit_ahead()) return fail_ahead(Kind::InvalidNumber);
  } else if (first >= '1' && first <= '9') {
    while (digit_ahead()) eat();
  } else {
    return fail_here(Kind::InvalidNumber);
  }
  if (index_ < size && text_[index_] == '.') {
    eat();
    if (!digit_ahead()) return fail_ahead(Kind::InvalidNumber);
    while (digit_ahead()) eat();
  }
  if (index_ < size && (text_[index_] == 'e' || text_[index_] == 'E')) {
    eat();
    if (index_ < size && (text_[index_] == '+' || text_[index_] == '-')) eat();
    const char d = index_ < size ? text_[index_++] : 0;
    if (!is_digit(d)) return fail_here(Kind::InvalidNumber);
    while (digit_ahead()) eat();
  }
  return true;
}

bool TextDeserializer::ignore_escape() {
  if (index_ == text_.size()) return fail_here(Kind::EofWhileParsingString);
  switch (text_[index_++]) {
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': return true;
    // Any four hex digits do here: whether they form a character depends on
    // a read that is not made.
    case 'u': {
      std::uint16_t unit = 0;
      return decode_hex_escape(unit);
    }
    default: return fail_here(Kind::InvalidEscape);
  }
}

bool TextDeserializer::ignore_str() {
  bool non_ascii = false;
  while (true) {
    skip_to_escape(non_ascii);
    if (index_ == text_.size()) return fail_here(Kind::EofWhileParsingString);
    const char c = text_[index_];
    eat();
    if (c == '"') return true;
    if (c == '\\') {
      if (!ignore_escape()) return false;
      continue;
    }
    return fail_here(Kind::ControlCharacterWhileParsingString);
  }
}

bool TextDeserializer::ignore_scalar(int c) {
  switch (c) {
    case -1: return fail_ahead(Kind::EofWhileParsingValue);
    case 'n': eat(); return parse_ident("ull");
    case 't': eat(); return parse_ident("rue");
    case 'f': eat(); return parse_ident("alse");
    case '-': eat(); return ignore_number();
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
      return ignore_number();
    case '"': eat(); return ignore_str();
    default: return fail_ahead(Kind::ExpectedSomeValue);
  }
}

bool TextDeserializer::skip_any() {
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
    } else if (!ignore_scalar(c)) {
      return false;
    }
    if (!in_container) return true;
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
        if (next_c < 0) return fail_ahead(current == '[' ? Kind::EofWhileParsingList : Kind::EofWhileParsingObject);
        if (accept_comma) {
          return fail_ahead(current == '[' ? Kind::ExpectedListCommaOrEnd : Kind::ExpectedObjectCommaOrEnd);
        }
        break;
      }
      eat();
      if (skip_stack_.empty()) return true;
      current = skip_stack_.back();
      skip_stack_.pop_back();
      accept_comma = true;
    }
    if (current == '{') {
      const int quote = skip_whitespace();
      if (quote < 0) return fail_ahead(Kind::EofWhileParsingValue);
      if (quote != '"') return fail_ahead(Kind::KeyMustBeAString);
      eat();
      if (!ignore_str()) return false;
      const int colon = skip_whitespace();
      if (colon < 0) return fail_ahead(Kind::EofWhileParsingObject);
      if (colon != ':') return fail_ahead(Kind::ExpectedColon);
      eat();
    }
  }
}

Result<void, JsonError> TextDeserializer::skip_value() {
  if (!skip_any()) return fail(failure());
  return {};
}

}  // namespace pelk::json
