#pragma once
// A configuration value kept as the document gives it: a number, a text, a boolean, or (for
// lists and objects) its JSON text. Readers turn it into what they need.
#include <cstdint>
#include <optional>
#include <string>

struct ConfigValue {
    enum class Kind { Number, Text, Bool, Json };
    Kind kind = Kind::Text;
    double number = 0;       // Number (and Bool as 0 or 1)
    bool whole = false;      // the number is whole (exact in `integer`)
    std::int64_t integer = 0;
    std::string text;        // Text, or the JSON of a list or object

    bool IsNumber() const { return kind == Kind::Number; }
    bool IsText() const { return kind == Kind::Text; }
    // A number, or a text that holds one.
    std::optional<double> AsNumber() const;
    std::optional<std::int64_t> AsInt() const;
    // The text, or the number written as text.
    std::string AsText() const;
};
