#pragma once
// The pull reader over an already parsed Value, for typed readers that take
// their input from a Value rather than a text. Its errors carry no position.

#include <vector>

#include "pelk/json/reader.hpp"

namespace pelk::json {

class ValueDeserializer final : public Deserializer {
 public:
  explicit ValueDeserializer(const Value& value) : current_(&value) {}

  Result<Str, JsonError> read_str(Expected expected) override;
  Result<Number, JsonError> read_number(Expected expected) override;
  Result<void, JsonError> skip_value() override { return {}; }
  Result<Form, JsonError> open_record(Expected expected) override;
  Result<void, JsonError> open_seq(Expected expected) override;
  Result<bool, JsonError> next_element(bool& first) override;
  Result<std::optional<std::string_view>, JsonError> next_key(bool& first) override;
  Result<void, JsonError> begin_value() override;
  // An array or object read before its end fails with "invalid length
  // {size}, expected fewer elements in array" (or "in map").
  Result<void, JsonError> close_seq() override;
  Result<void, JsonError> close_map() override;
  JsonError locate(JsonError error) const override { return error; }

 private:
  struct Frame {
    const Value* container;
    std::size_t next = 0;
  };
  JsonError invalid_type(Expected expected) const;

  const Value* current_;        // the value that the next read takes
  const Value* pending_ = nullptr;  // the value of the key just read
  std::vector<Frame> frames_;
};

}  // namespace pelk::json
