#pragma once
// What every item and building record has in common: the part that generic readers
// (`GetDataInfoById` of DataCtrl, the object pools, icons, names) use without knowing
// which table the record came from.
#include <cstdint>
#include <string>

// The id kinds of the configuration data (codes in DataType of DataCtrl).
enum class DataKind {
    None,
    Money, Invalid, Habitat, Mill, FruitTree, Decorate, Crop, Animal, Fruit, SceneBuilding, Obstacle,
    Wasteland, Collect, Processed, Tool, CropTree, UpgradeMaterial, ConsumeTool, Mineral,
};

struct ItemRecord;
struct BuildingRecord;

struct ConfigRecord {
    enum class Table { Item, Building };

    Table table = Table::Item;
    std::int64_t id = 0;
    std::string type;              // the DataType code as text ("2101", "10", ...)
    DataKind kind = DataKind::None;  // what `type` names
    std::string name;              // text key of the display name
    std::string desc;              // text key of the description
    std::int64_t page = 0;         // shop / panel page
    std::string icon_bundle, icon;
    // Buildings only (empty on items): prefab bundle and name (also the pool's name), and
    // the spawn pool and preload amount used when the record is pooled.
    std::string model_bundle, model;
    std::string belong_pool;
    std::int64_t pool_preload_amount = 0;

    // The record as its table's own kind, or null when it is of the other table.
    const ItemRecord* AsItem() const;
    const BuildingRecord* AsBuilding() const;
};
