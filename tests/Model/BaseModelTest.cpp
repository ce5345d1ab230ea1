/*
 * Tests BaseModel through a small culled subclass on scene objects built from prefab JSON:
 * placement and rotation on the map grid, tap and clearing rectangles, culling against the camera
 * view, and clean-up. A model reads its object's children and scale while it is constructed, so
 * each test prepares the object first and then looks at the model's public fields. Map, scene,
 * tween and coroutine state is global; the fixture resets the last three after each test.
 */
#include "Model/BaseModel.h"

#include <gtest/gtest.h>

#include "Controller/MapCtrl.h"
#include "platform/CoroutineRunner.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"
#include "platform/TweenService.h"

namespace {

// A kind that is culled, as decorations, obstacles and the others are.
class CulledModel : public BaseModel {
public:
    // ReadDistCheck is called here, after the base constructor; it takes the culling extents from
    // the config's dist_check.
    CulledModel(SceneObject* o, const BuildingRecord* config, MapRect rect, int rotate = 0)
        : BaseModel(o, config->id, rect, ModelType::Decorate, config, 0, 0, rotate) {
        ReadDistCheck();
    }
};

class BaseModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        MapCtrl::Init();
        PlatformLog::StartCapture();
        PlatformLog::SetEcho(false);
        config.id = 2104001;
        // Left, right, up and down extents, in that order and stored as text.
        config.dist_check = std::vector<std::string>{"40", "60", "80", "20"};
    }
    void TearDown() override {
        // Tasks and tweens can refer to scene objects, so they are dropped before the scene graph
        // is.
        CoroutineRunner::Reset();
        TweenService::Reset();
        SceneGraph::Reset();
        PlatformLog::StopCapture();
    }
    // An object from prefab JSON children (a 200 x 100 rectangle with its pivot at the bottom).
    SceneObject* Object(const std::string& children = "", float scale = 1) {
        auto tree = SceneGraph::ParsePrefab(
            R"({"name": "2104001", "rect": {"size": [200, 100], "pivot": [0.5, 0]}, "children": [)" + children + "]}",
            "test");
        SceneObject& o = SceneGraph::Clone(*tree, &SceneGraph::Create("WorldContent"));
        // Scaled before the caller constructs its model, because the tap rectangles are computed
        // from this scale.
        o.SetLocalScale({scale, scale, 1});
        return &o;
    }
    BuildingRecord config;
};

TEST_F(BaseModelTest, ConstructionPlacesTheObjectOnItsAnchorAndRotationSwapsTheFootprint) {
    SceneObject* o = Object(R"({"name": "model"}, {"name": "SectorPos", "position": [0, 120, 0]})");
    CulledModel m(o, &config, MapRect::New(5, 1, 2, 3), 1);
    // Consistent with x = 60 * (column + row) and y = 30 * (row - column): cell (5, 1) gives (360,
    // -120), and the culling test's cell (0, 10) gives (600, 300).
    EXPECT_EQ(o->AnchoredPosition(), (Vec2{360, -120}));
    // The anchor cell stays put while the footprint grows to lower columns and higher rows: left =
    // x - width + 1 and top = y + height - 1. Rotated to 3 x 2 at (5, 1), that is left 3 and top
    // 2; turned back to 2 x 3, left 4 and top 3.
    EXPECT_EQ((std::array{m.rect.width, m.rect.height, m.rect.left, m.rect.top}), (std::array{3, 2, 3, 2}));
    EXPECT_EQ(m.rotateModel, o->Find("model"));
    EXPECT_EQ(m.rotateModel->LocalScale(), (Vec3{-1, 1, 1}));
    EXPECT_EQ(m.m_sectorPos, (Vec3{0, 120, 0}));
    EXPECT_TRUE(m.m_isShow);

    m.RotateModel();
    EXPECT_EQ((std::array{m.rect.width, m.rect.height, m.rect.left, m.rect.top}), (std::array{2, 3, 4, 3}));
    EXPECT_EQ(m.rotateModel->LocalScale(), Vec3::One());
    EXPECT_EQ(m.m_rotate, 0);
    // The rotation toggles between 0 and 1, so two more turns must restore the footprint without
    // moving the anchor cell.
    m.RotateModel();
    m.RotateModel();
    EXPECT_EQ((std::array{m.rect.x, m.rect.y, m.rect.width, m.rect.height}), (std::array{5, 1, 2, 3}));
    EXPECT_EQ(m.m_rotate, 0);

    // A stored rotation of 0 on a fresh model changes only the flag; 1 mirrors it.
    CulledModel fresh(Object(R"({"name": "Normal"})"), &config, MapRect::New(0, 10, 2, 3));
    fresh.SetModelRotate(0);
    EXPECT_EQ((std::array{fresh.rect.width, fresh.rect.height}), (std::array{2, 3}));
    // With no child called "model", the one called "Normal" is mirrored instead; with neither, it
    // is the object itself, as the bare model of the next test shows.
    EXPECT_EQ(fresh.rotateModel->Name(), "Normal");
    fresh.SetModelRotate(1);
    EXPECT_EQ((std::array{fresh.rect.width, fresh.rect.height, fresh.rect.left}), (std::array{3, 2, -2}));
    EXPECT_EQ(fresh.rotateModel->LocalScale(), (Vec3{-1, 1, 1}));
}

TEST_F(BaseModelTest, TapRectanglesFollowTheScaleAndThePivotClearingRectanglesDoNot) {
    // One tap child at (10, 20), 40 x 60 around its centre; the clearing child likewise.
    const std::string children =
        R"({"name": "ClickArea", "children": [{"name": "a", "rect": {"anchoredPosition": [10, 20], "size": [40, 60]}}]},
           {"name": "ClearArea", "rect": {"anchoredPosition": [10, 20], "size": [40, 60]}})";
    struct Case {
        float scale;
        AreaRect tap;
    };
    // p = height 100 x (pivot 0 - 0.5) x scale.
    for (const Case& c : {Case{1, {-10, 30, 40, 100}}, Case{0.5f, {-5, 15, 20, 50}}}) {
        SCOPED_TRACE(c.scale);
        CulledModel m(Object(children, c.scale), &config, MapRect::New(0, 10, 1, 1));
        ASSERT_EQ(m.clickArea.size(), 1u);
        EXPECT_FLOAT_EQ(m.clickArea[0].startX, c.tap.startX);
        EXPECT_FLOAT_EQ(m.clickArea[0].endX, c.tap.endX);
        EXPECT_FLOAT_EQ(m.clickArea[0].startY, c.tap.startY);
        EXPECT_FLOAT_EQ(m.clickArea[0].endY, c.tap.endY);
        ASSERT_TRUE(m.clearArea);
        // The same numbers at both scales: the clearing rectangle uses neither the scale nor p.
        EXPECT_FLOAT_EQ(m.clearArea->startX, -10);
        EXPECT_FLOAT_EQ(m.clearArea->endY, 50);
    }
    CulledModel m(Object(children), &config, MapRect::New(0, 10, 2, 2));
    const Vec2 o = m.AnchoredPos();
    // Either the cell or the point is enough, so each check puts the other one far away. The
    // object's own position is local (0, 0), inside the rectangle; 10 to the left is exactly
    // startX, and the border does not count.
    EXPECT_TRUE(m.IsInClearArea({100, 100}, {o.x, o.y}));      // the point inside the clearing rect
    EXPECT_FALSE(m.IsInClearArea({100, 100}, {o.x - 10, o.y}));  // on its border
    // A 2 x 2 footprint at (0, 10) covers columns -1 to 0 and rows 10 to 11.
    EXPECT_TRUE(m.IsInClearArea({-1, 11}, {9999, 9999}));       // a cell of the footprint
    EXPECT_FALSE(m.IsInClearArea({1, 10}, {9999, 9999}));

    // Without those children: nothing to tap or clear but the footprint.
    CulledModel bare(Object(), &config, MapRect::New(0, 10, 1, 1));
    EXPECT_TRUE(bare.clickArea.empty());
    EXPECT_FALSE(bare.clearArea);
    EXPECT_FALSE(bare.m_sectorPos);
    EXPECT_EQ(bare.rotateModel, bare.m_tObj);
}

TEST_F(BaseModelTest, CullingFlipsExactlyAtTheViewEdges) {
    // At (600, 300); extents left 40, right 60, up 80, down 20.
    CulledModel m(Object(), &config, MapRect::New(0, 10, 1, 1));
    const float hw = 500, hh = 300;
    struct Case {
        Vec2 camera;
        bool shown;
    };
    // With the camera at x 1160 the view begins at 660, exactly the object's right edge (600 +
    // 60), so it is still shown; one unit further hides it. The last case brings the model back
    // into view, which the check after the loop relies on.
    const Case cases[] = {
        {{600 + 60 + hw, 300}, true},       // right extent exactly at -halfWidth: inside
        {{600 + 60 + hw + 1, 300}, false},  // beyond it
        {{600 - 40 - hw, 300}, true},       // left extent exactly at +halfWidth
        {{600 - 40 - hw - 1, 300}, false},
        {{600, 300 + 80 + hh + 1}, false},
        {{600, 300 - 20 - hh - 1}, false},
        {{600, 300}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.camera.x << "," << c.camera.y);
        m.InScreenCheck(c.camera, hw, hh);
        EXPECT_EQ(m.m_isShow, c.shown);
        EXPECT_EQ(m.m_tObj->ActiveSelf(), c.shown);
    }
    // An object that is shown is not activated again: something else hid it, it stays hidden.
    m.m_tObj->SetActive(false);
    // m_isShow is already true, so the check finds no change and leaves the object's active flag
    // alone.
    m.InScreenCheck({600, 300}, hw, hh);
    EXPECT_FALSE(m.m_tObj->ActiveSelf());
}

TEST_F(BaseModelTest, AKindWithoutFourExtentsIsNeverCulledAndWarnedAboutOnce) {
    // The three unusable forms: no list, too few entries, and an entry that is not a number.
    for (auto dist : {std::optional<std::vector<std::string>>{}, std::optional<std::vector<std::string>>{{"1", "2"}},
                      std::optional<std::vector<std::string>>{{"1", "x", "3", "4"}}}) {
        PlatformLog::ClearCaptured();
        config.dist_check = dist;
        // A new id makes each round a new kind; otherwise the warning given in an earlier round
        // could silence this one. The two models below share the id and so must produce a single
        // warning.
        config.id += 1;
        CulledModel a(Object(), &config, MapRect::New(0, 10, 1, 1));
        CulledModel b(Object(), &config, MapRect::New(1, 10, 1, 1));
        // A camera this far away would hide a model that had valid extents.
        a.InScreenCheck({1e6f, 1e6f}, 100, 100);
        EXPECT_TRUE(a.m_isShow);
        EXPECT_TRUE(a.m_tObj->ActiveSelf());
        std::size_t warnings = 0;
        for (const auto& line : PlatformLog::Captured())
            warnings += line.level == PlatformLog::Level::Warn && line.text.find("dist_check") != std::string::npos;
        EXPECT_EQ(warnings, 1u);
    }
}

TEST_F(BaseModelTest, DisposingStopsTheModelsTasksAndTheTweensOfItsObject) {
    SceneObject* o = Object(R"({"name": "model"})");
    auto m = std::make_unique<CulledModel>(o, &config, MapRect::New(0, 10, 1, 1));
    int ran = 0, completed = 0;
    m->StartTask([&]() -> Coroutine {
        co_await WaitSeconds(0.2);
        ++ran;
    });
    SceneTweens::Scale(*o, {2, 2, 1}, 0.2, TweenService::Ease::Linear, [&] { ++completed; });
    // A tween on a child, because disposing has to stop those too, not just the tweens of the root
    // object.
    SceneTweens::Scale(*o->Find("model"), {2, 2, 1}, 0.2, TweenService::Ease::Linear, [&] { ++completed; });
    m->Dispose();
    m->Dispose();
    // A disposed model starts nothing and answers with task id 0.
    EXPECT_EQ(m->StartTask([&]() -> Coroutine { co_return; }), 0u);
    m.reset();
    // Well past the 0.2 s of the task and both tweens, so anything still alive would have finished
    // and been counted.
    HostLoop::AdvanceSeconds(0.5);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(completed, 0);

    // Saved drawing position: recovered when above 0 only.
    SceneObject& parent = SceneGraph::Create("Layer");
    for (const char* n : {"a", "b", "c"}) SceneGraph::Create(n, &parent);
    SceneObject* c = parent.Find("c");
    CulledModel saved(c, &config, MapRect::New(0, 10, 1, 1));
    saved.SaveSiblingIndex();
    c->SetAsFirstSibling();
    saved.RecoverSiblingIndex();
    EXPECT_EQ(c->SiblingIndex(), 2);
    // Index 0 counts as nothing saved: recovering leaves c last, at 2, where applying it would
    // have moved c to the front.
    saved.siblingIndex = 0;
    c->SetAsLastSibling();
    saved.RecoverSiblingIndex();
    EXPECT_EQ(c->SiblingIndex(), 2);
}

}  // namespace
