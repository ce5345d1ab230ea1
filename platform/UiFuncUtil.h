#pragma once
// The host's UI helpers: button clicks, recycled-list fillers, attention blinks and sprites
// made from textures.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/AssetLoader.h"
#include "platform/SceneGraph.h"
#include "platform/UiWidgets.h"

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const UiRect&) const = default;
};

struct Sprite {
    std::string name;     // the texture's asset name
    UiRect rect;
    Vec2 pivot{0.5f, 0.5f};
    std::shared_ptr<const std::string> texture;  // the texture file's bytes
};

namespace UiFuncUtil {

// Binds a click on the button object (a Button is added when it has none); the handler gets
// the clicked object. Binding again replaces the handler; an empty handler removes it.
void AddUIButtonOnclick(SceneObject* button, WidgetHandler handler);
// A disabled button takes no clicks: its handler is removed and its image shows the grey
// material; enabling it again clears the material (bind the handler again).
void SetButtonEnabled(SceneObject* button, bool enabled);
inline constexpr const char* kGreyMaterial = "grey";

// Registers the row filler of the recycled list on `list` (its InfinityGridLayoutGroup, on it
// or the first one below it). The filler gets (list, index from 0, row). False when none.
bool AddScrollRectCallback(SceneObject* list, InfinityGridLayoutGroup::RowFiller filler);

// An endless attention blink on a button (state only; its look is the renderer's).
void StartFlicker(SceneObject* button);
void StopFlicker(SceneObject* button);
bool IsFlickering(const SceneObject* button);

UiRect CreateRect(float x, float y, float width, float height);
Sprite SpriteCreate(const AssetLoader::Asset& texture, UiRect rect, Vec2 pivot = {0.5f, 0.5f});
// Width and height of a PNG texture, read from its header; null for anything else.
std::optional<std::pair<int, int>> TextureSize(const AssetLoader::Asset& texture);

}  // namespace UiFuncUtil
