#pragma once
// The front door to the game's read-only design data: loading data documents, the start-up
// chain of the nineteen configuration tables, the id kinds and the look-ups by id.
//
// Ids are whole numbers whose first four decimal digits name their kind (2101001 is of kind
// "2101"). The currencies 10001 (diamonds), 10002 (gold) and 10003 (experience) are items
// found by their exact id; 10004 and 10005 have no record.
//
// Records are the tables' own, shared by every reader and never copied; they live from the
// moment their table has loaded until the end of the run. "No record" is a null pointer.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Data/ConfigRecord.h"
#include "platform/AssetLoader.h"

// The id kinds, as the texts that records carry in `type` and ids begin with.
namespace DataType {
inline constexpr std::string_view Money = "10";
inline constexpr std::string_view Invalid = "2000";
inline constexpr std::string_view Habitat = "2101";
inline constexpr std::string_view Mill = "2102";
inline constexpr std::string_view FruitTree = "2103";
inline constexpr std::string_view Decorate = "2104";
inline constexpr std::string_view Crop = "2201";
inline constexpr std::string_view Animal = "2202";
inline constexpr std::string_view Fruit = "2203";
inline constexpr std::string_view SceneBuilding = "2301";
inline constexpr std::string_view Obstacle = "2302";
inline constexpr std::string_view Wasteland = "2303";
inline constexpr std::string_view Collect = "3101";
inline constexpr std::string_view Processed = "3102";
inline constexpr std::string_view Tool = "3104";
inline constexpr std::string_view CropTree = "3105";
inline constexpr std::string_view UpgradeMaterial = "3106";
inline constexpr std::string_view ConsumeTool = "3107";
inline constexpr std::string_view Mineral = "3108";

// The kind a code names (DataKind::None for any other text).
DataKind KindOfCode(std::string_view code);
// The code of a kind ("" for None).
std::string_view CodeOf(DataKind kind);
// The kind named by an id's first four digits (None when it names no kind). The currencies
// give None: their first four digits are "1000".
DataKind KindOfId(std::int64_t id);
bool IsItemKind(DataKind kind);      // the nine kinds of the item table
bool IsBuildingKind(DataKind kind);  // the nine kinds of the building table
}  // namespace DataType

// The currencies (items of kind Money, found by exact id).
namespace MoneyType {
inline constexpr std::int64_t Diamond = 10001;
inline constexpr std::int64_t Gold = 10002;
inline constexpr std::int64_t Exp = 10003;
inline constexpr std::int64_t FarmScore = 10004;  // no record
inline constexpr std::int64_t ShipPoint = 10005;  // no record
}  // namespace MoneyType

namespace DataCtrl {

using Assets = std::vector<AssetLoader::Asset>;
using LoadCallback = std::function<void(const Assets& assets)>;

// Loads one data document (bundle "data_common" or "data_string") and calls back with the
// loaded assets, the first being the document. In debug mode it is read at once from the local
// path "BundleData/Data/<bundle>/<asset>" (found through the asset index when the file lies in
// its bundle folder elsewhere) and the callback runs before LoadData returns; otherwise the
// callback runs on a later pass of the host loop. Every request gets its own completion. A
// name with a path separator is refused (logged, no callback); a document that is not found
// is logged and never calls back.
void LoadData(std::string_view bundle, std::string_view asset, LoadCallback callback);

// Starts the chain of the nineteen tables (item, building, stringconfig, pool_list,
// errorcode, orderlist, warehouse, workshop, invalid_area, userlevel, wasteland,
// roadsideshop, profile, global_data, achievement, playerinfo, exchange, systemunlock,
// community): each table starts the next when it has parsed. Runs once per run; a second
// call is ignored. The end of the chain raises no event.
void InitAllDataInfo();
// Moves the chain on; called once by each table when its document has been parsed.
void IncreaseInitIndex();
// The chain position: 1 before and while the first table loads, 20 after the last.
int InitIndex();
// Number of tables in the chain, and the asset name of position 1..19 ("" outside).
int ChainLength();
std::string_view ChainAssetName(int position);

// The item or building record with that id (a number or its decimal text), or null.
const ConfigRecord* GetDataInfoById(std::int64_t id);
const ConfigRecord* GetDataInfoById(std::string_view id);
// The record's `model` (its prefab and pool name), or the argument as text without a record.
std::string GetModelNameById(std::int64_t id);
std::string GetModelNameById(std::string_view idOrName);
// True when the player's own level has reached the record's unlock level, false when not,
// nothing when the id names no item or building kind or no record carries it. Callers treat
// only an explicit false as locked.
std::optional<bool> IsItemUnlock(std::int64_t id);
// The record's unlock level (`open_level` of an item, the first `open_count` level of a
// building), or nothing as above.
std::optional<std::int64_t> ItemUnlockLevel(std::int64_t id);

// Problems met while loading documents (not valid JSON, wrongly typed fields), each naming
// the table and the record's position. They are also logged as errors.
const std::vector<std::string>& LoadProblems();
void ReportProblem(std::string_view table, std::string_view problem);

// Tests: forget the chain and empty every table.
void Reset();

}  // namespace DataCtrl
