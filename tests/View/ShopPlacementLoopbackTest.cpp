// Placing from the build shop against the loopback server: the demo player opens the shop and
// drags a crop field from its row onto free land with the finger; the server receives the place
// request with the new field's operation index and cell, and its reply binds the server's id
// to exactly that field, also when two placements are on their way at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Common/farm_pb.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/UIPage.h"
#include "Controller/UIRoot.h"
#include "Support/LoopbackFixture.h"
#include "Support/LoopbackPeer.h"
#include "Support/TestServerProcess.h"
#include "User/UserInfo.h"
#include "View/InterfaceToast.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/ShopPanel.h"
#include "platform/CoroutineRunner.h"
#include "platform/GestureService.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SocketService.h"

namespace {

constexpr std::int64_t kField = 2101001;

class ShopPlacementLoopback : public LoopbackFarmFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoopbackFarmFixture::SetUp());
        ASSERT_TRUE(testsupport::LoadOwnRecord());  // what the server serves
        const auto stage = static_cast<std::int64_t>(TutorialIndex::TutorialReward);
        UserInfo::GetUserData()->tutorialdata[std::to_string(stage)] = TutorialNode{stage, 1};  // the guide is over
        UIPage::RegisterClass<InterfaceToast>(InterfaceToast::kPageName);
        UIPage::RegisterClass<MainScene>(MainScene::kPageName);
        UIPage::RegisterClass<MainMenu>(MainMenu::kPageName);
        UIPage::ShowPage(MainScene::kPageName);
        UIPage::ShowPage(MainMenu::kPageName);
        Advance(0.1);
        ASSERT_TRUE(MainScene::IsLoadEnd());
        ASSERT_TRUE(ShopPanel::IsLoaded());
        MainScene::SetSceneEnterEnd();
        ASSERT_TRUE(testsupport::ConnectToServer(server));
        // The camera over the first free 2 x 2 land near the farm's centre.
        for (int r = 0; r < 20 && !free; ++r)
            for (int x = -r; x <= r && !free; ++x)
                for (int y = -r; y <= r && !free; ++y)
                    if (ModelCtrl::PlacementZoneLayer(x, y) && ModelCtrl::CheckLandAvailable(MapRect::New(x, y, 2, 4)) &&
                        ModelCtrl::CheckLandAvailable(MapRect::New(x - 2, y, 2, 4)))
                        free = CellCoord{x, y};
        ASSERT_TRUE(free);
        const Vec2 at = *MapCtrl::GetPosByCellCoord(free->x, free->y);
        MainScene::SetCameraPosition({at.x, at.y, -650});
        CoroutineRunner::Start(this, MainScene::CheckModelInScreen(0));
        Advance(0.05);
    }
    static Vec2 ScreenOfUi(const SceneObject& node) {
        const Camera* cam = UIRoot::Instance().uiCamera->GetComponent<Camera>();
        const Vec3 s = cam->WorldToScreenPoint(node.WorldPosition());
        return {s.x, s.y};
    }
    static Vec2 ScreenOfCell(CellCoord c) {
        return MainScene::GetScreenPosByMapPos(*MapCtrl::GetPosByCellCoord(c.x, c.y));
    }
    // The player's finger: down on the field's icon in the open shop, to the right out of the
    // panel, over the farm to the cell, and up; `carrying` runs while the preview is out and the
    // finger still down.
    void DragFieldTo(CellCoord cell, const std::function<void()>& carrying = {}) {
        if (!ShopPanel::IsOpen()) ShopPanel::ShopSwtich(Node("FullScreenRoot/MainMenu/ShopPanel/SwitchButton"));
        Advance(0.3);
        ASSERT_TRUE(ShopPanel::IsOpen());
        ShopPanel::SlideTarget(kField, false);
        Advance(0.1);
        SceneObject* row = nullptr;
        SceneObject* content = Node("FullScreenRoot/MainMenu/ShopPanel/ContentPanel/ProductList/Viewport/Content");
        for (std::size_t i = 0; content && i < content->ChildCount(); ++i)
            if (content->Child(i)->ActiveSelf() && content->Child(i)->Name() == std::to_string(kField)) row = content->Child(i);
        ASSERT_TRUE(row);
        const Vec2 icon = ScreenOfUi(*row->Find("Icon"));
        GestureService::TouchBegin(0, icon);
        HostLoop::StepFrames(1);
        ASSERT_TRUE(MainScene::IsMapLock());  // the icon is held
        GestureService::TouchMove(0, icon + Vec2{20, 0});
        HostLoop::StepFrames(1);
        GestureService::TouchMove(0, icon + Vec2{80, 0});  // out of the panel
        HostLoop::StepFrames(1);
        ASSERT_TRUE(ShopPanel::GetDragProduct());
        if (carrying) carrying();
        const Vec2 to = ScreenOfCell(cell);
        GestureService::TouchMove(0, icon + (to - icon) * 0.5f);
        HostLoop::StepFrames(1);
        GestureService::TouchMove(0, ScreenOfCell(cell));
        HostLoop::StepFrames(1);
        GestureService::TouchEnd(0, ScreenOfCell(cell));
        HostLoop::StepFrames(1);
    }
    BaseModel* FieldAt(CellCoord c) {
        for (BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::Habitat))
            if (m->id == kField && m->rect.x == c.x && m->rect.y == c.y) return m;
        return nullptr;
    }
    static std::string Field(const std::string& json, const std::string& name) {
        const std::string key = "\"" + name + "\":";
        const auto at = json.find(key);
        if (at == std::string::npos) return "";
        const auto end = json.find_first_of(",}", at + key.size());
        return json.substr(at + key.size(), end - at - key.size());
    }

    TestServerProcess server;
    std::optional<CellCoord> free;
};

TEST_F(ShopPlacementLoopback, AFieldDraggedOntoFreeLandIsSentWithItsIndexAndCellAndBoundToItsServerId) {
    server.Control("reply?id=" + std::to_string(farm_pb::cmdPlaceHabitatRsp) + "&delay_ms=300");
    const std::int64_t gold = UserInfo::GetAmountInBackpack(10002);
    const std::int64_t count = UserInfo::GetBuildingAmout(*UserInfo::GetFarmData(), kField);
    DragFieldTo(*free);
    BaseModel* field = FieldAt(*free);
    ASSERT_TRUE(field) << "no field at the drop cell";
    EXPECT_EQ(field->objId, 0);  // until the server names it
    EXPECT_EQ(UserInfo::GetAmountInBackpack(10002), gold - 10);
    EXPECT_EQ(UserInfo::GetBuildingAmout(*UserInfo::GetFarmData(), kField), count + 1);
    EXPECT_TRUE(ShopPanel::IsOpen());  // back after the drop

    ASSERT_TRUE(testsupport::PumpUntil([&] { return field->objId != 0; }));
    const auto frames = server.FramesWithId(farm_pb::cmdPlaceHabitatReq);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Field(frames[0].json, "index"), std::to_string(field->index));
    EXPECT_EQ(Field(frames[0].json, "habitatId"), std::to_string(kField));
    EXPECT_EQ(Field(frames[0].json, "x"), std::to_string(free->x));
    EXPECT_EQ(Field(frames[0].json, "y"), std::to_string(free->y));
}

TEST_F(ShopPlacementLoopback, TwoPlacementsOnTheirWayAtOnceEachBindTheirOwnField) {
    server.Control("reply?id=" + std::to_string(farm_pb::cmdPlaceHabitatRsp) + "&delay_ms=300");
    const CellCoord second{free->x - 2, free->y};
    UserInfo::GetUserBaseData()->level = 16;  // room for both fields
    DragFieldTo(*free);
    DragFieldTo(second);
    BaseModel* a = FieldAt(*free);
    BaseModel* b = FieldAt(second);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->index, b->index);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return a->objId != 0 && b->objId != 0; }));
    EXPECT_NE(a->objId, b->objId);
    EXPECT_LT(a->objId, b->objId);  // the server numbers in the order it placed them
}

// The farm on screen switches to a friend's while the player still carries a field out of the
// shop (the friend's farm looked up before the drag, its reply landing during it). The drop on
// the friend's farm, on land free there too, places nothing there, pays nothing and sends no
// place request: the carried field went with the own farm, and the finger's later moves and its
// lift do nothing.
TEST_F(ShopPlacementLoopback, AFieldCarriedWhileTheFarmSwitchesToAFriendsIsNotPlacedThere) {
    const std::int64_t gold = UserInfo::GetAmountInBackpack(10002);
    const std::int64_t count = UserInfo::GetBuildingAmout(*UserInfo::GetFarmData(), kField);
    DragFieldTo(*free, [&] {
        ASSERT_TRUE(Visit(20001));
        ASSERT_FALSE(UserInfo::IsHomeFarm());
        ASSERT_TRUE(ModelCtrl::CheckLandAvailable(MapRect::New(free->x, free->y, 2, 2)));
    });
    Advance(0.5);
    EXPECT_EQ(FieldAt(*free), nullptr);
    EXPECT_EQ(ShopPanel::GetDragProduct(), nullptr);
    EXPECT_FALSE(ShopPanel::IsDragging());
    EXPECT_FALSE(ShopPanel::IsOpen());  // the shop is not the friend's farm's
    EXPECT_FALSE(MainScene::IsMapLock());
    EXPECT_EQ(UserInfo::GetAmountInBackpack(10002), gold);
    EXPECT_EQ(UserInfo::GetBuildingAmout(*UserInfo::GetFarmData(), kField), count);
    EXPECT_TRUE(server.FramesWithId(farm_pb::cmdPlaceHabitatReq).empty());
}

}  // namespace
