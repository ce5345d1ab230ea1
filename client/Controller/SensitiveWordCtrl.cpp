#include "Controller/SensitiveWordCtrl.h"

#include <array>
#include <cstdint>
#include <utility>

#include "Common/functions.h"
#include "platform/AssetLoader.h"
#include "platform/SplitText.h"

namespace SensitiveWordCtrl {
namespace {

constexpr std::string_view kMask = "**";

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += len;
    }
    return true;
}

// Aho-Corasick automaton over the prepared entries. It only answers which entries occur in a
// text; the masking itself runs entry by entry, because each entry works on the text as the
// entries before it have left it.
//
// Why one scan of the original text is enough to pick the candidates: a mask inserts "**" and
// never joins bytes that were apart. An entry without "*" can therefore only match inside a
// stretch of original bytes, so it occurs in the masked text only if it occurred in the
// original. An entry with "*" may also match across a mask, so it stays a candidate once
// anything has been masked.
class Matcher {
public:
    void Build(const std::vector<std::string>& patterns) {
        m_nodes.clear();
        m_nodes.emplace_back();
        m_rootNext.fill(0);
        m_hasStar.assign(patterns.size(), false);
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            const std::string& p = patterns[i];
            m_hasStar[i] = p.find('*') != std::string::npos;
            int node = 0;
            for (unsigned char c : p) {
                int next = Child(node, c);
                if (next < 0) {
                    next = static_cast<int>(m_nodes.size());
                    m_nodes.emplace_back();
                    m_nodes[node].edges.emplace_back(c, next);
                    if (node == 0) m_rootNext[c] = next;
                }
                node = next;
            }
            m_nodes[node].outputs.push_back(static_cast<int>(i));
        }
        // Breadth-first: failure links and the nearest proper suffix that ends an entry.
        std::vector<int> queue;
        queue.reserve(m_nodes.size());
        for (auto [c, child] : m_nodes[0].edges) {
            m_nodes[child].fail = 0;
            queue.push_back(child);
        }
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int u = queue[head];
            for (auto [c, child] : m_nodes[u].edges) {
                int f = m_nodes[u].fail;
                int target = Step(f, c);
                m_nodes[child].fail = target;
                m_nodes[child].dict = m_nodes[target].outputs.empty() ? m_nodes[target].dict : target;
                queue.push_back(child);
            }
        }
        m_stamp.assign(m_nodes.size(), 0);
        m_epoch = 0;
    }

    // Sets hit[i] for every entry i that occurs in the text. Linear in the text and the number
    // of entries: an output chain already walked in this scan is not walked again.
    void Candidates(std::string_view text, std::vector<char>& hit) {
        hit.assign(m_hasStar.size(), 0);
        if (m_nodes.size() <= 1) return;
        if (++m_epoch == 0) {  // wrapped: start the stamps over
            m_stamp.assign(m_nodes.size(), 0);
            m_epoch = 1;
        }
        int node = 0;
        for (unsigned char c : text) {
            node = Step(node, c);
            int t = m_nodes[node].outputs.empty() ? m_nodes[node].dict : node;
            while (t > 0 && m_stamp[t] != m_epoch) {
                m_stamp[t] = m_epoch;
                for (int i : m_nodes[t].outputs) hit[i] = 1;
                t = m_nodes[t].dict;
            }
        }
    }

    bool HasStar(std::size_t i) const { return m_hasStar[i]; }

private:
    struct Node {
        std::vector<std::pair<unsigned char, int>> edges;
        std::vector<int> outputs;
        int fail = 0;
        int dict = -1;
    };

    int Child(int node, unsigned char c) const {
        if (node == 0) return m_rootNext[c] ? m_rootNext[c] : -1;
        for (auto [ec, child] : m_nodes[node].edges)
            if (ec == c) return child;
        return -1;
    }

    int Step(int node, unsigned char c) const {
        for (;;) {
            if (node == 0) return m_rootNext[c];  // 0 when the root has no such edge
            const int next = Child(node, c);
            if (next >= 0) return next;
            node = m_nodes[node].fail;
        }
    }

    std::vector<Node> m_nodes;
    std::array<int, 256> m_rootNext{};
    std::vector<char> m_hasStar;
    std::vector<std::uint32_t> m_stamp;
    std::uint32_t m_epoch = 0;
};

struct State {
    std::vector<std::string> patterns;
    Matcher matcher;
    std::vector<char> hit;  // scratch of IsStFilter
};

State& S() {
    static State s;
    return s;
}

// Replaces every occurrence of `pattern` in `text`, left to right and without overlap, by the
// mask. Returns true when the text changed.
bool MaskAll(std::string& text, std::string_view pattern, std::string& scratch) {
    std::size_t pos = text.find(pattern);
    if (pos == std::string::npos) return false;
    scratch.clear();
    scratch.reserve(text.size());
    std::size_t from = 0;
    while (pos != std::string::npos) {
        scratch.append(text, from, pos - from);
        scratch.append(kMask);
        from = pos + pattern.size();
        pos = text.find(pattern, from);
    }
    scratch.append(text, from, std::string::npos);
    if (scratch == text) return false;  // an entry "**" over a mask changes nothing
    text.swap(scratch);
    return true;
}

}  // namespace

void InitSensitiveWord() {
    AssetLoader::Load(AssetLoader::AssetKind::Text, "data_common", "TORVANEX",
                      [](const std::vector<AssetLoader::Asset>& assets) {
                          if (assets.empty() || !assets.front().bytes) return;
                          SetWordList(*assets.front().bytes);
                      });
}

void SetWordList(std::string_view assetText) {
    std::vector<std::string> list;
    std::size_t position = 0;
    for (std::string_view entry : SplitText::Split(assetText, '|')) {
        ++position;
        if (entry.size() <= 2) {
            // As a pattern it would match everywhere; a bare "||" or a trailing "|" is just skipped.
            if (!entry.empty())
                logWarn("TORVANEX: entry " + std::to_string(position) + " is empty once prepared; skipped");
            continue;
        }
        std::string p(entry.substr(1, entry.size() - 2));
        for (char& c : p)
            if (c == '(' || c == ')' || c == '\\' || c == '[' || c == ']') c = '*';
        if (p.find_first_not_of('*') == std::string::npos) {
            logWarn("TORVANEX: entry " + std::to_string(position) + " is only \"*\" once prepared; skipped");
            continue;
        }
        if (!IsValidUtf8(p)) {
            logWarn("TORVANEX: entry " + std::to_string(position) +
                    " cuts a character once prepared (not valid UTF-8); skipped");
            continue;
        }
        list.push_back(std::move(p));
    }
    State& s = S();
    s.patterns = std::move(list);
    s.matcher.Build(s.patterns);
}

FilterResult IsStFilter(std::string_view text) {
    FilterResult result;
    if (text.empty()) return result;
    State& s = S();
    std::string current(text);
    if (!s.patterns.empty()) {
        s.matcher.Candidates(text, s.hit);
        std::string scratch;
        for (std::size_t i = 0; i < s.patterns.size(); ++i) {
            // An entry longer than the text masked so far cannot match; find() skips it at once.
            if (!s.hit[i] && !(result.found && s.matcher.HasStar(i))) continue;
            if (MaskAll(current, s.patterns[i], scratch)) result.found = true;
        }
    }
    result.text = std::move(current);
    return result;
}

const std::vector<std::string>& Patterns() { return S().patterns; }

void Reset() {
    State& s = S();
    s.patterns.clear();
    s.matcher.Build(s.patterns);
}

}  // namespace SensitiveWordCtrl
