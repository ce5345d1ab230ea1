#pragma once
// The host's small native widgets: press-and-release buttons, drag buttons, the recycled list,
// the object-id tag of scene nodes and the self-recovering animation. Each is a component;
// prefabs name them by their type (see assets/PREFABS.md).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/SceneGraph.h"

using WidgetHandler = std::function<void(SceneObject&)>;

// Pointer notices of a button (beside the click of its Button). Binding again replaces a
// handler; an empty handler removes it. While pressed the object shows `buttonScale` times its
// scale.
class UIButton : public ComponentOf<UIButton> {
public:
    float buttonScale = 0.9f;

    UIButton() = default;
    UIButton(const UIButton& o);  // handlers and the pressed look are not copied
    std::string_view TypeName() const override { return "UIButton"; }
    void Describe(std::string& out) const override;
    static void FromProps(SceneObject& o, const SceneGraph::ComponentProps& p);

    void addPointerDown(WidgetHandler h) { m_down = std::move(h); }
    void addPointerRelease(WidgetHandler h) { m_release = std::move(h); }
    void addPointerEnter(WidgetHandler h) { m_enter = std::move(h); }
    void addPointerExit(WidgetHandler h) { m_exit = std::move(h); }
    // Clears the pressed look. During a press it also cancels that press's click: a screen that
    // takes the finger over (a drag that starts on the button) never ends it as a tap.
    void ButtonRest();
    bool Pressed() const { return m_pressed; }
    bool ClickCancelled() const { return m_clickCancelled; }

    // Called by the touch manager.
    void PointerDown();
    void PointerRelease();
    void PointerEnter();
    void PointerExit();

private:
    void ClearPressedLook();

    WidgetHandler m_down, m_release, m_enter, m_exit;
    bool m_pressed = false;
    bool m_clickCancelled = false;
    Vec3 m_restScale = Vec3::One();
};

// Draggable icons: a handler for the finger going down on the icon and one for its release.
class DragButton : public ComponentOf<DragButton> {
public:
    DragButton() = default;
    DragButton(const DragButton&) : ComponentOf<DragButton>() {}
    std::string_view TypeName() const override { return "DragButton"; }
    void Describe(std::string& out) const override;
    static void FromProps(SceneObject& o, const SceneGraph::ComponentProps&) { o.AddComponent<DragButton>(); }

    void AddPointDownListener(WidgetHandler h) { m_down = std::move(h); }
    void AddReleaseLister(WidgetHandler h) { m_release = std::move(h); }
    bool HasPointDown() const { return static_cast<bool>(m_down); }

    void PointerDown();
    void PointerRelease();

private:
    WidgetHandler m_down, m_release;
};

// The recycled list, on the content of a scroll view. The content's first child is the row
// template; the list keeps at most `rowObjects` row objects (the second integer of
// SetGroupInfo), made from the template, and lays out the entries in view on them, calling the
// row filler with (list object, entry index from 0, row object) for every row it fills.
// Scrolling moves rows to new entries and fills them again. One entry per row; the first
// integer is kept as given (FirstSetting) and changes nothing here.
//
// The list follows its content: the content's anchored y is the scroll offset (where it stood
// at the first layout shows the first entry, one row height further the next), and a list whose content was moved
// (set directly, by a tween or by a finger dragging the scroll view) moves its rows to the
// entries now in view and fills those, at the end of the pass. ScrollTo and RestPosition move
// the content to match, and a new layout (SetGroupInfo) keeps it within the new list's range.
class InfinityGridLayoutGroup : public ComponentOf<InfinityGridLayoutGroup> {
public:
    using RowFiller = std::function<void(SceneObject& list, int index, SceneObject& row)>;

    InfinityGridLayoutGroup() = default;
    InfinityGridLayoutGroup(const InfinityGridLayoutGroup& o);  // a copy is not laid out
    std::string_view TypeName() const override { return "InfinityGridLayoutGroup"; }
    void Describe(std::string& out) const override;
    static void FromProps(SceneObject& o, const SceneGraph::ComponentProps&) {
        o.AddComponent<InfinityGridLayoutGroup>();
    }

    void SetRowFiller(SceneObject& list, RowFiller filler);
    void SetGroupInfo(int count, int first, int rowObjects, SceneObject* scrollView, SceneObject* content,
                      SceneObject* content2);
    void SetAmount(int count);
    void RestPosition();
    void ScrollTo(int firstIndex);  // the entry shown on the first row (clamped)
    // Moves the rows to the content's current anchored position now (the end of each pass
    // does it for every laid-out list).
    void Follow();

    // The height of one row (the row template's), and how far the content may scroll: the
    // rows of all entries less the scroll view's height, at least 0.
    float RowHeight() const;
    float ScrollRange() const;

    int Count() const { return m_count; }
    int FirstIndex() const { return m_first; }
    int FirstSetting() const { return m_firstSetting; }
    std::size_t RowCount() const { return m_rows.size(); }
    // The row object showing entry `index`, or null when that entry is not in view.
    SceneObject* RowFor(int index) const;

private:
    void EnsureRows();
    void Refill();
    void MoveContentTo(int firstIndex);
    int FirstFor(float contentY) const;

    ObjectRef m_list, m_scrollView;
    float m_followedY = 0;  // the content's anchored y the rows were last laid out for
    float m_restY = 0;      // the content's anchored y at the first layout: the top of the list
    bool m_hasRest = false;
    RowFiller m_filler;
    std::vector<ObjectRef> m_rows;
    int m_count = 0, m_first = 0, m_firstSetting = 0, m_rowObjects = 0;
    bool m_laidOut = false;
};

// A row: lays the active children of its object out left to right in sibling order, the first
// `padding` in from the object's left edge and each next one `spacing` after the one before, by
// the widths of their rectangles; a child keeps its y. Children anchored at one point only
// (stretched ones are left where they are). Layout places them now (a screen that added or
// showed children and reads their places in the same pass); a row once laid out is laid out
// again at the end of every pass.
class HorizontalLayoutGroup : public ComponentOf<HorizontalLayoutGroup> {
public:
    float spacing = 0;
    float padding = 0;
    std::string_view TypeName() const override { return "HorizontalLayoutGroup"; }
    void Describe(std::string& out) const override;
    static void FromProps(SceneObject& o, const SceneGraph::ComponentProps& p);

    void Layout();
};

// Two whole numbers carried by wall and wasteland nodes of the farm scene.
class SceneModelObjId : public ComponentOf<SceneModelObjId> {
public:
    std::int64_t objId = 0;
    std::int64_t buildingId = 0;
    std::string_view TypeName() const override { return "SceneModelObjId"; }
    void Describe(std::string& out) const override;
    static void FromProps(SceneObject& o, const SceneGraph::ComponentProps& p);
};

// An animation that recovers by itself: playAction sets a (usually looping) action and
// remembers it as the rest action; playAutoRecoverAction plays an action once and queues the
// rest action after it. It drives the skeleton on its object (or the first one below it).
class AutoRecoverAction : public ComponentOf<AutoRecoverAction> {
public:
    std::string restAction;
    bool restLoop = true;
    std::string_view TypeName() const override { return "AutoRecoverAction"; }
    void Describe(std::string& out) const override;
    static void FromProps(SceneObject& o, const SceneGraph::ComponentProps& p);

    void playAction(const std::string& action, bool loop);
    void playAutoRecoverAction(const std::string& action);
};

// The outline of a text; switched off on greyed text.
class Outline : public ComponentOf<Outline> {
public:
    bool enabled = true;
    std::string_view TypeName() const override { return "Outline"; }
    void Describe(std::string& out) const override { out += enabled ? " enabled" : " disabled"; }
    static void FromProps(SceneObject& o, const SceneGraph::ComponentProps& p) {
        o.AddComponent<Outline>().enabled = p.Bool("enabled").value_or(true);
    }
};

namespace UiWidgets {
void RegisterComponents(const std::function<void(std::string, SceneGraph::ComponentFactory)>& add);
}
