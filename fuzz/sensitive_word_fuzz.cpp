// Fuzzes the banned-word filter: the input's first part (up to a NUL byte) is the word list,
// the rest the player's text. The result must equal entry-by-entry masking on plain bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Controller/SensitiveWordCtrl.h"
#include "platform/PlatformLog.h"

namespace {

std::pair<bool, std::string> Reference(std::string text) {
    bool found = false;
    for (const std::string& p : SensitiveWordCtrl::Patterns()) {
        std::string out;
        std::size_t from = 0, pos;
        while ((pos = text.find(p, from)) != std::string::npos) {
            out += text.substr(from, pos - from) + "**";
            from = pos + p.size();
        }
        out += text.substr(from);
        if (out != text) found = true;
        text = std::move(out);
    }
    return {found, text};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        PlatformLog::SetEcho(false);
        return true;
    }();
    (void)quiet;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\0');
    const std::string_view list = input.substr(0, cut);
    const std::string_view text = cut == std::string_view::npos ? std::string_view{} : input.substr(cut + 1);
    SensitiveWordCtrl::SetWordList(list);
    const auto got = SensitiveWordCtrl::IsStFilter(text);
    if (text.empty()) {
        if (got.found || got.text) std::abort();
        return 0;
    }
    const auto want = Reference(std::string(text));
    if (!got.text || got.found != want.first || *got.text != want.second) std::abort();
    return 0;
}
