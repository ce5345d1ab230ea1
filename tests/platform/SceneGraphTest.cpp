#include "platform/SceneGraph.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneTestSupport.h"
#include "Support/PlayerTextCases.h"

using AssetLoader::AssetKind;

namespace {
bool Near(Vec3 a, Vec3 b, float eps = 1e-2f) {
    return VectorMath::Near(a.x, b.x, eps) && VectorMath::Near(a.y, b.y, eps) && VectorMath::Near(a.z, b.z, eps);
}
}  // namespace

using SceneGraphTest = SceneTest;

TEST_F(SceneGraphTest, AsyncPrefabArrivesOnALaterFrameAndDebugLoadAtOnce) {
    SceneObject* loaded = nullptr;
    AssetLoader::Load(AssetKind::Prefab, "testui", "LoadProgress", [&](const std::vector<AssetLoader::Asset>& a) {
        ASSERT_EQ(a.size(), 1u);
        loaded = SceneGraph::Instantiate(a[0]);
    });
    EXPECT_EQ(loaded, nullptr);
    HostLoop::StepFrames(1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Name(), "LoadProgress");
    EXPECT_EQ(SceneGraph::Find("LoadProgress/Tips")->GetComponent<Text>()->text,
              "<color=#ffcc00>Loading</color> 你好");

    // Debug road: the same asset at once, inside the call; the parsed prefab is shared.
    auto local = AssetLoader::LoadLocal(AssetKind::Prefab, "Prefabs/testui/LoadProgress");
    ASSERT_TRUE(local);
    EXPECT_EQ(SceneGraph::PrefabTemplate(*local), SceneGraph::PrefabTemplate(*local));
    SceneObject* second = SceneGraph::Instantiate(*local);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, loaded);
    EXPECT_EQ(SceneGraph::RootCount(), 2u);
}

TEST_F(SceneGraphTest, FindByPathAndDump) {
    SceneObject* root = Spawn("Prefabs/testui/LoadProgress");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Find("List/Viewport/Content")->Name(), "Content");
    EXPECT_EQ(SceneGraph::Find("/LoadProgress/List/Viewport/Content"), root->Find("List/Viewport/Content"));
    EXPECT_EQ(root->Find("List/Nope"), nullptr);
    EXPECT_EQ(root->Find(""), nullptr);
    // Path lookups reach inactive objects; the bare-name search finds only active ones.
    EXPECT_NE(root->Find("Close"), nullptr);
    EXPECT_EQ(SceneGraph::Find("Close"), nullptr);
    EXPECT_EQ(SceneGraph::Find("Tips"), root->Find("Tips"));
    EXPECT_EQ(root->Find("List/Viewport/Content")->Path(), "LoadProgress/List/Viewport/Content");

    EXPECT_EQ(SceneGraph::Dump(*root),
              "LoadProgress [Canvas order=10 override]\n"
              "  Bg [Image sprite=progress_bg color=(0.5,0.5,0.5,1)]\n"
              "  Bar [Slider value=0.25]\n"
              "  Tips [Text text=\"<color=#ffcc00>Loading</color> 你好\"]\n"
              "  List [ScrollView pos=(0,1)]\n"
              "    Viewport\n"
              "      Content\n"
              "  Close (inactive) [Image sprite=btn_close] [Button]\n");
}

TEST_F(SceneGraphTest, CloneKeepsComponentsAndPointsRefsAtTheCopy) {
    SceneObject* root = Spawn("Prefabs/testui/LoadProgress");
    ASSERT_NE(root, nullptr);
    root->Find("Bar")->GetComponent<Slider>()->SetValueWithoutNotify(0.75f);
    const std::string before = SceneGraph::Dump(*root);
    int clicks = 0;
    root->Find("Close")->GetComponent<Button>()->SetOnClick([&](SceneObject&) { ++clicks; });

    SceneObject& copy = SceneGraph::Clone(*root);
    EXPECT_NE(&copy, root);
    EXPECT_EQ(SceneGraph::Dump(copy), before);
    EXPECT_FLOAT_EQ(copy.Find("Bar")->GetComponent<Slider>()->Value(), 0.75f);
    EXPECT_EQ(copy.GetComponent<Canvas>()->sortingOrder, 10);
    EXPECT_FALSE(copy.Find("Close")->ActiveSelf());
    EXPECT_EQ(copy.Find("Tips")->SizeDelta(), (Vec2{800, 30}));
    // The scroll view's content is the copy's own content node.
    EXPECT_EQ(copy.GetComponentInParent<Canvas>(), copy.GetComponent<Canvas>());
    EXPECT_EQ(copy.Find("List")->GetComponent<ScrollView>()->content.Get(), copy.Find("List/Viewport/Content"));
    EXPECT_EQ(root->Find("List")->GetComponent<ScrollView>()->content.Get(), root->Find("List/Viewport/Content"));
    // Click handlers are bound at run time and stay with the original.
    EXPECT_FALSE(copy.Find("Close")->GetComponent<Button>()->HasOnClick());
    EXPECT_TRUE(root->Find("Close")->GetComponent<Button>()->HasOnClick());
    EXPECT_EQ(clicks, 0);  // a hidden button takes no click
    EXPECT_FALSE(root->Find("Close")->GetComponent<Button>()->Click());
}

TEST_F(SceneGraphTest, DrawOrderAcrossCanvasesAndWithinOne) {
    SceneObject& ui = SceneGraph::Create("UIRoot");
    ui.AddComponent<Canvas>().sortingOrder = 50;
    SceneObject& scene = SceneGraph::Create("SceneRoot");
    scene.AddComponent<Canvas>().sortingOrder = 0;
    auto layer = [](SceneObject& parent, const char* name, int order) -> SceneObject& {
        SceneObject& l = SceneGraph::Create(name, &parent);
        auto& c = l.AddComponent<Canvas>();
        c.overrideSorting = true;
        c.sortingOrder = order;
        return l;
    };
    SceneObject& tips = layer(ui, "TipsRoot", 500);
    SceneObject& popup = layer(ui, "PopUpRoot", 250);
    SceneObject& full = layer(ui, "FullScreenRoot", 50);
    SceneObject& farm = layer(scene, "FarmSceneRoot", 20);
    SceneObject& tip = SceneGraph::Create("Toast", &tips);
    SceneObject& a = SceneGraph::Create("DialogPanel", &popup);
    SceneObject& b = SceneGraph::Create("StorageWindow", &popup);
    SceneObject& hud = SceneGraph::Create("MainMenu", &full);
    SceneObject& map = SceneGraph::Create("MainScene", &farm);

    EXPECT_EQ(SceneGraph::SortingOrderOf(a), 250);
    EXPECT_EQ(SceneGraph::SortingOrderOf(ui), 50);
    // Across canvases: farm < HUD < pop-ups < tips, whatever the tree order.
    EXPECT_LT(SceneGraph::CompareDrawOrder(map, hud), 0);
    EXPECT_LT(SceneGraph::CompareDrawOrder(hud, a), 0);
    EXPECT_LT(SceneGraph::CompareDrawOrder(b, tip), 0);
    // Within one layer the later sibling draws above; moving to front or back changes it.
    EXPECT_LT(SceneGraph::CompareDrawOrder(a, b), 0);
    a.SetAsLastSibling();
    EXPECT_GT(SceneGraph::CompareDrawOrder(a, b), 0);
    EXPECT_EQ(a.SiblingIndex(), 1);
    a.SetAsFirstSibling();
    EXPECT_LT(SceneGraph::CompareDrawOrder(a, b), 0);

    std::vector<std::string> names;
    for (SceneObject* o : SceneGraph::DrawOrder()) names.push_back(o->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"SceneRoot", "FarmSceneRoot", "MainScene", "UIRoot", "FullScreenRoot",
                                               "MainMenu", "PopUpRoot", "DialogPanel", "StorageWindow", "TipsRoot",
                                               "Toast"}));
    // Hidden objects are not drawn.
    popup.SetActive(false);
    EXPECT_EQ(SceneGraph::DrawOrder().size(), names.size() - 3);
}

// The two camera set-ups of the UI root: a perspective scene camera over the farm canvas and
// an orthographic UI camera fitted to the UI canvas.
class CameraTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        sceneRoot = &SceneGraph::Create("SceneRoot");
        auto& sc = sceneRoot->AddComponent<Canvas>();
        sceneRoot->AddComponent<CanvasScaler>();
        sceneRoot->EnsureRect();
        camObj = &SceneGraph::Create("SceneCamera", sceneRoot);
        sceneCam = &camObj->AddComponent<Camera>();
        sceneCam->fieldOfView = 60;
        sceneCam->nearClip = 2;
        sceneCam->farClip = 2000;
        camObj->SetAnchoredPosition3D({-900, 640, -1000});
        sc.renderMode = RenderMode::ScreenSpaceCamera;
        sc.renderCamera = ObjectRef(camObj);
        map = &SceneGraph::Create("Map", sceneRoot);
        map->SetSizeDelta({6400, 3700});

        uiRoot = &SceneGraph::Create("UIRoot");
        auto& uc = uiRoot->AddComponent<Canvas>();
        uiRoot->AddComponent<CanvasScaler>();
        uiRoot->SetAnchoredPosition({20000, 20000});
        uiCamObj = &SceneGraph::Create("UICamera", uiRoot);
        uiCam = &uiCamObj->AddComponent<Camera>();
        uiCam->orthographic = true;
        uiCam->nearClip = -20;
        uiCamObj->SetAnchors({0, 0}, {1, 1});
        uiCamObj->SetSizeDelta({0, 0});
        uc.renderMode = RenderMode::ScreenSpaceCamera;
        uc.renderCamera = ObjectRef(uiCamObj);
    }
    SceneObject *sceneRoot{}, *camObj{}, *map{}, *uiRoot{}, *uiCamObj{};
    Camera *sceneCam{}, *uiCam{};
};

TEST_F(CameraTest, ScreenWorldScreenRoundTrips) {
    const Vec3 points[] = {{0, 0, 650}, {667, 375, 1000}, {1334, 750, 300}, {10.5f, 700, 2}, {1200, 20, 1999}};
    for (Camera* cam : {sceneCam, uiCam}) {
        for (Vec3 s : points) {
            Vec3 w = cam->ScreenToWorldPoint(s);
            EXPECT_TRUE(Near(cam->WorldToScreenPoint(w), s)) << (cam->orthographic ? "ortho " : "persp ") << s.x << ","
                                                               << s.y;
        }
    }
    // The screen centre looks straight along the view.
    EXPECT_TRUE(Near(sceneCam->ScreenToWorldPoint({667, 375, 1000}), {-900, 640, 0}));
    EXPECT_TRUE(Near(uiCam->ScreenToWorldPoint({667, 375, 0}), {20000, 20000, 0}));
}

TEST_F(CameraTest, ScreenPointsIntoRectangleSpace) {
    // Normal size: at z -650 one map unit per design pixel (to the rounding of tan 30).
    camObj->SetAnchoredPosition3D({0, 0, -650});
    auto p = sceneCam->ScreenPointToLocalPointInRectangle(*map, {1334, 750});
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 667, 0.6);
    EXPECT_NEAR(p->y, 375, 0.6);
    // At z -1000 the view covers 1000/650 as much; the centre follows the camera.
    camObj->SetAnchoredPosition3D({-900, 640, -1000});
    p = sceneCam->ScreenPointToLocalPointInRectangle(*map, {667, 375});
    EXPECT_NEAR(p->x, -900, 1e-2);
    EXPECT_NEAR(p->y, 640, 1e-2);
    p = sceneCam->ScreenPointToLocalPointInRectangle(*map, {1334, 375});
    EXPECT_NEAR(p->x, -900 + 667 * 1000 / 650.0, 1.0);
    // A camera behind the plane sees nothing of it.
    camObj->SetAnchoredPosition3D({0, 0, 10});
    EXPECT_FALSE(sceneCam->ScreenPointToLocalPointInRectangle(*map, {667, 375}));

    // The UI camera maps one design pixel to one canvas unit, through any parent offset.
    SceneObject& panel = SceneGraph::Create("Panel", uiRoot);
    panel.SetAnchoredPosition({100, 50});
    panel.SetSizeDelta({200, 100});
    p = uiCam->ScreenPointToLocalPointInRectangle(panel, {667 + 150, 375 + 60});
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 50, 1e-2);
    EXPECT_NEAR(p->y, 10, 1e-2);
}

TEST_F(CameraTest, CanvasFollowsTheScreenThroughItsScaler) {
    AppEnvironment::Settings s = AppEnvironment::Get();
    s.screenWidth = 2668;  // twice the reference, wider than 16:9
    s.screenHeight = 1242;
    AppEnvironment::Set(s);
    // Expand: the whole reference area stays visible; the canvas grows in width.
    float k = uiRoot->GetComponent<CanvasScaler>()->ScaleFactor();
    EXPECT_FLOAT_EQ(k, 1242.0f / 750.0f);
    EXPECT_NEAR(uiRoot->RectSize().y, 750, 1e-3);
    EXPECT_GT(uiRoot->RectSize().x, 1334);
    EXPECT_EQ(uiCamObj->RectSize(), uiRoot->RectSize());
    EXPECT_TRUE(Near(uiCam->WorldToScreenPoint(uiCam->ScreenToWorldPoint({100, 1200, 5})), {100, 1200, 5}));
}

TEST_F(SceneGraphTest, LayoutRectangleOffsetsAndAnchors) {
    SceneObject& parent = SceneGraph::Create("Parent");
    parent.SetSizeDelta({400, 200});
    parent.SetPivot({0, 0});
    SceneObject& child = SceneGraph::Create("Child", &parent);
    // Stretched with insets: offsets define the corners.
    child.SetAnchors({0, 0}, {1, 1});
    child.SetSizeDelta({0, 0});
    child.SetOffsetMin({10, 20});
    child.SetOffsetMax({-30, -40});
    EXPECT_EQ(child.RectSize(), (Vec2{360, 140}));
    EXPECT_EQ(child.OffsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(child.OffsetMax(), (Vec2{-30, -40}));
    // Centre of the inset area in the parent's space (the parent's pivot is its lower left).
    EXPECT_TRUE(Near(child.LocalPosition(), {10 + 180, 20 + 70, 0}));

    // A point anchor at the top right; anchored position is relative to it.
    SceneObject& badge = SceneGraph::Create("Badge", &parent);
    badge.SetAnchors({1, 1}, {1, 1});
    badge.SetAnchoredPosition3D({-5, -5, -2});
    EXPECT_TRUE(Near(badge.LocalPosition(), {395, 195, -2}));
    badge.SetLocalPosition({0, 0, 0});
    EXPECT_EQ(badge.AnchoredPosition(), (Vec2{-400, -200}));
}

TEST_F(SceneGraphTest, ReparentingKeepsWorldOrLocalValues) {
    SceneObject& a = SceneGraph::Create("A");
    a.SetLocalPosition({100, 0, 0});
    a.SetLocalScale({2, 2, 2});
    SceneObject& b = SceneGraph::Create("B");
    b.SetLocalPosition({0, 50, 0});
    SceneObject& item = SceneGraph::Create("Item", &a);
    item.SetLocalPosition({10, 10, 0});
    EXPECT_TRUE(Near(item.WorldPosition(), {120, 20, 0}));

    ASSERT_TRUE(item.SetParent(&b));
    EXPECT_TRUE(Near(item.WorldPosition(), {120, 20, 0}));
    EXPECT_TRUE(Near(item.LocalScale(), {2, 2, 2}));
    ASSERT_TRUE(item.SetParent(&a, false));
    EXPECT_TRUE(Near(item.LocalPosition(), {120, -30, 0}));
    EXPECT_EQ(a.ChildCount(), 1u);
    EXPECT_EQ(b.ChildCount(), 0u);

    // A cycle is refused and changes nothing.
    EXPECT_FALSE(a.SetParent(&item));
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "refused to parent A"));

    // Rotation about z turns child positions.
    b.SetLocalEulerAngles({0, 0, 90});
    SceneObject& spoke = SceneGraph::Create("Spoke", &b);
    spoke.SetLocalPosition({10, 0, 0});
    EXPECT_TRUE(Near(spoke.WorldPosition(), {0, 60, 0}));
    EXPECT_TRUE(Near(b.InverseTransformPoint(spoke.WorldPosition()), {10, 0, 0}));
}

TEST_F(SceneGraphTest, DestroyIsSafeForHoldersAndDeferredToTheEndOfThePass) {
    SceneObject* root = Spawn("UIView/popup/popup_common/DialogPanel");
    ASSERT_NE(root, nullptr);
    SceneObject* submit = root->Find("Submit");
    ObjectRef rootRef(root), submitRef(submit);
    bool ran = false;
    // A click handler that destroys the page it sits on, then reads its own object.
    submit->GetComponent<Button>()->SetOnClick([&](SceneObject& self) {
        SceneGraph::Destroy(root);
        EXPECT_TRUE(self.Destroyed());
        EXPECT_EQ(self.Name(), "Submit");  // still readable until the pass ends
        ran = true;
    });
    HostLoop::Post([&] { EXPECT_TRUE(submit->GetComponent<Button>()->Click()); });
    HostLoop::StepFrames(1);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(submitRef);
    EXPECT_EQ(SceneGraph::RootCount(), 0u);
    EXPECT_EQ(SceneGraph::Find("DialogPanel/Submit"), nullptr);
    SceneGraph::Destroy(nullptr);  // harmless
    HostLoop::StepFrames(2);
}

TEST_F(SceneGraphTest, BadPrefabsAreReportedWithNameAndPosition) {
    EXPECT_EQ(Spawn("Prefabs/testui/Broken"), nullptr);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "bad prefab testui/Broken at Broken/#0"));
    EXPECT_EQ(Spawn("Prefabs/testui/Garbage"), nullptr);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "bad prefab testui/Garbage at document"));
    EXPECT_EQ(SceneGraph::RootCount(), 0u);
    // A prefab naming a component nobody knows keeps the rest; a ref to nowhere fails whole.
    EXPECT_NE(SceneGraph::ParsePrefab(R"({"name":"X","components":[{"type":"Sparkle"},{"type":"Image"}]})", "x"),
              nullptr);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "unknown component Sparkle"));
    EXPECT_EQ(SceneGraph::ParsePrefab(R"({"name":"Y","components":[{"type":"ScrollView","content":"Nope"}]})", "y"),
              nullptr);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Error, "no object at \"Nope\""));
}

TEST_F(SceneGraphTest, TextPreferredWidthIgnoresMarkupAndCountsWideCharacters) {
    Text t;
    t.fontSize = 20;
    t.text = "<color=#ff0000>ab</color>你好";
    EXPECT_FLOAT_EQ(t.PreferredWidth(), 2 * 10 + 2 * 20);
    t.richText = false;
    EXPECT_GT(t.PreferredWidth(), 60);
    t.text = "a<b";  // an unclosed bracket is text
    t.richText = true;
    EXPECT_FLOAT_EQ(t.PreferredWidth(), 30);
}

// A name from the server may hold broken UTF-8: each byte of a broken sequence is one narrow
// character (as the name fitting splits it), and never takes the characters after it along.
TEST_F(SceneGraphTest, TextPreferredWidthCountsEachByteOfABrokenSequenceAsOneCharacter) {
    struct Case {
        const char* what;
        std::string text;
        bool richText;
        float width;
    };
    const Case cases[] = {
        {"a lead byte before letters", "\xE4" "ab", false, 30},
        {"a lead byte before markup, shown plain", "\xF0" "<b>", false, 40},
        {"a lead byte before a literal span", "\xF0" + Text::EscapeMarkup("<b>"), true, 40},
        {"a sequence cut at the end", "ab\xE4\xB8", false, 40},
        {"a lone lead byte", "\xC3", false, 10},
        {"a stray continuation byte", "\x80" "a", false, 20},
        {"a whole wide character", "\xE4\xBD\xA0" "a", false, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Text t;
        t.fontSize = 20;
        t.richText = c.richText;
        t.text = c.text;
        EXPECT_FLOAT_EQ(t.PreferredWidth(), c.width);
    }
}

TEST_F(SceneGraphTest, AnotherPlayersTextShowsAsItStandsPlainOrInsideTheSystemsMarkup) {
    Text t;
    t.fontSize = 20;
    t.text = "<color=#ff0000>ab</color><b>c</b>";
    EXPECT_EQ(t.ShownText(), "abc");  // the system's own markup shapes the text
    t.text = "<noparse><b></noparse>";
    EXPECT_EQ(t.ShownText(), "<b>");
    for (std::string_view name : PlayerTextCases::kMarkupNames) {
        SCOPED_TRACE(name);
        // In a system text with markup of its own: the name as it stands, the tags around it read.
        t.text = "<color=#ffcc00>" + Text::EscapeMarkup(name) + "</color>'s farm";
        t.richText = true;
        EXPECT_EQ(t.ShownText(), std::string(name) + "'s farm");
        EXPECT_FLOAT_EQ(t.PreferredWidth(), 10.0f * static_cast<float>(name.size() + 7));
        // Alone: markup off.
        t.SetPlainText(name);
        EXPECT_FALSE(t.richText);
        EXPECT_EQ(t.text, name);
        EXPECT_EQ(t.ShownText(), name);
    }
    EXPECT_EQ(Text::EscapeMarkup("no tags > here"), "no tags > here");
}

TEST_F(SceneGraphTest, SliderAndInputFieldKeepTheirLimits) {
    SceneObject& o = SceneGraph::Create("W");
    auto& s = o.AddComponent<Slider>();
    s.maxValue = 10;
    s.wholeNumbers = true;
    int changes = 0;
    s.onValueChanged = [&](float) { ++changes; };
    s.SetValue(3.6f);
    EXPECT_EQ(s.Value(), 4);
    s.SetValue(99);
    EXPECT_EQ(s.Value(), 10);
    s.SetValue(10);
    EXPECT_EQ(changes, 2);

    auto& in = o.AddComponent<InputField>();
    in.characterLimit = 3;
    in.Type("农场abc");
    EXPECT_EQ(in.text, "农场a");
}

TEST_F(SceneGraphTest, ValueCallbacksThatReplaceThemselvesFinishTheirCall) {
    // Each callback clears itself, then still reads its own captures.
    struct Flag {
        bool* gone;
        ~Flag() { *gone = true; }
    };
    SceneObject& o = SceneGraph::Create("W");
    auto& slider = o.AddComponent<Slider>();
    auto& field = o.AddComponent<InputField>();
    struct Case {
        const char* name;
        std::function<void(std::function<void()> onCall)> bind;  // binds a callback that runs onCall
        std::function<void()> fire;
    };
    const std::vector<Case> cases = {
        {"slider value", [&](auto onCall) { slider.onValueChanged = [onCall](float) { onCall(); }; },
         [&] { slider.SetValue(0.5f); }},
        {"input field value", [&](auto onCall) { field.onValueChanged = [onCall](const std::string&) { onCall(); }; },
         [&] { field.Type("farm"); }},
        {"input field end edit", [&](auto onCall) { field.onEndEdit = [onCall](const std::string&) { onCall(); }; },
         [&] { field.EndEdit(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool gone = false, goneDuringTheCall = true;
        int calls = 0;
        c.bind([flag = std::shared_ptr<Flag>(new Flag{&gone}), &goneDuringTheCall, &calls, &slider, &field] {
            bool* g = flag->gone;
            int* n = &calls;
            bool* during = &goneDuringTheCall;
            slider.onValueChanged = nullptr;
            field.onValueChanged = nullptr;
            field.onEndEdit = nullptr;
            *during = *g;
            ++*n;
        });
        c.fire();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(goneDuringTheCall);
        EXPECT_TRUE(gone);
    }
}

TEST_F(SceneGraphTest, ObjectsMadeUnderADestroyedParentGoWithIt) {
    // A load that arrives for a page closed meanwhile: neither a new object nor a clone may
    // become a live root that takes part in the scene.
    SceneObject& page = SceneGraph::Create("ClosedPage");
    SceneObject& source = SceneGraph::Create("Row");
    SceneGraph::Destroy(&page);
    const auto roots = SceneGraph::RootCount();
    SceneObject& made = SceneGraph::Create("Late", &page);
    SceneObject& copy = SceneGraph::Clone(source, &page);
    for (SceneObject* o : {&made, &copy}) {
        EXPECT_TRUE(o->Destroyed());
        EXPECT_EQ(ObjectRef(o).Get(), nullptr);
    }
    EXPECT_EQ(SceneGraph::RootCount(), roots);
    EXPECT_EQ(SceneGraph::Find("Late"), nullptr);
    HostLoop::StepFrames(1);
    EXPECT_EQ(SceneGraph::RootCount(), roots);
}

TEST_F(SceneGraphTest, APrefabParsedInsideAnotherKeepsTheOuterOnesReferences) {
    int nested = 0;
    SceneGraph::RegisterComponent("NestedPrefab", [&](SceneObject&, const SceneGraph::ComponentProps&) {
        nested += SceneGraph::ParsePrefab(R"({"name":"Inner","components":[{"type":"Image"}]})", "inner") != nullptr;
    });
    auto tree = SceneGraph::ParsePrefab(
        R"({"name":"Outer","components":[{"type":"NestedPrefab"},{"type":"ScrollView","content":"Content"}],)"
        R"("children":[{"name":"Content"}]})",
        "outer");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(nested, 1);
    auto* view = tree->GetComponent<ScrollView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->content, ObjectRef(tree->Child(0)));
}
