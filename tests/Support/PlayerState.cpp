/*
 * Puts player state and texts in place without a server or asset files, by feeding made-up input
 * to the decoders the client itself uses. SetOwn builds a protobuf record, and LoadTexts builds a
 * JSON table.
 */
#include "Support/PlayerState.h"

#include <string>

#include "Common/farm_pb.h"
#include "Controller/DataCtrl.h"
#include "Data/StringConfig.h"
#include "User/UserInfo.h"

namespace PlayerState {

// Level, ids and amounts are narrowed to 32 bits, so they must fit. Each pair becomes its own
// backpack entry; pairs with the same item are not merged here.
void SetOwn(std::int64_t level, const std::vector<std::pair<std::int64_t, std::int64_t>>& backpack) {
    farm_pb::userdata data;
    auto* base = data.mutable_base();
    base->set_uid(1001);
    base->set_level(static_cast<std::int32_t>(level));
    base->set_iconid(3);
    base->set_farmname("Test Farm");
    auto* bag = data.mutable_backpack();
    for (auto [item, amount] : backpack) {
        auto* entry = bag->add_backpack();
        entry->set_itemid(static_cast<std::int32_t>(item));
        entry->set_amount(static_cast<std::int32_t>(amount));
    }
    UserInfo::DecodeMyselfUserData(data);
}

void LoadTexts(const std::vector<std::pair<std::string_view, std::string_view>>& texts) {
    std::string json = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto quote = [](std::string_view s) {
            std::string out = "\"";
            for (char c : s) {
                // Quotes and backslashes get a backslash so they cannot end the JSON string early:
                // a"b becomes "a\"b". Other characters are copied unchanged.
                if (c == '"' || c == '\\') out += '\\';
                out += c;
            }
            return out + "\"";
        };
        // The comma goes before every entry but the first, so an empty list gives a valid "[]".
        if (i) json += ",";
        json += "{\"strkey\":" + quote(texts[i].first) + ",\"chinese\":" + quote(texts[i].second) +
                ",\"english\":" + quote(texts[i].second) + "}";
    }
    json += "]";
    StringConfig::LoadText(json);
}

void Clear() {
    UserInfo::Clear();
    DataCtrl::Reset();
}

}  // namespace PlayerState
