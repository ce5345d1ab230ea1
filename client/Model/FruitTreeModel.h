#pragma once
// A fruit tree on the farm grid. A stand-in until fruit trees are farm models (BaseModel): no
// tree exists, nothing hands one out, and a tree that is given fruits has nothing to show.
#include <cstdint>
#include <vector>

// One fruit place of a tree, as the server names it.
struct FruitRecord {
    std::int64_t objId = 0;       // the fruit's server id
    std::int64_t buildingId = 0;  // the fruit's item id; 0 once picked (not shown, not pickable)
    std::int64_t buildtime = 0;   // server seconds
};
using FruitList = std::vector<FruitRecord>;

class FruitTreeModel {
public:
    // The records become the tree's fruits; a ripe tree hides the picked places (buildingId 0)
    // at once, an unripe one when it ripens.
    void SetFruits(FruitList fruits);
    const FruitList& Fruits() const { return m_fruits; }

private:
    FruitList m_fruits;
};
