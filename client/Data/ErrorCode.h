#pragma once
// Texts of the server's result codes (document "errorcode"): records {id, code}, `code` being
// the text key of the message shown for result `id`.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/DataCtrl.h"

struct ErrorCodeRecord {
    std::int64_t id = 0;
    std::string code;
};

namespace ErrorCode {
void InitAllInfo();
void ParseAllInfo(const DataCtrl::Assets& assets);
bool LoadText(std::string_view json);
void Clear();
// The message of a result code in the current language; "" when no record has the code.
std::string GetInfoById(std::int64_t code);
const ErrorCodeRecord* GetRecord(std::int64_t code);
const std::vector<ErrorCodeRecord>& GetAll();
}  // namespace ErrorCode
