#pragma once
// The kinds of object on the farm grid, as a model's `mType` names them.

enum class ModelType {
    All = 0,            // no model carries it
    CropTree = 1,       // a planted crop (ids of kind 3105)
    Habitat = 2,        // pens and crop fields (2101), and the buyers' selling area (2301011)
    Animal = 3,         // 2202
    Fruit = 4,          // no model carries it
    Mill = 5,           // a workshop (2102)
    SceneBuilding = 6,  // a fixed building of the scene (2301, but the mine and the selling area)
    Obstacle = 7,       // 2302
    Mine = 8,           // scene building 2301005
    FruitTree = 9,      // 2103
    Wasteland = 10,     // a locked land parcel (2303)
    Npc = 11,           // a visiting buyer (no configuration record)
    Decorate = 12,      // 2104
};
