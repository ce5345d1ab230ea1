/*
 * Holds the global constants as a key-to-value map, with a separate key list because the map has
 * no stable order. The price segments are derived from one of those constants at load time, so
 * CalcCDClearPrice does not parse text on each call. A load clears all three containers first, and
 * a document that fails to parse leaves them empty.
 */
#include "Data/GolbalDataInfo.h"

#include <unordered_map>

#include "Data/TableLoad.h"

namespace GolbalDataInfo {
namespace {
constexpr std::string_view kTable = "global_data";

struct Hash {
    using is_transparent = void;
    // Together with is_transparent and std::equal_to<>, this lets find take a string_view without
    // building a std::string.
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
std::unordered_map<std::string, ConfigValue, Hash, std::equal_to<>> m_values;
std::vector<std::string> m_keys;  // in document order
std::vector<PriceSegment> m_segments;
}  // namespace

void Clear() {
    m_values.clear();
    m_keys.clear();
    m_segments.clear();
}

bool LoadText(std::string_view json) {
    Clear();
    JsonReader::Document doc;
    if (!doc.Parse(json)) {
        DataCtrl::ReportProblem(kTable, "not valid JSON (" + doc.Error() + ")");
        return false;
    }
    JsonReader::Value root = doc.Root();
    if (!root.IsObject()) {
        DataCtrl::ReportProblem(kTable, std::string("expected one object of constants, got ") + root.KindName());
        return false;
    }
    root.ForEachField([](std::string_view key, JsonReader::Value v) {
        auto value = TableLoad::ToConfigValue(v);
        if (!value) return;
        // On a duplicate key the first value stays, and the key is listed only once. A value that
        // cannot be converted was skipped above, so its key looks absent.
        if (m_values.emplace(std::string(key), std::move(*value)).second) m_keys.emplace_back(key);
    });
    // Must follow the loop, since it reads the stored value. Without the key, the segments stay
    // empty and every price is 0.
    if (const ConfigValue* cd = GetValueByKey("clear_cd_diamond")) {
        int dropped = 0;
        m_segments = ListText::ParsePriceSegments(cd->AsText(), &dropped);
        if (dropped > 0)
            DataCtrl::ReportProblem(kTable, "clear_cd_diamond: " + std::to_string(dropped) +
                                                " segment(s) are not four numbers and were dropped");
    }
    return true;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, PraseAllInfo); }
void PraseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

const ConfigValue* GetValueByKey(std::string_view key) {
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

std::int64_t CalcCDClearPrice(double seconds) { return ListText::PriceForSeconds(m_segments, seconds); }
const std::vector<PriceSegment>& GetPriceSegments() { return m_segments; }
std::vector<std::string> GetKeys() { return m_keys; }
}  // namespace GolbalDataInfo
