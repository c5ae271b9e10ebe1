/*
 * Times the JSON layer on one generated document of about 10 KB. It covers parsing to a value,
 * reading straight into record types from text or from a parsed value, and writing compact and
 * pretty text. The local Field, Struct and Document types mirror part of that document, and their
 * Deserialize specializations map its keys to members through read_record.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "pelk/json/reader.hpp"
#include "pelk/json/record.hpp"
#include "pelk/json/writer.hpp"

namespace {

struct Field {
  std::string name;
  // Filled from the JSON key "type", as the specialization below maps it.
  std::string type_;
};

struct Struct {
  std::string name;
  std::string base;
  std::vector<Field> fields;
};

struct Document {
  std::string version;
  std::vector<Struct> structs;
};

}  // namespace

// Specialized at global scope with qualified names, because an explicit specialization can't be
// declared in the anonymous namespace, which does not enclose pelk::json.
template <>
struct pelk::json::Deserialize<Field> {
  static Result<Field, JsonError> read(Deserializer& de) {
    return read_record<Field>(de, "Field", required("name", &Field::name), required("type", &Field::type_));
  }
};

template <>
struct pelk::json::Deserialize<Struct> {
  static Result<Struct, JsonError> read(Deserializer& de) {
    // Only base is read with defaulted; name and fields use required.
    return read_record<Struct>(de, "Struct", required("name", &Struct::name), defaulted("base", &Struct::base),
                               required("fields", &Struct::fields));
  }
};

template <>
struct pelk::json::Deserialize<Document> {
  static Result<Document, JsonError> read(Deserializer& de) {
    return read_record<Document>(de, "Document", required("version", &Document::version),
                                 defaulted("structs", &Document::structs));
  }
};

namespace {

// About 10 KB: an ABI-like document of structs with their fields, plus
// numbers and an escaped text, in pretty form.
const std::string& document_text() {
  static const std::string text = [] {
    // 40 structs of 4 uint64 fields each, then a numbers array with zero, a negative, the largest
    // uint64, fractions and an exponent, and a memo with escapes.
    std::string out = "{\n  \"version\": \"eosio::abi/1.2\",\n  \"structs\": [\n";
    for (int s = 0; s < 40; ++s) {
      out += "    {\n      \"name\": \"struct" + std::to_string(s) + "\",\n      \"base\": \"\",\n";
      out += "      \"fields\": [\n";
      for (int f = 0; f < 4; ++f) {
        out += "        {\"name\": \"field" + std::to_string(f) + "\", \"type\": \"uint64\"}";
        // A comma after every item but the last keeps the text valid JSON; the struct loop does
        // the same.
        out += f < 3 ? ",\n" : "\n";
      }
      out += "      ]\n    }";
      out += s < 39 ? ",\n" : "\n";
    }
    out += "  ],\n  \"numbers\": [0, -12345, 18446744073709551615, 1.5, 2.5e-8],\n";
    out += "  \"memo\": \"line\\nbreak \\\"quoted\\\" \\u00e9\"\n}\n";
    return out;
  }();
  return text;
}

void BM_JsonParse(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) benchmark::DoNotOptimize(pelk::json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonParse);

void BM_JsonReadRecordFromText(benchmark::State& state) {
  const std::string& text = document_text();
  for (auto _ : state) benchmark::DoNotOptimize(pelk::json::from_str<Document>(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonReadRecordFromText);

void BM_JsonReadRecordFromValue(benchmark::State& state) {
  // Parsed once, so this loop times reading records from a value without the text parsing that
  // BM_JsonReadRecordFromText also includes.
  const pelk::json::Value value = *pelk::json::parse(document_text());
  for (auto _ : state) benchmark::DoNotOptimize(pelk::json::from_value<Document>(value));
}
BENCHMARK(BM_JsonReadRecordFromValue);

void BM_JsonWriteCompact(benchmark::State& state) {
  const pelk::json::Value value = *pelk::json::parse(document_text());
  std::size_t size = 0;
  for (auto _ : state) {
    std::string text = pelk::json::to_string(value);
    // The size of the last written text feeds SetBytesProcessed, since it is only known after
    // writing.
    size = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_JsonWriteCompact);

void BM_JsonWritePretty(benchmark::State& state) {
  const pelk::json::Value value = *pelk::json::parse(document_text());
  for (auto _ : state) benchmark::DoNotOptimize(pelk::json::to_pretty_string(value));
}
BENCHMARK(BM_JsonWritePretty);

}  // namespace
