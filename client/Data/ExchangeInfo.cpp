/*
 * Keeps the store's currency offers in document order and asks for their icons once the whole
 * table is read. Loading replaces the earlier offers, and the init index advances even when
 * LoadText returns false. CurrencyOf is used during the load to report offers without a currency,
 * as well as by later callers.
 */
#include "Data/ExchangeInfo.h"

#include <string>

#include "Controller/IconCtrl.h"
#include "Data/TableLoad.h"

namespace ExchangeInfo {
namespace {
constexpr std::string_view kTable = "exchange";
std::vector<ExchangeRecord> m_records;
}  // namespace

void Clear() { m_records.clear(); }

bool LoadText(std::string_view json) {
    Clear();
    bool ok = TableLoad::ForEachRecord(kTable, json, [](JsonReader::RecordReader& r) {
        auto id = r.Int("id");
        if (!id) return TableLoad::SkipRecord(r, "id");
        ExchangeRecord rec;
        rec.id = *id;
        rec.name_str = r.Text("name_str", "");
        rec.type = r.Int("type", 0);
        rec.icon_bundle = r.Text("icon_bundle", "");
        rec.icon = r.Text("icon", "");
        rec.token_money = r.Int("token_money", 0);
        rec.cny = r.Number("cny").value_or(0);
        rec.usd = r.Number("usd").value_or(0);
        rec.tag = r.Int("tag", 0);
        // The problem is only reported; the offer is still stored, so callers of CurrencyOf must
        // handle the empty result.
        if (!CurrencyOf(rec))
            r.Problem("type", "names no currency (1 or 10001 diamonds, 2 or 10002 gold); offer " +
                                  std::to_string(rec.id) + " is sold on no tab and delivers nothing");
        m_records.push_back(std::move(rec));
    });
    // An icon needs both bundle and name; an offer lacking either makes no request.
    for (const ExchangeRecord& rec : m_records)
        if (!rec.icon_bundle.empty() && !rec.icon.empty()) IconCtrl::LoadIcon(rec.id, "Sprites", rec.icon_bundle, rec.icon);
    return ok;
}

void InitAllInfo() { DataCtrl::LoadData("data_common", kTable, ParseAllInfo); }
void ParseAllInfo(const DataCtrl::Assets& assets) {
    LoadText(TableLoad::DocumentText(kTable, assets));
    DataCtrl::IncreaseInitIndex();
}

const std::vector<ExchangeRecord>& GetAllExchangeInfo() { return m_records; }

const ExchangeRecord* FindById(std::int64_t id) {
    // Linear scan in document order, so with duplicate ids the earlier offer is returned.
    for (const ExchangeRecord& rec : m_records)
        if (rec.id == id) return &rec;
    return nullptr;
}

std::optional<std::int64_t> CurrencyOf(const ExchangeRecord& offer) {
    // Type 1 and type 10001 both give MoneyType::Diamond, while type 3 gives nullopt.
    switch (offer.type) {
        case 1:
        case MoneyType::Diamond: return MoneyType::Diamond;
        case 2:
        case MoneyType::Gold: return MoneyType::Gold;
        default: return std::nullopt;
    }
}
}  // namespace ExchangeInfo
