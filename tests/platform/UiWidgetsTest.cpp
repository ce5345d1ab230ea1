#include "platform/UiWidgets.h"

#include <gtest/gtest.h>

#include "platform/SkeletonAnimator.h"
#include "platform/SceneTestSupport.h"
#include "platform/GestureService.h"
#include "platform/HostLoop.h"
#include "platform/SceneTweens.h"
#include "platform/TouchManager.h"
#include "platform/TweenService.h"
#include "platform/UiFuncUtil.h"

using UiWidgetsTest = SceneTest;

TEST_F(UiWidgetsTest, ButtonClicksBindReplaceRemoveAndDisable) {
    SceneObject& btn = SceneGraph::Create("2101001");
    btn.AddComponent<Image>();
    std::vector<std::string> got;
    UiFuncUtil::AddUIButtonOnclick(&btn, [&](SceneObject& o) { got.push_back("a" + o.Name()); });
    UiFuncUtil::AddUIButtonOnclick(&btn, [&](SceneObject& o) { got.push_back("b" + o.Name()); });
    EXPECT_TRUE(btn.GetComponent<Button>()->Click());
    EXPECT_EQ(got, (std::vector<std::string>{"b2101001"}));  // the handler gets the object, data in its name

    UiFuncUtil::SetButtonEnabled(&btn, false);
    EXPECT_FALSE(btn.GetComponent<Button>()->Click());
    EXPECT_EQ(btn.GetComponent<Image>()->material, UiFuncUtil::kGreyMaterial);
    UiFuncUtil::SetButtonEnabled(&btn, true);
    EXPECT_EQ(btn.GetComponent<Image>()->material, "");
    EXPECT_FALSE(btn.GetComponent<Button>()->HasOnClick());  // disabling removed it

    UiFuncUtil::AddUIButtonOnclick(&btn, [&](SceneObject&) { got.push_back("c"); });
    UiFuncUtil::AddUIButtonOnclick(&btn, nullptr);
    EXPECT_FALSE(btn.GetComponent<Button>()->Click());
    UiFuncUtil::AddUIButtonOnclick(nullptr, [](SceneObject&) {});  // logged, harmless
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "missing button"));

    UiFuncUtil::StartFlicker(&btn);
    EXPECT_TRUE(UiFuncUtil::IsFlickering(&btn));
    UiFuncUtil::StopFlicker(&btn);
    EXPECT_FALSE(UiFuncUtil::IsFlickering(&btn));
}

TEST_F(UiWidgetsTest, RecycledListFillsRowsInViewAndReusesThem) {
    SceneObject* list = Spawn("Prefabs/testui/ShopList");
    ASSERT_NE(list, nullptr);
    SceneObject* content = list->Find("Viewport/Content");
    auto* grid = content->GetComponent<InfinityGridLayoutGroup>();
    ASSERT_NE(grid, nullptr);
    std::vector<int> entries{11, 12, 13, 14, 15, 16, 17};
    std::vector<int> filled;
    ASSERT_TRUE(UiFuncUtil::AddScrollRectCallback(list, [&](SceneObject& l, int index, SceneObject& row) {
        EXPECT_EQ(&l, list);
        filled.push_back(index);
        if (index + 1 > static_cast<int>(entries.size())) return;  // no entry: row untouched
        row.SetName(std::to_string(entries[static_cast<std::size_t>(index)]));
    }));

    grid->SetGroupInfo(static_cast<int>(entries.size()), 3, 5, list, content, content);
    EXPECT_EQ(grid->RowCount(), 5u);
    EXPECT_EQ(content->ChildCount(), 5u);
    EXPECT_EQ(filled, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(grid->RowFor(2)->Name(), "13");
    EXPECT_EQ(grid->RowFor(2)->AnchoredPosition().y, -330);
    EXPECT_EQ(grid->RowFor(5), nullptr);

    // Scrolling moves the same row objects to later entries.
    SceneObject* firstRow = grid->RowFor(0);
    filled.clear();
    grid->ScrollTo(99);  // clamped so that the last entry is on the last row
    EXPECT_EQ(grid->FirstIndex(), 2);
    EXPECT_EQ(grid->RowFor(2), firstRow);
    EXPECT_EQ(firstRow->Name(), "13");
    EXPECT_EQ(content->ChildCount(), 5u);

    // Fewer entries: rows beyond them hide; more: refilled in view; back to the top.
    grid->SetAmount(2);
    EXPECT_EQ(grid->FirstIndex(), 0);
    EXPECT_FALSE(content->Child(3)->ActiveSelf());
    EXPECT_TRUE(content->Child(1)->ActiveSelf());
    grid->SetAmount(7);
    grid->ScrollTo(1);
    grid->RestPosition();
    EXPECT_EQ(grid->FirstIndex(), 0);
    EXPECT_EQ(grid->RowFor(0)->Name(), "11");
    EXPECT_FALSE(UiFuncUtil::AddScrollRectCallback(list->Find("Wall"), {}));
}

TEST_F(UiWidgetsTest, RecycledListFollowsItsContentAndAOneFingerDragScrollsItClamped) {
    SceneObject* list = Spawn("Prefabs/testui/ShopList");
    ASSERT_NE(list, nullptr);
    SceneObject* content = list->Find("Viewport/Content");
    auto* grid = content->GetComponent<InfinityGridLayoutGroup>();
    std::vector<int> filled;
    ASSERT_TRUE(UiFuncUtil::AddScrollRectCallback(list, [&](SceneObject&, int index, SceneObject&) { filled.push_back(index); }));
    grid->SetGroupInfo(10, 3, 5, list, content, content);
    EXPECT_EQ(grid->ScrollRange(), 10 * 165.0f - 500);

    // Set directly: the rows move at the end of the pass and only the new entries are filled.
    filled.clear();
    content->SetAnchoredPosition({0, 2 * 165 + 10});
    HostLoop::StepFrames(1);
    EXPECT_EQ(grid->FirstIndex(), 2);
    EXPECT_EQ(filled, (std::vector<int>{2, 3, 4, 5, 6}));
    HostLoop::StepFrames(1);  // no move: no refill
    EXPECT_EQ(filled.size(), 5u);

    // Moved by a tween: the list follows as it goes.
    SceneTweens::AnchorPos(*content, {0, 5 * 165}, 0.5);
    HostLoop::AdvanceSeconds(0.6);
    EXPECT_EQ(grid->FirstIndex(), 5);
    EXPECT_EQ(grid->RowFor(7)->AnchoredPosition().y, -7 * 165);

    // A drag that starts over the list moves the content with the finger, within its range.
    Gesture g;
    g.pickedUIElement = grid->RowFor(6);
    g.deltaPosition = {0, 100};
    TouchManager::Deliver(GestureEvent::DragStart, g);
    EXPECT_EQ(content->AnchoredPosition().y, 5 * 165 + 100);
    g.deltaPosition = {40, 5000};
    TouchManager::Deliver(GestureEvent::Drag, g);
    EXPECT_EQ(content->AnchoredPosition(), (Vec2{0, grid->ScrollRange()}));  // clamped, no sideways move
    HostLoop::StepFrames(1);
    EXPECT_EQ(grid->FirstIndex(), 5);  // the last five entries
    g.deltaPosition = {0, -99999};
    TouchManager::Deliver(GestureEvent::Drag, g);
    EXPECT_EQ(content->AnchoredPosition().y, 0);
    TouchManager::Deliver(GestureEvent::DragEnd, g);
    g.deltaPosition = {0, 300};
    TouchManager::Deliver(GestureEvent::Drag, g);  // a drag that did not start over it
    EXPECT_EQ(content->AnchoredPosition().y, 0);
    TouchManager::Reset();
}

TEST_F(UiWidgetsTest, ANewLayoutKeepsTheContentWithinTheNewListsRange) {
    SceneObject* list = Spawn("Prefabs/testui/ShopList");
    ASSERT_NE(list, nullptr);
    SceneObject* content = list->Find("Viewport/Content");
    auto* grid = content->GetComponent<InfinityGridLayoutGroup>();
    ASSERT_TRUE(UiFuncUtil::AddScrollRectCallback(list, [](SceneObject&, int, SceneObject&) {}));
    grid->SetGroupInfo(12, 3, 5, list, content, content);
    content->SetAnchoredPosition({0, grid->ScrollRange()});  // scrolled to the end of twelve
    HostLoop::StepFrames(1);
    ASSERT_EQ(grid->FirstIndex(), 7);

    struct Case {
        int count;
        float y;  // where the content stands after the new layout
    };
    for (const Case& c : {Case{5, 5 * 165.0f - 500}, Case{2, 0}}) {
        grid->SetGroupInfo(c.count, 3, 5, list, content, content);
        EXPECT_EQ(content->AnchoredPosition().y, c.y) << c.count << " entries";
        ASSERT_NE(grid->RowFor(c.count - 1), nullptr) << c.count << " entries";
        // The last entry's row lies in the view.
        const float top = grid->RowFor(c.count - 1)->AnchoredPosition().y + content->AnchoredPosition().y;
        EXPECT_GT(top, -500.0f) << c.count << " entries";
        EXPECT_LT(top - 165, 0.0f) << c.count << " entries";
    }
    content->SetAnchoredPosition({0, -300});  // pulled above its top
    grid->SetGroupInfo(12, 3, 5, list, content, content);
    EXPECT_EQ(content->AnchoredPosition().y, 0);
}

// A row lays out its active children from its left edge by their widths, at once and again at
// the end of a pass once laid out; a stretched child keeps its place.
TEST_F(UiWidgetsTest, ARowPlacesItsActiveChildrenSideBySide) {
    auto prefab = SceneGraph::ParsePrefab(R"({"name": "Row", "rect": {"size": [400, 100]},
        "components": [{"type": "HorizontalLayoutGroup", "spacing": 10, "padding": 5}],
        "children": [{"name": "a", "rect": {"size": [100, 100]}},
                     {"name": "hidden", "active": false, "rect": {"size": [100, 100]}},
                     {"name": "b", "rect": {"anchoredPosition": [0, 7], "size": [60, 100], "pivot": [0, 0.5]}},
                     {"name": "wide", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}}]})",
                                             "test");
    ASSERT_TRUE(prefab);
    SceneObject& row = SceneGraph::Clone(*prefab, nullptr);
    auto* layout = row.GetComponent<HorizontalLayoutGroup>();
    ASSERT_NE(layout, nullptr);
    layout->Layout();
    // a: its left edge at -200 + 5, centred; b: after a and the spacing, its pivot on its left edge.
    EXPECT_EQ(row.Find("a")->AnchoredPosition(), (Vec2{-145, 0}));
    EXPECT_EQ(row.Find("b")->AnchoredPosition(), (Vec2{-85, 7}));
    EXPECT_EQ(row.Find("wide")->AnchoredPosition(), (Vec2{0, 0}));
    row.Find("hidden")->SetActive(true);
    HostLoop::StepFrames(1);
    EXPECT_EQ(row.Find("hidden")->AnchoredPosition(), (Vec2{-35, 0}));
    EXPECT_EQ(row.Find("b")->AnchoredPosition(), (Vec2{25, 7}));
}

TEST_F(UiWidgetsTest, TaggedNodesSpritesAndRecoveringActions) {
    SceneObject* list = Spawn("Prefabs/testui/ShopList");
    ASSERT_NE(list, nullptr);
    auto* tag = list->Find("Wall")->GetComponent<SceneModelObjId>();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->objId, 7);
    EXPECT_EQ(tag->buildingId, 2401001);

    SceneObject* npc = list->Find("Npc");
    auto* act = npc->GetComponent<AutoRecoverAction>();
    auto* skel = npc->GetComponent<SkeletonAnimator>();
    act->playAction("action_idle", true);
    act->playAutoRecoverAction("action_wave");
    EXPECT_EQ(skel->Current(0)->animation, "action_wave");
    skel->Complete(0);  // the wave ends: back to the idle loop
    EXPECT_EQ(*skel->Current(0), (TrackEntry{"action_idle", true, 0}));

    auto tex = AssetLoader::LoadLocal(AssetLoader::AssetKind::Texture, "icon/item_icon/10002");
    ASSERT_TRUE(tex);
    auto size = UiFuncUtil::TextureSize(*tex);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (std::pair<int, int>{3, 2}));
    Sprite s = UiFuncUtil::SpriteCreate(*tex, UiFuncUtil::CreateRect(0, 0, 3, 2));
    EXPECT_EQ(s.name, "10002");
    EXPECT_EQ(s.rect, (UiRect{0, 0, 3, 2}));
    EXPECT_EQ(s.pivot, (Vec2{0.5f, 0.5f}));
    AssetLoader::Asset notPng{"x", "y", AssetLoader::AssetKind::Texture, std::make_shared<const std::string>("GIF89a")};
    EXPECT_FALSE(UiFuncUtil::TextureSize(notPng));
}
