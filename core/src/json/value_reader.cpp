/*
 * Walks an already parsed Value tree as a Deserializer. current_ points at the value being read.
 * Opening an array or object pushes a frame holding the container and a cursor, and next_element
 * or next_key moves that cursor forward. Closing pops the frame and fails when items remain
 * unread. A key is returned first, and begin_value then moves to its value, which is kept in
 * pending_.
 */
#include "pelk/json/value_reader.hpp"

#include <cassert>

namespace pelk::json {

// Reports whatever current_ holds as the unexpected value, against expected.
JsonError ValueDeserializer::invalid_type(const Expected& expected) const {
  return JsonError::invalid_type(unexpected_value(*current_), expected.str());
}

// A string of a parsed value is always the value's own text, so it counts
// as borrowed.
Result<Deserializer::Str, JsonError> ValueDeserializer::read_str(const Expected& expected) {
  if (const auto text = current_->as_string()) return Str{*text, true};
  return fail(invalid_type(expected));
}

Result<Number, JsonError> ValueDeserializer::read_number(const Expected& expected) {
  if (const Number* number = current_->as_number()) return *number;
  return fail(invalid_type(expected));
}

Result<Deserializer::Form, JsonError> ValueDeserializer::open_record(const Expected& expected) {
  // Accepts either container kind and tells the caller which one it opened.
  if (!current_->is_array() && !current_->is_object()) return fail(invalid_type(expected));
  frames_.push_back(Frame{current_});
  return current_->is_array() ? Form::Array : Form::Object;
}

Result<void, JsonError> ValueDeserializer::open_seq(const Expected& expected) {
  if (!current_->is_array()) return fail(invalid_type(expected));
  frames_.push_back(Frame{current_});
  return {};
}

Result<bool, JsonError> ValueDeserializer::next_element(bool&) {
  assert(!frames_.empty());
  // The top frame must hold an array, because its container is read as one. current_ moves onto
  // the next item, and the call returns false once the cursor reaches the end.
  Frame& frame = frames_.back();
  const Array& items = *frame.container->as_array();
  if (frame.next == items.size()) return false;
  current_ = &items[frame.next++];
  return true;
}

Result<std::optional<std::string_view>, JsonError> ValueDeserializer::next_key(bool&) {
  assert(!frames_.empty());
  Frame& frame = frames_.back();
  const Object& members = *frame.container->as_object();
  // Returns an empty optional at the end. Otherwise it returns the key and keeps that key's value
  // in pending_ until begin_value.
  if (frame.next == members.size()) return std::optional<std::string_view>();
  const Member& member = *(members.begin() + static_cast<std::ptrdiff_t>(frame.next++));
  pending_ = &member.value;
  return std::optional<std::string_view>(member.key);
}

Result<void, JsonError> ValueDeserializer::begin_value() {
  // Must follow next_key: it moves to the value of the key returned last.
  current_ = pending_;
  return {};
}

Result<void, JsonError> ValueDeserializer::close_seq() {
  assert(!frames_.empty());
  const Frame frame = frames_.back();
  frames_.pop_back();
  const std::size_t size = frame.container->as_array()->size();
  // The frame is popped in either case. The error is raised when the caller stops early, for
  // example after reading two of three elements.
  if (frame.next != size) return fail(JsonError::invalid_length(size, "fewer elements in array"));
  return {};
}

Result<void, JsonError> ValueDeserializer::close_map() {
  assert(!frames_.empty());
  const Frame frame = frames_.back();
  frames_.pop_back();
  const std::size_t size = frame.container->as_object()->size();
  // This is the same rule as close_seq, applied to object members.
  if (frame.next != size) return fail(JsonError::invalid_length(size, "fewer elements in map"));
  return {};
}

}  // namespace pelk::json
