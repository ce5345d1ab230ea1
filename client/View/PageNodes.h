#pragma once
// Small helpers the pop-ups and panels use on their prefab nodes: finding a node (a missing one
// is logged with the page's name and the path, never dereferenced), setting a text (filled in
// one pass, other players' texts escaped), reading the numbers a row's name carries, making rows
// from a template, the pop-ups' scale-in and scale-out and their share of the farm scene's pop-up
// counter, binding a click or a press.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/VectorMath.h"

class SceneObject;
class UIPage;

namespace PageNodes {

// The node at `path` under the page's root, or null (logged as an error naming page and path).
SceneObject* Find(const UIPage& page, std::string_view path);
SceneObject* Find(const SceneObject* parent, std::string_view path, std::string_view pageName);

// Sets the text of a node's Text component; nothing for a null node or one without text.
void SetText(SceneObject* node, std::string_view text);
// Other players' texts (farm names, community names, chat lines) are never read as markup.
// A node that shows only such a text takes it here: shown as it stands, markup off.
void SetPlayerText(SceneObject* node, std::string_view text);
// A text whose placeholders "{0}", "{1}", ... take `values` in order, as they stand (numbers,
// system texts, names escaped already). One pass: a value holding "{1}" stays as it is;
// placeholders without a value stay too.
std::string FillText(std::string_view text, std::initializer_list<std::string_view> values);
// A system text whose placeholders "{0}", "{1}", ... take other players' texts, in order: each
// is shown as it stands (its markup escaped) while the system text's own markup still works.
// One pass: a value holding "{1}" stays as it is; placeholders without a value stay too.
std::string FillPlayerText(std::string_view text, std::initializer_list<std::string_view> values);
// Sets such a text, filled, on a node with markup on (whatever the prefab says).
void SetTextNaming(SceneObject* node, std::string_view text, std::initializer_list<std::string_view> values);
// A whole number written as the whole text ("12", "-3"); nothing for anything else ("", "1a").
std::optional<std::int64_t> WholeNumber(std::string_view text);
// The whole numbers of a row's name cut at each '_' ("12_3" gives 12 and 3); nothing when a
// part is not one.
std::optional<std::vector<std::int64_t>> NameNumbers(std::string_view name);

// Shows or hides a node; nothing for a null node.
void SetActive(SceneObject* node, bool on);
// Sets the sprite of a node's Image component by texture name.
void SetSprite(SceneObject* node, std::string_view sprite);
// Shows the cached icon of an item or configuration id (no sprite while it has not loaded).
void SetIcon(SceneObject* node, std::int64_t id);

// "own/need", the own count in red when it is short of the need.
std::string OwnNeedText(std::int64_t own, std::int64_t need);

// Gives the node's Image the grey material of a disabled control, or its default look back.
void SetGrey(SceneObject* node, bool grey);
// The node's place as a screen point of the UI camera (where a flying icon starts); the
// origin when there is no node or camera.
Vec2 ScreenPoint(const SceneObject* node);
// The screen rectangle (device pixels, origin bottom left) that the node's rectangle covers as
// drawn through the UI camera, were it at `anchoredPosition` (where a slide still running will
// leave it); nothing without a node with a rectangle or without the camera.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
};
std::optional<ScreenRect> ScreenRectAt(const SceneObject* node, Vec2 anchoredPosition);

// The pop-ups' opening: the node scales from 0 to 1 in 0.3 s with an out-back ease.
void ScaleIn(SceneObject* node);
// The pop-ups' closing: the node scales from 1 to 0 in 0.3 s with an in-back ease, then `done`
// runs (at once for a null node). An opening's ScaleIn stops it before `done`.
void ScaleOut(SceneObject* node, std::function<void()> done);

// A counted pop-up's share of the farm scene's pop-up counter: an opening counts the page
// once, however often it is shown, and its close takes the count back once.
class PopupCount {
public:
    // Raises the counter unless the page counts already.
    void Open();
    // Lowers the counter when the page counts; false when it did not.
    bool Close();
    bool Counted() const { return m_counted; }

private:
    bool m_counted = false;
};

// A row made from a template: a copy of `templ` added last under `parent`, at scale 1 (a copy
// of a template seen scaled would keep that scale); with `atOrigin` also at the parent's
// origin. The caller names, fills and shows it.
SceneObject& CopyRow(const SceneObject& templ, SceneObject* parent, bool atOrigin = false);
// The row at `index` of a list whose first child is its template: the child there, or copies of
// the template (as CopyRow makes them) added up to it. Null without a list or a template.
SceneObject* ListRow(SceneObject* list, std::size_t index, bool atOrigin = false);
// Hides the list's rows from `index` on (the rows a shorter fill leaves over).
void HideRowsFrom(SceneObject* list, std::size_t index);

// Binds a click of the node's Button (added when missing); replaces an earlier binding.
void BindClick(SceneObject* node, std::function<void()> onClick);
// Binds the press notices of the node (pointer down, pointer up); replaces earlier ones.
void BindPress(SceneObject* node, std::function<void(SceneObject&)> onDown, std::function<void(SceneObject&)> onUp);

}  // namespace PageNodes
