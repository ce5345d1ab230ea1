/*
 * Reads JSON with simdjson and hands out tolerant typed values, so that numbers written as texts
 * still read as numbers. A Document borrows a parser from a shared pool, parses into it, and
 * returns it when destroyed; a Value is a light view into that parser's buffers, so it must not be
 * used after the Document's next Parse or its end. When the parser refuses a number, the text is
 * retried with the oversized numbers quoted; any failure that remains is located by a second,
 * on-demand pass. RecordReader sits on top: it reads fields of one record through the Value
 * accessors and turns a wrong type into a report line.
 */
#include "Utils/JsonReader.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace JsonReader {
namespace {

using simdjson::dom::element_type;

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// A parser grows its buffers to the largest document it has read (about 15 bytes for each byte
// of text); one that grew past this is let go instead of being kept for the rest of the run.
constexpr std::size_t kKeptParserCapacity = 64 * 1024;

// Parsers kept for reuse; a document takes one and gives it back when it goes.
std::vector<std::unique_ptr<simdjson::dom::parser>>& ParserPool() {
    // The first Document constructor creates the pool, so even a static Document is destroyed
    // before the pool its destructor uses.
    static std::vector<std::unique_ptr<simdjson::dom::parser>> pool;
    return pool;
}

// Strips the four characters JSON counts as white space. The result is a view into the same text,
// empty when there is nothing else in it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Walks a document with the on-demand parser, which stops where the text goes wrong.
simdjson::error_code Walk(simdjson::ondemand::value v, int depth) {
    using simdjson::ondemand::json_type;
    // Bounds the recursion, so a deeply nested text cannot exhaust the stack.
    if (depth > 256) return simdjson::DEPTH_ERROR;
    json_type t;
    // This looks only at how the value starts; the on-demand parser checks a value when it is
    // read, which is why even the scalars below are fetched and then dropped.
    if (auto e = v.type().get(t)) return e;
    switch (t) {
        case json_type::array: {
            simdjson::ondemand::array a;
            if (auto e = v.get_array().get(a)) return e;
            for (auto el : a) {
                simdjson::ondemand::value c;
                if (auto e = el.get(c)) return e;
                // Errors go straight up without another read, which leaves the parser standing at
                // the fault for FaultOffset to ask about.
                if (auto e = Walk(c, depth + 1)) return e;
            }
            return simdjson::SUCCESS;
        }
        case json_type::object: {
            simdjson::ondemand::object o;
            if (auto e = v.get_object().get(o)) return e;
            for (auto f : o) {
                simdjson::ondemand::value c;
                if (auto e = f.value().get(c)) return e;
                if (auto e = Walk(c, depth + 1)) return e;
            }
            return simdjson::SUCCESS;
        }
        case json_type::number: {
            double d;
            return v.get_double().get(d);
        }
        case json_type::string: {
            std::string_view s;
            return v.get_string().get(s);
        }
        case json_type::boolean: {
            bool b;
            return v.get_bool().get(b);
        }
        case json_type::null: {
            bool n;
            return v.is_null().get(n);
        }
    }
    return simdjson::SUCCESS;
}

// Where a text that does not parse goes wrong, as a byte offset.
std::size_t FaultOffset(std::string_view text) {
    // A copy with the spare bytes simdjson needs behind the text; the location found below points
    // into this copy.
    simdjson::padded_string json(text);
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document doc;
    // A text the on-demand parser cannot even start on has no location to ask for.
    if (parser.iterate(json).get(doc) != simdjson::SUCCESS) return 0;
    simdjson::ondemand::value v;
    // The walk's own error is dropped because the message comes from the first parser; this pass
    // supplies just the place.
    if (doc.get_value().get(v) == simdjson::SUCCESS) (void)Walk(v, 0);
    const char* at = nullptr;
    // No location means that the parser ran out of text, so the fault is put at the end.
    if (doc.current_location().get(at) != simdjson::SUCCESS || !at) return text.size();
    std::size_t offset = static_cast<std::size_t>(at - json.data());
    // The location may lie in the padding behind the text, hence the limit.
    return offset > text.size() ? text.size() : offset;
}

// The length of the JSON number at the start of `s` (0 when none), and whether it has a
// fraction or an exponent.
std::size_t NumberToken(std::string_view s, bool& whole) {
    // Follows the JSON grammar: "-12.5e3," gives 7 and not whole, "1." gives 0, and "01" gives 1
    // because a leading zero stands alone. `whole` means something only when the length is not 0.
    std::size_t i = 0;
    auto digits = [&] {
        std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i - from;
    };
    whole = true;
    if (i < s.size() && s[i] == '-') ++i;
    if (i < s.size() && s[i] == '0') ++i;
    else if (digits() == 0) return 0;
    if (i < s.size() && s[i] == '.') {
        whole = false;
        ++i;
        if (digits() == 0) return 0;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        whole = false;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return 0;
    }
    return i;
}

// True for a well-formed JSON number that no 64-bit integer (whole numbers) or double holds.
bool OutOfRange(std::string_view token, bool whole) {
    if (whole) {
        std::int64_t i;
        std::uint64_t u;
        const char* end = token.data() + token.size();
        // Negative numbers must fit a signed 64-bit integer, others an unsigned one:
        // 18446744073709551615 is in range, one more is not.
        if (token.front() == '-') return std::from_chars(token.data(), end, i).ec != std::errc();
        return std::from_chars(token.data(), end, u).ec != std::errc();
    }
    // strtod needs a terminated string, which a view into the document is not.
    const std::string copy(token);
    // strtod sets errno on failure but does not clear it on success, so an old value would mislead
    // the test below.
    errno = 0;
    const double d = std::strtod(copy.c_str(), nullptr);
    return errno == ERANGE && std::isinf(d);  // an underflow reads as 0, as the parser does
}

// The text with every number beyond the reader's range written as a text instead
// ("1e400" becomes "\"1e400\""), so that one such value does not lose the whole document;
// nothing when the text has none.
std::optional<std::string> QuoteOutOfRangeNumbers(std::string_view text) {
    std::string out;
    bool changed = false;
    // Everything before `copied` is already in `out`. In [1,1e400,2] the long number starts at 3:
    // "[1," and the quoted number are appended, `copied` becomes 8, and the end of the function
    // adds ",2]".
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Texts are skipped whole, so digits inside them are not taken for numbers. A backslash
        // also skips the character after it, which keeps an escaped quote from ending the text.
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            // Steps over the closing quote. With an unclosed text this passes the end, which is
            // harmless as the loop stops and the tail is cut at `copied`.
            ++i;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            ++i;
            continue;
        }
        bool whole = true;
        const std::size_t len = NumberToken(text.substr(i), whole);
        // Not a valid number, such as a lone minus: left as it is for the parser to refuse.
        if (len == 0) {
            ++i;
            continue;
        }
        if (OutOfRange(text.substr(i, len), whole)) {
            out.append(text.substr(copied, i - copied));
            out += '"';
            out.append(text.substr(i, len));
            out += '"';
            copied = i + len;
            changed = true;
        }
        // Jumps the whole token, or its later digits would be judged again as numbers of their
        // own.
        i += len;
    }
    // Nothing to quote means that the number error has another cause, and Parse then skips the
    // second attempt.
    if (!changed) return std::nullopt;
    out.append(text.substr(copied));
    return out;
}

// How a value is named in a report: a text that holds a number beyond the reader's range is
// such a number (the parser keeps those as texts).
std::string Describe(const Value& v) {
    if (v.IsText()) {
        std::string_view t = Trim(v.TextView());
        bool whole = true;
        // The token has to fill the whole trimmed text: "1e400" qualifies, "1e400 kg" does not.
        if (!t.empty() && NumberToken(t, whole) == t.size() && OutOfRange(t, whole)) return "a number out of range";
    }
    return v.KindName();
}

}  // namespace

std::optional<std::int64_t> ParseInt(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    // from_chars does not accept a leading plus sign.
    if (text.front() == '+') text.remove_prefix(1);
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up: "12abc" stops at the a and is refused, "12.0" stops at the
    // point and goes on to the reading as a double.
    if (ec == std::errc() && p == text.data() + text.size()) return v;
    // "12.0" is a whole number written with a fraction.
    if (auto d = ParseNumber(text); d && std::isfinite(*d) && std::floor(*d) == *d && std::fabs(*d) < 9.0e18)
        return static_cast<std::int64_t>(*d);
    // Reached by "12.5", and by whole numbers of 9.0e18 and more. That bound lies below 2^63
    // (about 9.22e18), so the cast above cannot overflow.
    return std::nullopt;
}

std::optional<double> ParseNumber(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also reads "inf" and "nan", which the finite test turns away. "1e400" fails as
    // out of range, so a number quoted by Parse is refused here too.
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string NumberToText(double v) {
    // Whole values lose their fraction: 12.0 becomes "12".
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 9.0e18) return std::to_string(static_cast<std::int64_t>(v));
    char buf[64];
    // Writes the shortest text that reads back as the same double, so 0.1 stays "0.1"; 1e20, past
    // the bound above, becomes "1e+20".
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return "0";
    return std::string(buf, p);
}

// --- Value ------------------------------------------------------------------

Kind Value::GetKind() const {
    // An absent value has no element to ask. The accessors switch on this kind first, which is
    // what allows their unchecked value_unsafe calls.
    if (!m_present) return Kind::Absent;
    switch (m_elem.type()) {
        case element_type::ARRAY: return Kind::Array;
        case element_type::OBJECT: return Kind::Object;
        case element_type::INT64:
        case element_type::UINT64:
        case element_type::DOUBLE: return Kind::Number;
        case element_type::STRING: return Kind::Text;
        case element_type::BOOL: return Kind::Bool;
        case element_type::NULL_VALUE: return Kind::Null;
    }
    return Kind::Null;
}

const char* Value::KindName() const {
    switch (GetKind()) {
        case Kind::Absent: return "nothing";
        case Kind::Null: return "null";
        case Kind::Bool: return "a boolean";
        case Kind::Number: return "a number";
        case Kind::Text: return "a text";
        case Kind::Array: return "an array";
        case Kind::Object: return "an object";
    }
    return "nothing";
}

Value Value::operator[](std::string_view key) const {
    simdjson::dom::object obj;
    // A non-object or a missing key gives an absent Value, so look-ups can be chained, as in
    // v["a"]["b"], without a test in between.
    if (!m_present || m_elem.get_object().get(obj) != simdjson::SUCCESS) return {};
    simdjson::dom::element child;
    // Searches the fields in order, so the first of two equal keys wins and the cost grows with
    // the object's size.
    if (obj.at_key(key).get(child) != simdjson::SUCCESS) return {};
    return Value(child);
}

std::size_t Value::Size() const {
    simdjson::dom::array arr;
    if (!m_present || m_elem.get_array().get(arr) != simdjson::SUCCESS) return 0;
    return arr.size();
}

void Value::ForEach(const std::function<void(std::size_t, Value)>& fn) const {
    simdjson::dom::array arr;
    // Anything but an array counts as empty: `fn` is not called, and no error is raised.
    if (!m_present || m_elem.get_array().get(arr) != simdjson::SUCCESS) return;
    std::size_t i = 0;
    for (simdjson::dom::element e : arr) fn(i++, Value(e));
}

void Value::ForEachField(const std::function<void(std::string_view, Value)>& fn) const {
    simdjson::dom::object obj;
    if (!m_present || m_elem.get_object().get(obj) != simdjson::SUCCESS) return;
    for (auto field : obj) fn(field.key, Value(field.value));
}

// Absent, null and blank text give nothing without a complaint; a boolean, a container or a text
// like "abc" gives nothing and sets `wrongType`. The flag is only ever set to true here and in the
// other accessors, so the caller must start it at false.
std::optional<double> Value::AsNumber(bool* wrongType) const {
    switch (GetKind()) {
        case Kind::Absent:
        case Kind::Null: return std::nullopt;
        case Kind::Number: {
            if (m_elem.is_int64()) return static_cast<double>(m_elem.get_int64().value_unsafe());
            if (m_elem.is_uint64()) return static_cast<double>(m_elem.get_uint64().value_unsafe());
            return m_elem.get_double().value_unsafe();
        }
        case Kind::Text: {
            std::string_view t = m_elem.get_string().value_unsafe();
            if (Trim(t).empty()) return std::nullopt;
            if (auto v = ParseNumber(t)) return v;
            break;
        }
        default: break;
    }
    if (wrongType) *wrongType = true;
    return std::nullopt;
}

// Accepts what is whole in value: 2.0 and "2.0" give 2, while 2.5 and "2.5" set `wrongType`.
std::optional<std::int64_t> Value::AsInt(bool* wrongType) const {
    switch (GetKind()) {
        case Kind::Absent:
        case Kind::Null: return std::nullopt;
        case Kind::Number: {
            if (m_elem.is_int64()) return m_elem.get_int64().value_unsafe();
            if (m_elem.is_uint64()) break;  // beyond any id or amount the tables use
            // Neither integer type is left at this point, so the element is a double.
            double d = m_elem.get_double().value_unsafe();
            if (std::floor(d) == d && std::fabs(d) < 9.0e18) return static_cast<std::int64_t>(d);
            break;
        }
        case Kind::Text: {
            std::string_view t = m_elem.get_string().value_unsafe();
            if (Trim(t).empty()) return std::nullopt;
            if (auto v = ParseInt(t)) return v;
            break;
        }
        default: break;
    }
    if (wrongType) *wrongType = true;
    return std::nullopt;
}

std::optional<std::string> Value::AsText(bool* wrongType) const {
    switch (GetKind()) {
        case Kind::Absent:
        case Kind::Null: return std::nullopt;
        // An empty text comes back as an empty string, unlike in AsInt and AsNumber, where it
        // counts as nothing.
        case Kind::Text: return std::string(m_elem.get_string().value_unsafe());
        case Kind::Number: {
            if (m_elem.is_int64()) return std::to_string(m_elem.get_int64().value_unsafe());
            if (m_elem.is_uint64()) return std::to_string(m_elem.get_uint64().value_unsafe());
            // A double that is whole is written without a fraction, so 5.0 and 5 give the same
            // text.
            return NumberToText(m_elem.get_double().value_unsafe());
        }
        default: break;
    }
    if (wrongType) *wrongType = true;
    return std::nullopt;
}

std::optional<bool> Value::AsBool(bool* wrongType) const {
    switch (GetKind()) {
        case Kind::Absent:
        case Kind::Null: return std::nullopt;
        case Kind::Bool: return m_elem.get_bool().value_unsafe();
        default:
            // Passes no flag because this method sets its own. The text "0" is false and "2" is
            // true; the text "true" is no number and sets `wrongType`, as does a blank text.
            if (auto n = AsNumber(nullptr)) return *n != 0;
            break;
    }
    if (wrongType) *wrongType = true;
    return std::nullopt;
}

// Avoids the copy AsText makes, but the view points into the parser's buffers and ends with them.
std::string_view Value::TextView() const {
    if (GetKind() != Kind::Text) return {};
    return m_elem.get_string().value_unsafe();
}

std::string Value::ToJson() const {
    // Absent gives an empty string, while a JSON null gives "null".
    if (!m_present) return {};
    return simdjson::minify(m_elem);
}

// --- Document ---------------------------------------------------------------

Document::Document() {
    auto& pool = ParserPool();
    if (!pool.empty()) {
        // Ownership moves out of the pool, so no two Documents share a parser and its buffers.
        m_parser = std::move(pool.back());
        pool.pop_back();
    } else {
        m_parser = std::make_unique<simdjson::dom::parser>();
    }
}

Document::~Document() {
    auto& pool = ParserPool();
    // At most eight parsers are kept. One that is surplus or has grown too large stays in
    // `m_parser` and is freed with the Document.
    if (m_parser && pool.size() < 8 && m_parser->capacity() <= kKeptParserCapacity) pool.push_back(std::move(m_parser));
}

// Sums the parsers lying idle in the pool; those held by live Documents are not counted. Capacity
// is measured in bytes of document text, not of memory.
std::size_t PooledParserCapacity() {
    std::size_t total = 0;
    for (const auto& p : ParserPool()) total += p->capacity();
    return total;
}

bool Document::Parse(std::string_view original) {
    // The coming parse overwrites the buffers the old root points into, so the root is dropped
    // first and stays absent if parsing fails.
    m_root = {};
    m_error.clear();
    m_errorOffset = 0;
    // A byte-order mark is no part of the JSON; some editors write one.
    std::string_view text = original;
    const std::size_t skipped = text.starts_with(kBom) ? kBom.size() : 0;
    text.remove_prefix(skipped);
    simdjson::dom::element root;
    // The `true` lets the parser copy a text that lacks its padding. Parsed strings live in the
    // parser's own buffer, so neither this text nor the quoted copy below has to outlive the call.
    auto err = m_parser->parse(text.data(), text.size(), true).get(root);
    if (err == simdjson::NUMBER_ERROR) {
        // The parser refuses numbers beyond 64 bits; read them as texts, which the accessors
        // then report as numbers out of range.
        if (auto quoted = QuoteOutOfRangeNumbers(text))
            if (m_parser->parse(quoted->data(), quoted->size(), true).get(root) == simdjson::SUCCESS) err = simdjson::SUCCESS;
    }
    if (err != simdjson::SUCCESS) {
        // The offset is found in the text without the mark; adding `skipped` makes it count from
        // the start of the original.
        m_errorOffset = skipped + FaultOffset(text);
        text = original;
        std::size_t line = 1, column = 1;
        for (std::size_t i = skipped; i < m_errorOffset && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        m_error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                  simdjson::error_message(err);
        return false;
    }
    m_root = Value(root);
    return true;
}

// --- RecordReader -----------------------------------------------------------

RecordReader::RecordReader(Value record, std::string_view table, std::size_t index, Report report)
    : m_record(record), m_table(table), m_index(index), m_report(std::move(report)) {}

void RecordReader::Problem(std::string_view key, std::string_view what) {
    // Set before the test for a callback, so the record is marked as bad even when nobody listens.
    // A report reads like "T[3].k: expected ...".
    m_ok = false;
    if (!m_report) return;
    std::string text;
    text.reserve(m_table.size() + key.size() + what.size() + 24);
    text += m_table;
    text += '[';
    text += std::to_string(m_index);
    text += "].";
    text += key;
    text += ": ";
    text += what;
    m_report(text);
}

std::optional<std::int64_t> RecordReader::Int(std::string_view key) {
    Value v = m_record[key];
    bool wrong = false;
    auto r = v.AsInt(&wrong);
    // A missing or null field does not get here: it returns nothing and leaves the record good, so
    // whether it is required is the caller's decision.
    if (wrong) Problem(key, std::string("expected a whole number or numeric text, got ") + Describe(v));
    return r;
}

std::optional<double> RecordReader::Number(std::string_view key) {
    Value v = m_record[key];
    bool wrong = false;
    auto r = v.AsNumber(&wrong);
    if (wrong) Problem(key, std::string("expected a number or numeric text, got ") + Describe(v));
    return r;
}

std::optional<std::string> RecordReader::Text(std::string_view key) {
    Value v = m_record[key];
    bool wrong = false;
    // A number beyond the range is held as a text after Parse, so it is returned as written,
    // "1e400", without a problem, where Int and Number report it.
    auto r = v.AsText(&wrong);
    if (wrong) Problem(key, std::string("expected a text or a number, got ") + Describe(v));
    return r;
}

}  // namespace JsonReader
