#include "Controller/SensitiveWordCtrl.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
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

// Aho-Corasick automaton over the prepared entries. It finds where the entries occur in the
// original text in one scan; the masking then runs entry by entry, in list order, because each
// entry works on the text as the entries before it have left it.
//
// Why the original text is enough: a mask inserts "**" and never joins bytes that were apart.
// An entry without "*" can therefore only match a stretch of original bytes that no earlier
// entry has masked, so its matches in the masked text are exactly its occurrences in the
// original whose bytes are all still untouched. An entry with "*" may also match across a
// mask; from the first such entry that can match, the rest of the list runs on the masked text
// itself (entries with "*" come only from brackets in the list and are rare).
class Matcher {
public:
    void Build(const std::vector<std::string>& patterns) {
        m_nodes.clear();
        m_nodes.emplace_back();
        m_rootNext.fill(0);
        m_hasStar.assign(patterns.size(), 0);
        m_termEntries.clear();
        m_starEntries.clear();
        m_termCount = 0;
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            const std::string& p = patterns[i];
            m_hasStar[i] = p.find('*') != std::string::npos;
            int node = 0;
            for (unsigned char c : p) {
                int next = Child(node, c);
                if (next < 0) {
                    next = static_cast<int>(m_nodes.size());
                    m_nodes.emplace_back();
                    m_nodes[next].depth = m_nodes[node].depth + 1;
                    m_nodes[node].edges.emplace_back(c, next);
                    if (node == 0) m_rootNext[c] = next;
                }
                node = next;
            }
            if (m_nodes[node].term < 0) {
                m_nodes[node].term = m_termCount++;
                m_termEntries.emplace_back();
            }
            m_termEntries[static_cast<std::size_t>(m_nodes[node].term)].push_back(static_cast<int>(i));
            if (m_hasStar[i]) m_starEntries.push_back(static_cast<int>(i));
        }
        // Breadth-first: failure links and the nearest proper suffix that ends an entry.
        std::vector<int> queue;
        queue.reserve(m_nodes.size());
        for (auto [c, child] : m_nodes[0].edges) queue.push_back(child);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const int u = queue[head];
            for (auto [c, child] : m_nodes[u].edges) {
                const int target = u == 0 ? 0 : Step(m_nodes[u].fail, c);
                m_nodes[child].fail = target;
                m_nodes[child].dict = m_nodes[target].term >= 0 ? target : m_nodes[target].dict;
                queue.push_back(child);
            }
        }
        m_stamp.assign(m_nodes.size(), 0);
        m_epoch = 0;
    }

    bool Empty() const { return m_termCount == 0; }
    bool HasStar(std::size_t i) const { return m_hasStar[i] != 0; }
    // The entries (list positions, increasing) spelled as distinct entry t.
    const std::vector<int>& EntriesOf(int t) const { return m_termEntries[static_cast<std::size_t>(t)]; }
    // The list positions of the entries with "*", increasing.
    const std::vector<int>& StarEntries() const { return m_starEntries; }

    // Every occurrence in the text as (distinct entry, start), sorted. Returns false when there
    // are more than `budget` of them (a text dense with short entries).
    bool Occurrences(std::string_view text, std::size_t budget, std::vector<std::pair<int, std::size_t>>& occ) const {
        occ.clear();
        bool within = true;
        Walk(text, [&](int node, std::size_t end) {
            if (occ.size() >= budget) return within = false;
            occ.emplace_back(m_nodes[node].term, end - static_cast<std::size_t>(m_nodes[node].depth));
            return true;
        });
        if (!within) return false;
        std::sort(occ.begin(), occ.end());
        return true;
    }

    // The distinct entries that occur in the text, each once; linear in the text and the
    // entries, since an output chain already walked in this scan is not walked again.
    void HitTerms(std::string_view text, std::vector<int>& terms) {
        terms.clear();
        if (Empty()) return;
        if (++m_epoch == 0) {  // wrapped: start the stamps over
            m_stamp.assign(m_nodes.size(), 0);
            m_epoch = 1;
        }
        int node = 0;
        for (unsigned char c : text) {
            node = Step(node, c);
            for (int t = m_nodes[node].term >= 0 ? node : m_nodes[node].dict; t > 0 && m_stamp[t] != m_epoch;
                 t = m_nodes[t].dict) {
                m_stamp[t] = m_epoch;
                terms.push_back(m_nodes[t].term);
            }
        }
    }

private:
    struct Node {
        std::vector<std::pair<unsigned char, int>> edges;
        int fail = 0;
        int dict = -1;  // nearest proper suffix node that ends an entry
        int term = -1;  // index of the distinct entry ending here
        int depth = 0;
    };

    // Calls fn(node, end) for every occurrence (node ends an entry at text[end - 1]); stops when
    // fn returns false.
    template <typename Fn>
    void Walk(std::string_view text, Fn&& fn) const {
        int node = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            node = Step(node, static_cast<unsigned char>(text[i]));
            for (int t = m_nodes[node].term >= 0 ? node : m_nodes[node].dict; t > 0; t = m_nodes[t].dict)
                if (!fn(t, i + 1)) return;
        }
    }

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
    std::vector<std::vector<int>> m_termEntries;
    std::vector<int> m_starEntries;
    int m_termCount = 0;
    std::vector<std::uint32_t> m_stamp;
    std::uint32_t m_epoch = 0;
};

// Which original bytes are masked: prefix counts over a Fenwick tree.
class MaskedBytes {
public:
    void Reset(std::size_t n) { m_tree.assign(n + 1, 0); }
    void Mark(std::size_t from, std::size_t len) {
        for (std::size_t p = from; p < from + len; ++p)
            for (std::size_t i = p + 1; i < m_tree.size(); i += i & (~i + 1)) ++m_tree[i];
    }
    bool AnyIn(std::size_t from, std::size_t len) const { return Prefix(from + len) != Prefix(from); }

private:
    std::size_t Prefix(std::size_t n) const {
        std::size_t sum = 0;
        for (std::size_t i = n; i > 0; i -= i & (~i + 1)) sum += m_tree[i];
        return sum;
    }
    std::vector<std::uint32_t> m_tree;
};

// An entry that may match the text: its list position and, when the occurrences were
// collected, its starts in the original text (occ[begin .. end)).
struct Work {
    int entry = 0;
    bool occurs = false;
    std::size_t begin = 0, end = 0;
};

struct State {
    std::vector<std::string> patterns;
    Matcher matcher;
    // Scratch of IsStFilter, kept between calls.
    std::vector<std::pair<int, std::size_t>> occ;
    std::vector<int> hitTerms;
    std::vector<Work> work;
    MaskedBytes masked;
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

// The original text with each masked range (start, length) replaced by one mask.
std::string Apply(std::string_view text, std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
    std::sort(ranges.begin(), ranges.end());
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (auto [start, len] : ranges) {
        out.append(text.substr(from, start - from));
        out.append(kMask);
        from = start + len;
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace

void InitSensitiveWord() {
    DataCtrl::LoadData("data_common", "TORVANEX", [](const DataCtrl::Assets& assets) {
        if (assets.empty() || !assets.front().bytes) {
            logWarn("TORVANEX: the word list arrived empty; the list is kept");
            return;
        }
        SetWordList(*assets.front().bytes);
    });
}

void SetWordList(std::string_view assetText) {
    // A byte-order mark and the line ends that editors leave at the end belong to no entry.
    if (assetText.starts_with("\xEF\xBB\xBF")) assetText.remove_prefix(3);
    while (!assetText.empty() && (assetText.back() == '\n' || assetText.back() == '\r')) assetText.remove_suffix(1);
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
    if (s.matcher.Empty()) {
        result.text = std::string(text);
        return result;
    }

    // The entries worth trying, in list order: those that occur in the original text and those
    // with "*" (which may match across a mask).
    std::vector<Work>& work = s.work;
    work.clear();
    const std::size_t budget = 8 * text.size() + 4096;
    const bool counted = s.matcher.Occurrences(text, budget, s.occ);
    if (counted) {
        for (std::size_t k = 0; k < s.occ.size();) {
            std::size_t e = k;
            while (e < s.occ.size() && s.occ[e].first == s.occ[k].first) ++e;
            for (int entry : s.matcher.EntriesOf(s.occ[k].first)) work.push_back({entry, true, k, e});
            k = e;
        }
    } else {
        s.matcher.HitTerms(text, s.hitTerms);
        for (int t : s.hitTerms)
            for (int entry : s.matcher.EntriesOf(t)) work.push_back({entry, true, 0, 0});
    }
    for (int entry : s.matcher.StarEntries()) work.push_back({entry, false, 0, 0});
    std::sort(work.begin(), work.end(), [](const Work& a, const Work& b) {
        return a.entry != b.entry ? a.entry < b.entry : a.occurs > b.occurs;
    });
    work.erase(std::unique(work.begin(), work.end(), [](const Work& a, const Work& b) { return a.entry == b.entry; }),
               work.end());

    std::size_t w = 0;  // the work before w has been applied
    std::string current;
    if (counted) {
        // Entries without "*" work on the original bytes that are still untouched.
        s.masked.Reset(text.size());
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        for (; w < work.size(); ++w) {
            const Work& item = work[w];
            if (s.matcher.HasStar(static_cast<std::size_t>(item.entry))) {
                if (item.occurs || result.found) break;  // it may match: go on with the masked text
                continue;
            }
            const std::size_t len = s.patterns[static_cast<std::size_t>(item.entry)].size();
            std::size_t nextFree = 0;
            for (std::size_t k = item.begin; k < item.end; ++k) {
                const std::size_t start = s.occ[k].second;
                if (start < nextFree || s.masked.AnyIn(start, len)) continue;
                s.masked.Mark(start, len);
                ranges.emplace_back(start, len);
                nextFree = start + len;
                result.found = true;
            }
        }
        current = Apply(text, ranges);
    } else {
        current = std::string(text);
    }

    // The rest (all of it for a text dense with occurrences) runs entry by entry on the masked
    // text. An entry longer than the text masked so far cannot match; find() skips it at once.
    std::string scratch;
    for (; w < work.size(); ++w) {
        const Work& item = work[w];
        if (!item.occurs && !result.found) continue;
        if (MaskAll(current, s.patterns[static_cast<std::size_t>(item.entry)], scratch)) result.found = true;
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
