#pragma once
// Tolerant reading of the configuration documents over simdjson.
//
// A `Document` parses one JSON text; its `Value`s are views that stay valid while the document
// lives. Reading never throws and never crashes on unexpected input:
//   - a missing key (or a JSON null) is absent: the accessors give an empty optional;
//   - a value the tables call "number or numeric text" reads from either form;
//   - a value of the wrong type is an error, which `RecordReader` reports with the table's
//     name, the record's position and the key, and then treats as absent;
//   - a number beyond what a 64-bit integer or a double holds ("99999999999999999999",
//     "1e400") is kept as the text it was written as, so it reads as absent from the number
//     accessors and `RecordReader` reports it as a number out of range;
//   - a leading UTF-8 byte-order mark is skipped.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

namespace JsonReader {

enum class Kind { Absent, Null, Bool, Number, Text, Array, Object };

// One value of a parsed document, or nothing.
class Value {
public:
    Value() = default;
    explicit Value(simdjson::dom::element e) : m_elem(e), m_present(true) {}

    Kind GetKind() const;
    bool IsPresent() const { return m_present && GetKind() != Kind::Null; }
    bool IsArray() const { return GetKind() == Kind::Array; }
    bool IsObject() const { return GetKind() == Kind::Object; }
    bool IsText() const { return GetKind() == Kind::Text; }
    bool IsNumber() const { return GetKind() == Kind::Number; }

    // A field of an object; absent when this is no object or lacks the key.
    Value operator[](std::string_view key) const;
    // Elements of an array (none when this is no array), in document order.
    std::size_t Size() const;
    void ForEach(const std::function<void(std::size_t index, Value v)>& fn) const;
    // Fields of an object in document order.
    void ForEachField(const std::function<void(std::string_view key, Value v)>& fn) const;

    // Number or numeric text. Empty text reads as absent. Anything else gives nothing and
    // sets *wrongType when given.
    std::optional<double> AsNumber(bool* wrongType = nullptr) const;
    // As AsNumber, but only whole numbers.
    std::optional<std::int64_t> AsInt(bool* wrongType = nullptr) const;
    // Text, or a number written as text (whole numbers without a fraction).
    std::optional<std::string> AsText(bool* wrongType = nullptr) const;
    std::optional<bool> AsBool(bool* wrongType = nullptr) const;
    // The text of a string value without copying; empty for anything else.
    std::string_view TextView() const;
    // The value written back as compact JSON (used for values kept raw).
    std::string ToJson() const;

    const char* KindName() const;

private:
    simdjson::dom::element m_elem;
    bool m_present = false;
};

// One parsed JSON text. Parsers are pooled, so documents may be nested (a table parsed while
// another table's callback runs) without reallocating; a parser whose buffers grew for a large
// document is not kept.
class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // False when the text is not valid JSON; Error() then tells why and where
    // ("line 3, column 14: ...").
    bool Parse(std::string_view text);
    Value Root() const { return m_root; }
    const std::string& Error() const { return m_error; }
    // Byte offset of the fault in a text that did not parse (the text's length when it ends
    // too early).
    std::size_t ErrorOffset() const { return m_errorOffset; }

private:
    std::unique_ptr<simdjson::dom::parser> m_parser;
    Value m_root;
    std::string m_error;
    std::size_t m_errorOffset = 0;
};

// Reads the fields of one record of a table and reports wrongly typed values as
// "<table>[<index>].<key>: expected ..., got ...".
class RecordReader {
public:
    using Report = std::function<void(const std::string& problem)>;
    RecordReader(Value record, std::string_view table, std::size_t index, Report report);

    bool Has(std::string_view key) const { return m_record[key].IsPresent(); }
    Value Raw(std::string_view key) const { return m_record[key]; }
    std::optional<std::int64_t> Int(std::string_view key);
    std::optional<double> Number(std::string_view key);
    std::optional<std::string> Text(std::string_view key);
    // Convenience forms with a default for absent (or wrong) values.
    std::int64_t Int(std::string_view key, std::int64_t fallback) { return Int(key).value_or(fallback); }
    std::string Text(std::string_view key, std::string fallback) { return Text(key).value_or(std::move(fallback)); }

    // False once any field was of the wrong type.
    bool Ok() const { return m_ok; }
    void Problem(std::string_view key, std::string_view what);

private:
    Value m_record;
    std::string_view m_table;
    std::size_t m_index;
    Report m_report;
    bool m_ok = true;
};

// The buffer capacity of the parsers kept for reuse, in bytes of document.
std::size_t PooledParserCapacity();

// Number parsing shared with the list-text parsers: the whole text must be the number
// (surrounding blanks allowed).
std::optional<std::int64_t> ParseInt(std::string_view text);
std::optional<double> ParseNumber(std::string_view text);
std::string NumberToText(double v);

}  // namespace JsonReader
