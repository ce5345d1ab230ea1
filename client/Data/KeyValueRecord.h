#pragma once
// A {key, value} settings record (stall and community settings).
#include <optional>
#include <string>

#include "Data/ConfigValue.h"

struct KeyValueRecord {
    std::string key;
    std::optional<ConfigValue> value;  // empty in the "no record" result
    std::string desc;
};
