#pragma once
// Splitting a text at a separator. Empty pieces are kept: "a;;b" gives "a", "", "b".
#include <string>
#include <string_view>
#include <vector>

namespace SplitText {

inline std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == sep) {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

}  // namespace SplitText
