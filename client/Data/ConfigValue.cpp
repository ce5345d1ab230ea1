/*
 * Converts a stored configuration value to a number, a whole number or text according to its kind.
 * Lists and objects give no number, only their JSON text.
 */
#include "Data/ConfigValue.h"

#include "Utils/JsonReader.h"

std::optional<double> ConfigValue::AsNumber() const {
    switch (kind) {
        case Kind::Number:
        case Kind::Bool: return number;
        case Kind::Text: return JsonReader::ParseNumber(text);
        case Kind::Json: break;
    }
    return std::nullopt;
}

std::optional<std::int64_t> ConfigValue::AsInt() const {
    switch (kind) {
        case Kind::Number:
            // A fraction such as 2.5 gives nothing instead of being rounded.
            if (whole) return integer;
            return std::nullopt;
        case Kind::Bool: return integer;
        case Kind::Text: return JsonReader::ParseInt(text);
        case Kind::Json: break;
    }
    return std::nullopt;
}

std::string ConfigValue::AsText() const {
    switch (kind) {
        case Kind::Number: return whole ? std::to_string(integer) : JsonReader::NumberToText(number);
        case Kind::Bool: return integer ? "true" : "false";
        case Kind::Text:
        case Kind::Json: return text;
    }
    // Reached only with a kind outside the enumerators.
    return text;
}
