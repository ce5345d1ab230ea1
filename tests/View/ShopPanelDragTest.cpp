// Dragging a product out of the build shop onto the farm: when the drag leaves the panel, land
// and animal drops with what is paid, created, counted and sent, the buy pop-up's two ends,
// decorations from stock and by purchase, and construction sites.
#include <gtest/gtest.h>

#include "Common/farm_pb.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/UIRoot.h"
#include "Data/BuildingInfo.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "Model/AnimalModel.h"
#include "Model/DecorateModel.h"
#include "Model/HabitatModel.h"
#include "Model/MillModel.h"
#include "Support/FarmBuilder.h"
#include "Support/ShopFixture.h"
#include "User/UserInfo.h"
#include "View/MainScene.h"
#include "View/MaterialBuyWindow.h"
#include "View/ShopPanel.h"
#include "platform/GestureService.h"
#include "platform/HostLoop.h"
#include "platform/MessageBuffer.h"
#include "platform/PlatformLog.h"
#include "platform/PoolService.h"
#include "platform/SceneGraph.h"
#include "platform/SoundService.h"
#include "platform/UiWidgets.h"

namespace {

constexpr std::int64_t kField = 2101001, kChickenPen = 2101003, kChicken = 2202002, kCowPen = 2101002;
constexpr std::int64_t kWheat = 2201001;
constexpr std::int64_t kPond = 2104006, kWindmill = 2104001, kBakery = 2102001, kFeedmill = 2102003;
const CellCoord kFree{-11, -11};  // free land around it: columns -24..-11, rows -11..-7

class ShopDragTest : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        RecordList<PlacedBuilding> farm;
        farm.push_back(Placed(501, kChickenPen, -20, -11));  // a confirmed chicken pen
        farm.push_back(Placed(502, kCowPen, -26, -11));      // a pen of another kind
        Build(std::move(farm), kFree);
        UserInfo::GetUserBaseData()->level = 20;
        UserInfo::InsertItemToBackpack(10002, 9000);  // 10,000 gold
        ASSERT_TRUE(ModelCtrl::CheckLandAvailable(MapRect::New(kFree.x, kFree.y, 4, 4)));
        ForgetSent();
    }
    static std::string Txt(std::string_view key) { return StringConfig::GetStringByKey(key); }
    static BaseModel* ModelAt(CellCoord c, ModelCtrl::List list) {
        for (BaseModel* m : ModelCtrl::GetList(list))
            if (m->rect.x == c.x && m->rect.y == c.y) return m;
        return nullptr;
    }
    static HabitatModel* Pen(std::int64_t objId) {
        for (BaseModel* m : ModelCtrl::GetList(ModelCtrl::List::Habitat))
            if (m->objId == objId) return static_cast<HabitatModel*>(m);
        return nullptr;
    }
};

// ---- when the drag leaves the panel --------------------------------------------------------------

struct LeaveCase {
    const char* name;
    Vec2 move;
    bool leaves;
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }


class ShopDragLeave : public ShopDragTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(ShopDragLeave, ThirtyPixelsRightAndAtLeastAsFarAsUpOrDown) {
    const LeaveCase& c = GetParam();
    ASSERT_TRUE(OpenAt(kField));
    Press(kField);
    EXPECT_TRUE(MainScene::IsMapLock());
    DragTo(panelPoint, panelPoint + c.move, 1);
    EXPECT_TRUE(ShopPanel::IsDragging());
    EXPECT_EQ(ShopPanel::GetDragProduct() != nullptr, c.leaves);
    EXPECT_EQ(ShopPanel::IsOpen(), !c.leaves);
    EXPECT_EQ(ShopPanel::IsPlace(), c.leaves);
    Release(panelPoint + c.move);
    EXPECT_FALSE(ShopPanel::IsDragging());
    EXPECT_FALSE(MainScene::IsMapLock());
    EXPECT_TRUE(ShopPanel::IsOpen());
    EXPECT_FALSE(ShopPanel::IsPlace());
}

INSTANTIATE_TEST_SUITE_P(Steps, ShopDragLeave,
                         ::testing::Values(LeaveCase{"TwentyNineRight", {29, 0}, false},
                                           LeaveCase{"ThirtyRightThirtyDown", {30, -30}, true},
                                           LeaveCase{"ThirtyRightThirtyOneDown", {30, -31}, false},
                                           LeaveCase{"Left", {-60, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopDragTest, ADragThatStaysInThePanelLeavesTheListWhereItStood) {
    ASSERT_TRUE(OpenAt(kField));
    SceneObject* content = Hud("ShopPanel/ContentPanel/ProductList/Viewport/Content");
    content->SetAnchoredPosition({0, 40});
    Press(kField);
    DragTo(panelPoint, panelPoint + Vec2{0, 120});
    content->SetAnchoredPosition({0, 160});  // the list scrolled with the finger
    Release(panelPoint + Vec2{0, 120});
    EXPECT_EQ(content->AnchoredPosition().y, 40);
    EXPECT_TRUE(ShopPanel::IsOpen());
    EXPECT_EQ(Sent(farm_pb::cmdPlaceHabitatReq).size(), 0u);
}

// ---- land drops ---------------------------------------------------------------------------------------

struct LandCase {
    const char* name;
    CellCoord cell;
    bool placed;
};
void PrintTo(const LandCase& c, std::ostream* os) { *os << c.name; }


class ShopLandDrop : public ShopDragTest, public ::testing::WithParamInterface<LandCase> {};

TEST_P(ShopLandDrop, PaysCreatesCountsAndSendsOrRefuses) {
    const LandCase& c = GetParam();
    const std::int64_t gold = Gold();
    const std::int64_t index = UserInfo::GetOpIndex() + 1;
    ASSERT_TRUE(OpenAt(kChickenPen));
    Press(kChickenPen);
    DragOut(ScreenOf(kFree));
    Release(ScreenOf(c.cell));
    EXPECT_EQ(Gold(), c.placed ? gold - 200 : gold);
    EXPECT_EQ(Count(kChickenPen), c.placed ? 1 : 0);
    BaseModel* pen = ModelAt(c.cell, ModelCtrl::List::Habitat);
    EXPECT_EQ(pen && pen->id == kChickenPen && pen->objId == 0, c.placed);
    EXPECT_EQ(SceneToast(), c.placed ? "" : Txt("scene_land_occupied"));
    EXPECT_EQ(ShopPanel::GetDragProduct(), nullptr);
    EXPECT_TRUE(ShopPanel::IsOpen());  // the shop slides back in either way
    EXPECT_FALSE(ShopPanel::IsPlace());
    EXPECT_FALSE(ModelCtrl::IsPlayDragModelAnim());
    const auto sent = Sent(farm_pb::cmdPlaceHabitatReq);
    ASSERT_EQ(sent.size(), c.placed ? 1u : 0u);
    if (c.placed) {
        farm_pb::PlaceHabitatReq req;
        ASSERT_TRUE(req.ParseFromString(sent[0].payload));
        EXPECT_EQ(req.index(), index);
        EXPECT_EQ(pen->index, index);
        EXPECT_EQ(req.habitatid(), kChickenPen);
        EXPECT_EQ(req.x(), c.cell.x);
        EXPECT_EQ(req.y(), c.cell.y);
        EXPECT_EQ(ShopPanel::GetLateSelectItemId(), kChickenPen);
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, ShopLandDrop,
                         ::testing::Values(LandCase{"Free", kFree, true},
                                           LandCase{"Occupied", {-21, -10}, false},      // over the chicken pen
                                           LandCase{"LeavingTheGrid", {0, 60}, false}),  // the top row is off the grid
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopDragTest, OffTheGridThePreviewKeepsItsLastCellAndShowsInvalid) {
    ASSERT_TRUE(OpenAt(kChickenPen));
    Press(kChickenPen);
    DragOut(ScreenOf(kFree));
    SceneObject* preview = ShopPanel::GetDragProduct();
    ASSERT_TRUE(preview);
    const Vec2 at = preview->AnchoredPosition();
    EXPECT_EQ(at, *MapCtrl::GetPosByCellCoord(kFree.x, kFree.y));
    EXPECT_TRUE(ModelCtrl::IsDraggingLandAvailable());
    Gesture g;
    g.position = ScreenOf({0, 60});
    ShopPanel::On_Drag(g);
    EXPECT_EQ(preview->AnchoredPosition(), at);
    EXPECT_FALSE(ModelCtrl::IsDraggingLandAvailable());
    Release(ScreenOf(kFree));
    EXPECT_EQ(Count(kChickenPen), 1);
}

// ---- animal drops -------------------------------------------------------------------------------------

TEST_F(ShopDragTest, AnAnimalGoesHungryIntoAFreePlaceOfItsPenWithItsOwnIndex) {
    HabitatModel* pen = Pen(501);
    ASSERT_TRUE(pen);
    const std::int64_t gold = Gold();
    const std::int64_t index = UserInfo::GetOpIndex() + 1;
    DragOnto(kChicken, {pen->rect.x, pen->rect.y});
    ASSERT_EQ(pen->GetDependModels().size(), 1u);
    auto* animal = static_cast<AnimalModel*>(pen->GetDependModels().front());
    EXPECT_EQ(animal->id, kChicken);
    EXPECT_EQ(animal->index, index);
    EXPECT_EQ(Gold(), gold - 50);
    EXPECT_EQ(Count(kChicken), 1);
    const auto sent = Sent(farm_pb::cmdPlantAnimalReq);
    ASSERT_EQ(sent.size(), 1u);
    farm_pb::PlantAnimalReq req;
    ASSERT_TRUE(req.ParseFromString(sent[0].payload));
    EXPECT_EQ(req.index(), index);
    EXPECT_EQ(req.objid(), 501);
    EXPECT_EQ(req.animalid(), kChicken);
}

enum class PenKind { None, OtherKind, Full, Unconfirmed };
struct AnimalCase {
    const char* name;
    PenKind pen;
    bool validTint;
};
void PrintTo(const AnimalCase& c, std::ostream* os) { *os << c.name; }


class ShopAnimalRefused : public ShopDragTest, public ::testing::WithParamInterface<AnimalCase> {};

TEST_P(ShopAnimalRefused, ShowsTheWrongPlaceToastAndPaysNothing) {
    const AnimalCase& c = GetParam();
    CellCoord cell = kFree;
    if (c.pen == PenKind::OtherKind) cell = {Pen(502)->rect.x, Pen(502)->rect.y};
    if (c.pen == PenKind::Full || c.pen == PenKind::Unconfirmed) {
        HabitatModel* pen = Pen(501);
        cell = {pen->rect.x, pen->rect.y};
        if (c.pen == PenKind::Unconfirmed) pen->objId = 0;
        for (int i = 0; c.pen == PenKind::Full && i < pen->info->slot_min; ++i) {
            SceneObject* o = FarmBuilder::MakeObject(kChicken);
            AnimalModel* a = AnimalModel::CreateAnimalModel(o, kChicken, 0, 900 + i, 0, cell.x, cell.y, false);
            ASSERT_TRUE(a && pen->AddDependModel(a, 0));
        }
    }
    const std::int64_t gold = Gold();
    ASSERT_TRUE(OpenAt(kChicken));
    Press(kChicken);
    DragOut(ScreenOf(cell));
    EXPECT_EQ(ModelCtrl::IsDraggingLandAvailable(), c.validTint);
    Release(ScreenOf(cell));
    EXPECT_EQ(SceneToast(), Txt("scene_land_animal_put_wrong"));
    EXPECT_EQ(Gold(), gold);
    EXPECT_EQ(Count(kChicken), 0);
    EXPECT_EQ(Sent(farm_pb::cmdPlantAnimalReq).size(), 0u);
    EXPECT_TRUE(ShopPanel::IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Pens, ShopAnimalRefused,
                         ::testing::Values(AnimalCase{"NoPen", PenKind::None, false},
                                           AnimalCase{"OtherKind", PenKind::OtherKind, false},
                                           AnimalCase{"Full", PenKind::Full, true},
                                           AnimalCase{"NotConfirmedYet", PenKind::Unconfirmed, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pen whose count leaves room but whose places are all taken refuses the dropped animal: the
// animal is unregistered before its object goes back to the pool, and nothing is asked of the
// server for it.
TEST_F(ShopDragTest, AnAnimalThePenFindsNoPlaceForLeavesTheRegistryWithItsObject) {
    HabitatModel* pen = Pen(501);
    ASSERT_TRUE(pen);
    while (pen->GetIdlePos() != 0) {}  // every place marked taken, no animal in the pen
    ASSERT_TRUE(pen->GetDependModels().empty());
    DragOnto(kChicken, {pen->rect.x, pen->rect.y});
    EXPECT_TRUE(PlatformLog::Contains("found no place in its pen"));
    EXPECT_TRUE(ModelCtrl::GetList(ModelCtrl::List::Animal).empty());
    EXPECT_TRUE(pen->GetDependModels().empty());
    EXPECT_EQ(PoolService::Find("AnimalPool")->SpawnedCount("AnimalChicken"), 0u);
    EXPECT_EQ(Sent(farm_pb::cmdPlantAnimalReq).size(), 0u);
}

TEST_F(ShopDragTest, AnAnimalThatFindsNoFreePlaceInItsPenIsNeitherPaidNorSent) {
    HabitatModel* pen = Pen(501);
    ASSERT_TRUE(pen);
    // The pen's record allows more animals than its prefab has places for, all of them taken.
    BuildingInfo::GetMutableInfoById(kChickenPen)->slot_min = 100;
    for (int i = 0; i < 100; ++i) {
        SceneObject* o = FarmBuilder::MakeObject(kChicken);
        AnimalModel* a = AnimalModel::CreateAnimalModel(o, kChicken, 0, 900 + i, 0, pen->rect.x, pen->rect.y, false);
        ASSERT_TRUE(a);
        if (!pen->AddDependModel(a, 0)) {
            ModelCtrl::RemoveModel(a);
            break;
        }
    }
    const std::size_t animals = pen->GetDependModels().size();
    ASSERT_LT(animals, 100u);
    const std::int64_t gold = Gold();
    DragOnto(kChicken, {pen->rect.x, pen->rect.y});
    EXPECT_EQ(pen->GetDependModels().size(), animals);
    EXPECT_EQ(Gold(), gold);  // the drop was not placed: nothing is taken
    EXPECT_EQ(Count(kChicken), 0);
    EXPECT_EQ(Sent(farm_pb::cmdPlantAnimalReq).size(), 0u);
    EXPECT_TRUE(ShopPanel::IsOpen());
}

// ---- the buy pop-up ---------------------------------------------------------------------------------

class ShopBuyPopUp : public ShopDragTest {
protected:
    // Two confirmed water pieces; the pond is dragged beside the first (its right-back neighbour).
    void SetUp() override {
        ShopDragTest::SetUp();
        RecordList<PlacedBuilding> farm;
        farm.push_back(Placed(601, kPond, -12, -10));
        farm.push_back(Placed(602, kPond, -11, -10));
        Build(std::move(farm), kFree);
        water = static_cast<DecorateModel*>(ModelAt({-12, -10}, ModelCtrl::List::Decorate));
        ASSERT_TRUE(water);
        shapeBefore = Shape(water->m_tObj);
        // The pond costs five wheat here, which the player lacks and may buy for diamonds.
        BuildingInfo::GetMutableInfoById(kPond)->consume = ConsumeList{{kWheat, 5}};
        UserInfo::InsertItemToBackpack(10001, 1000);
        ASSERT_EQ(UserInfo::GetAmountInBackpack(kWheat), 0);
    }
    static int Shape(SceneObject* o) {
        for (int k = 1; k <= 16; ++k)
            if (SceneObject* s = o->Find("model_" + std::to_string(k)); s && s->ActiveSelf()) return k;
        return 0;
    }
    MaterialBuyWindow* DropPond() {
        if (!OpenAt(kPond)) {
            ADD_FAILURE() << "no row for the pond";
            return nullptr;
        }
        Press(kPond);
        DragOut(ScreenOf(cell));
        EXPECT_NE(Shape(water->m_tObj), shapeBefore);  // the neighbour joined the carried piece
        Release(ScreenOf(cell));
        Advance(0.1);
        return UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    }
    DecorateModel* water = nullptr;
    int shapeBefore = 0;
    const CellCoord cell{-12, -11};
};

TEST_F(ShopBuyPopUp, ClosingItPlacesAndPaysNothingAndTheNeighboursGoBack) {
    MaterialBuyWindow* window = DropPond();
    ASSERT_TRUE(window);
    EXPECT_TRUE(Shown("PopUpRoot/MaterialBuyWindow"));
    EXPECT_FALSE(ShopPanel::IsOpen());  // the shop waits for the pop-up
    EXPECT_TRUE(ShopPanel::IsPlace());
    EXPECT_EQ(Shape(water->m_tObj), shapeBefore);
    window->cancelBtnClick();
    EXPECT_TRUE(ShopPanel::IsOpen());
    EXPECT_FALSE(ShopPanel::IsPlace());
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kWheat), 0);
    EXPECT_EQ(ModelAt(cell, ModelCtrl::List::Decorate), nullptr);
    EXPECT_EQ(Sent(farm_pb::cmdPlaceAdorningReq).size(), 0u);
    EXPECT_EQ(ShopPanel::GetLateSelectItemId(), 0);
}

TEST_F(ShopBuyPopUp, BuyingPlacesThePieceWhichTakesItsShapeAndReshapesItsNeighbours) {
    MaterialBuyWindow* window = DropPond();
    ASSERT_TRUE(window);
    window->BuyBtnClick();
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kWheat), 0);  // the five bought, then paid
    auto* piece = static_cast<DecorateModel*>(ModelAt(cell, ModelCtrl::List::Decorate));
    ASSERT_TRUE(piece);
    EXPECT_NE(Shape(piece->m_tObj), 0);
    EXPECT_NE(Shape(water->m_tObj), shapeBefore);
    EXPECT_EQ(Sent(farm_pb::cmdPlaceAdorningReq).size(), 1u);
    EXPECT_EQ(Sent(farm_pb::cmdBuyMaterialReq).size(), 1u);
    EXPECT_TRUE(ShopPanel::IsOpen());
    EXPECT_FALSE(ShopPanel::IsPlace());
}

// ---- decorations and workshops ---------------------------------------------------------------------

TEST_F(ShopDragTest, ADecorationFromStockIsFreeThenTheNextOneIsBoughtAtTheNextPrice) {
    DecorateEntry* entry = UserInfo::GetDecorateDataByTypeId(1, kWindmill);
    ASSERT_TRUE(entry);
    entry->amount = 1;
    const BuildingRecord* record = BuildingInfo::GetItemInfoById(kWindmill);
    const std::int64_t price = record->consume->front().count;
    const std::int64_t gold = Gold();
    DragOnto(kWindmill, kFree);
    EXPECT_EQ(Gold(), gold);
    EXPECT_EQ(entry->amount, 0);
    EXPECT_EQ(record->consume->front().count, price);
    SceneObject* row = Row(kWindmill);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->Find("Price")->ActiveSelf());  // the row now shows the price
    EXPECT_FALSE(row->Find("Stock")->ActiveSelf());

    DragOnto(kWindmill, {kFree.x - 3, kFree.y});
    EXPECT_EQ(Gold(), gold - price);
    EXPECT_EQ(entry->purchases, 1);
    EXPECT_EQ(record->consume->front().count, price + record->consume_1->front().count);
    EXPECT_EQ(Sent(farm_pb::cmdPlaceAdorningReq).size(), 2u);
}

TEST_F(ShopDragTest, AWorkshopWithABuildTimeBecomesAConstructionSite) {
    SoundService::ClearPlayed();
    DragOnto(kBakery, kFree);
    auto* mill = static_cast<MillModel*>(ModelAt(kFree, ModelCtrl::List::Mill));
    ASSERT_TRUE(mill);
    EXPECT_TRUE(mill->m_tObj->Find("Building")->ActiveSelf());
    EXPECT_FALSE(mill->m_tObj->Find("BuildingEnd")->ActiveSelf());
    EXPECT_EQ(mill->m_tObj->Name(), std::to_string(kBakery));
    EXPECT_EQ(mill->m_tObj->LocalScale().x, 1.5f);  // width 3 / 2
    bool played = false;
    for (const SoundService::PlayedSound& s : SoundService::Played()) played = played || s.clip == "sound_building";
    EXPECT_TRUE(played);
    EXPECT_EQ(Sent(farm_pb::cmdPlaceWorkshopReq).size(), 1u);

    BuildingInfo::GetMutableInfoById(kFeedmill)->production_time = 0;  // an instant workshop
    DragOnto(kFeedmill, {kFree.x - 4, kFree.y});  // no build time: finished at once
    auto* feedmill = static_cast<MillModel*>(ModelAt({kFree.x - 4, kFree.y}, ModelCtrl::List::Mill));
    ASSERT_TRUE(feedmill);
    EXPECT_EQ(feedmill->m_tObj->Find("Building"), nullptr);
}

TEST_F(ShopDragTest, PlacingTheLastAllowedObjectRedrawsItsRowAtTheLimit) {
    UserInfo::GetUserBaseData()->level = 1;  // one feed mill allowed
    DragOnto(kFeedmill, kFree);
    SceneObject* row = Row(kFeedmill);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Find("Count")->GetComponent<Text>()->text, "1/1");
    EXPECT_FALSE(row->Find("Icon")->GetComponent<DragButton>()->HasPointDown());
}

TEST_F(ShopDragTest, ARowThatNamesNoProductDoesNothing) {
    ASSERT_TRUE(OpenAt(kField));
    SceneObject* row = Row(kField);
    row->SetName("not-an-id");
    ShopPanel::ItemSelected(*row->Find("Icon"));
    DragOut(ScreenOf(kFree));
    EXPECT_EQ(ShopPanel::GetDragProduct(), nullptr);
    Release(ScreenOf(kFree));
    EXPECT_EQ(Sent(farm_pb::cmdPlaceHabitatReq).size(), 0u);
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Warn, "names no product"));
    EXPECT_TRUE(ShopPanel::IsOpen());  // back, ready for the next drag
    EXPECT_FALSE(ShopPanel::IsPlace());
    EXPECT_FALSE(MainScene::IsMapLock());
}

}  // namespace

namespace {

// ---- the list under the finger, and the record it reads --------------------------------------

// The player's finger, through the gesture service: down on the product's icon, up the list by
// more than a row (the list scrolls with it and its rows show other products), then out of the
// panel to the right and over the farm to the cell, and up.
TEST_F(ShopDragTest, TheProductCarriedOutIsTheOneWhoseIconWasPressedThoughTheListScrolledUnderIt) {
    constexpr std::int64_t kFence = 2104007;
    ASSERT_TRUE(OpenAt(kFence));
    SceneObject* row = Row(kFence);
    const Camera* cam = UIRoot::Instance().uiCamera->GetComponent<Camera>();
    const Vec3 s = cam->WorldToScreenPoint(row->Find("Icon")->WorldPosition());
    const Vec2 icon{s.x, s.y};
    auto finger = [](void (*touch)(int, Vec2), Vec2 at) {
        touch(0, at);
        HostLoop::StepFrames(1);
    };
    finger(GestureService::TouchBegin, icon);
    ASSERT_TRUE(MainScene::IsMapLock());  // the icon is held
    finger(GestureService::TouchMove, icon + Vec2{0, 100});
    finger(GestureService::TouchMove, icon + Vec2{0, 200});  // the list scrolled by more than a row
    ASSERT_NE(row->Name(), std::to_string(kFence));          // the held icon's row shows another product
    ASSERT_FALSE(ShopPanel::GetDragProduct());
    finger(GestureService::TouchMove, icon + Vec2{300, 200});  // out of the panel
    ASSERT_TRUE(ShopPanel::GetDragProduct());
    EXPECT_EQ(ShopPanel::GetDragProduct()->Name(), std::to_string(kFence));
    finger(GestureService::TouchMove, ScreenOf(kFree));
    finger(GestureService::TouchEnd, ScreenOf(kFree));

    BaseModel* placed = ModelAt(kFree, ModelCtrl::List::Decorate);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->id, kFence);
    EXPECT_EQ(Count(kFence), 1);
    const auto sent = Sent(farm_pb::cmdPlaceAdorningReq);
    ASSERT_EQ(sent.size(), 1u);
    farm_pb::PlaceAdorningReq req;
    ASSERT_TRUE(req.ParseFromString(sent[0].payload));
    EXPECT_EQ(req.id(), kFence);
    EXPECT_EQ(ShopPanel::GetLateSelectItemId(), kFence);
    EXPECT_TRUE(ShopPanel::IsOpen());
    EXPECT_FALSE(MainScene::IsMapLock());
}

// A second finger while the held icon's finger scrolls the list ends that drag: nothing is
// carried out when the first finger then goes right, and at its release the map is unlocked,
// the list stands where it stood and the icon is shown again.
TEST_F(ShopDragTest, ASecondFingerDuringTheDragInThePanelEndsItWithoutCarryingAnything) {
    ASSERT_TRUE(OpenAt(kField));
    SceneObject* row = Row(kField);
    SceneObject* content = Shop("ContentPanel/ProductList/Viewport/Content");
    const float y = content->AnchoredPosition().y;
    const Camera* cam = UIRoot::Instance().uiCamera->GetComponent<Camera>();
    const Vec3 s = cam->WorldToScreenPoint(row->Find("Icon")->WorldPosition());
    const Vec2 icon{s.x, s.y};
    auto finger = [](void (*touch)(int, Vec2), int f, Vec2 at) {
        touch(f, at);
        HostLoop::StepFrames(1);
    };
    finger(GestureService::TouchBegin, 0, icon);
    finger(GestureService::TouchMove, 0, icon + Vec2{0, 100});
    finger(GestureService::TouchMove, 0, icon + Vec2{0, 200});
    finger(GestureService::TouchBegin, 1, {1000, 400});
    finger(GestureService::TouchEnd, 1, {1000, 400});
    finger(GestureService::TouchMove, 0, icon + Vec2{300, 200});
    EXPECT_FALSE(ShopPanel::GetDragProduct());
    finger(GestureService::TouchEnd, 0, icon + Vec2{300, 200});
    EXPECT_FALSE(ShopPanel::IsDragging());
    EXPECT_FALSE(MainScene::IsMapLock());
    EXPECT_TRUE(ShopPanel::IsOpen());
    EXPECT_EQ(content->AnchoredPosition().y, y);
    EXPECT_TRUE(row->Find("Icon")->ActiveSelf());
    EXPECT_EQ(Sent(farm_pb::cmdPlaceHabitatReq).size(), 0u);
}

// Going home decodes the own record anew and frees the one the shown decorations were read
// from; the opening that scrolls to the last placed decoration keeps its list, whose rows then
// draw from the record now held.
TEST_F(ShopDragTest, TheDecorationRowsReadTheOwnRecordDecodedWhenGoingHome) {
    DragOnto(kWindmill, kFree);  // bought: the last placed product
    ASSERT_EQ(ShopPanel::GetLateSelectItemId(), kWindmill);
    ShopPanel::CloseShopPanel();
    Advance(0.3);

    farm_pb::LookupOtherdataRsp home;
    home.set_result(0);
    home.set_timestamp(1000);
    farm_pb::userdata* own = home.mutable_data();
    own->mutable_base()->set_uid(kOwnUid);
    own->mutable_base()->set_level(20);
    own->mutable_base()->set_iconid(3);
    auto* gold = own->mutable_backpack()->add_backpack();
    gold->set_itemid(10002);
    gold->set_amount(5000);
    auto* guide = own->mutable_tutorialdata()->add_nodes();
    guide->set_id(static_cast<int>(TutorialIndex::TutorialReward));
    guide->set_index(1);
    auto* piece = own->mutable_adorningdata()->add_nodes();
    piece->set_id(static_cast<int>(kWindmill));
    piece->set_amount(2);  // two in stock now
    piece->set_purchases(1);
    Network::Start();
    MessageBuffer frame(home.SerializeAsString());
    Network::OnSocket(farm_pb::cmdLookupOtherdataRsp, frame);
    Network::ResetForTests();
    ASSERT_EQ(UserInfo::GetDecorateDataByTypeId(1, kWindmill)->amount, 2);

    ShopPanel::OpenShopPanel();  // scrolls to the windmill on the list it shows
    Advance(0.7);
    SceneObject* content = Hud("ShopPanel/ContentPanel/ProductList/Viewport/Content");
    auto* grid = content->GetComponent<InfinityGridLayoutGroup>();
    content->SetAnchoredPosition({0, grid->ScrollRange()});  // every later fill of the rows
    Advance(0.05);
    content->SetAnchoredPosition({0, 0});
    Advance(0.05);
    SceneObject* row = Row(kWindmill);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->Find("Stock")->ActiveSelf());
    EXPECT_EQ(row->Find("Stock/Text")->GetComponent<Text>()->text, "2");
    EXPECT_FALSE(row->Find("Price")->ActiveSelf());
}

// ---- fences -------------------------------------------------------------------------------------------

TEST_F(ShopDragTest, AFenceJoinsAConfirmedNeighbourWhileOverItsCellAndTakesTheJointBackOnARefusedDrop) {
    constexpr std::int64_t kFence = 2104007;
    const CellCoord standing{-12, -10}, beside{-11, -10}, away{-11, -8};
    RecordList<PlacedBuilding> farm;
    farm.push_back(Placed(701, kFence, standing.x, standing.y));
    farm.push_back(Placed(702, kWindmill, -16, -10));
    Build(std::move(farm), kFree);
    SceneObject* joint = ModelAt(standing, ModelCtrl::List::Decorate)->m_tObj->Find("model_right");
    ASSERT_TRUE(joint);
    const bool before = joint->ActiveSelf();

    ASSERT_TRUE(OpenAt(kFence));
    Press(kFence);
    DragOut(ScreenOf(beside));  // the standing piece is the carried one's left-back neighbour
    EXPECT_TRUE(joint->ActiveSelf());
    Gesture g;
    g.position = ScreenOf(away);
    ShopPanel::On_Drag(g);
    EXPECT_EQ(joint->ActiveSelf(), before);
    g.position = ScreenOf(beside);
    ShopPanel::On_Drag(g);
    EXPECT_TRUE(joint->ActiveSelf());
    Release(ScreenOf({-16, -10}));  // onto the windmill
    EXPECT_EQ(SceneToast(), Txt("scene_land_occupied"));
    EXPECT_EQ(joint->ActiveSelf(), before);
    EXPECT_EQ(Count(kFence), 0);
}

// The carried piece's own joints and shape are drawn on the preview, which has no model yet.
TEST_F(ShopDragTest, TheCarriedFenceShowsItsOwnJointsTowardTheConfirmedPiecesInFrontOfIt) {
    constexpr std::int64_t kFence = 2104007;
    const CellCoord over{-12, -9}, away{-15, -8};
    RecordList<PlacedBuilding> farm;
    farm.push_back(Placed(711, kFence, -12, -10));  // in front of `over` on its left
    farm.push_back(Placed(712, kFence, -11, -9));   // in front of it on its right
    Build(std::move(farm), kFree);
    ASSERT_TRUE(OpenAt(kFence));
    Press(kFence);
    DragOut(ScreenOf(away));
    SceneObject* preview = ShopPanel::GetDragProduct();
    ASSERT_TRUE(preview);
    auto shown = [preview](const char* joint) {
        const SceneObject* j = preview->Find(joint);
        return j && j->ActiveSelf();
    };
    EXPECT_FALSE(shown("model_left"));
    EXPECT_FALSE(shown("model_right"));
    Gesture g;
    g.position = ScreenOf(over);
    ShopPanel::On_Drag(g);
    EXPECT_TRUE(shown("model_left"));
    EXPECT_TRUE(shown("model_right"));
    g.position = ScreenOf(away);
    ShopPanel::On_Drag(g);
    EXPECT_FALSE(shown("model_left"));
    EXPECT_FALSE(shown("model_right"));
    Release(ScreenOf(away));
}

TEST_F(ShopDragTest, TheCarriedPondTakesTheShapeOfTheWaterAroundItAndLeavesItsNeighboursAsTheyWere) {
    const CellCoord beside{-12, -9}, away{-15, -8};
    RecordList<PlacedBuilding> farm;
    farm.push_back(Placed(721, kPond, -12, -10));  // in front of `beside` on its left
    Build(std::move(farm), kFree);
    SceneObject* standing = ModelAt({-12, -10}, ModelCtrl::List::Decorate)->m_tObj;
    auto shape = [](const SceneObject* o) {
        for (int k = 1; k <= 16; ++k)
            if (const SceneObject* s = o->Find("model_" + std::to_string(k)); s && s->ActiveSelf()) return k;
        return 0;
    };
    const int alone = shape(standing);
    ASSERT_TRUE(OpenAt(kPond));
    Press(kPond);
    DragOut(ScreenOf(away));
    SceneObject* preview = ShopPanel::GetDragProduct();
    ASSERT_TRUE(preview);
    EXPECT_EQ(shape(preview), alone);  // no water around either
    Gesture g;
    g.position = ScreenOf(beside);
    ShopPanel::On_Drag(g);
    EXPECT_NE(shape(preview), alone);
    EXPECT_NE(shape(standing), alone);
    g.position = ScreenOf(away);
    ShopPanel::On_Drag(g);
    EXPECT_EQ(shape(preview), alone);
    EXPECT_EQ(shape(standing), alone);
    Release(ScreenOf(away));
}

// ---- the guide's field ------------------------------------------------------------------------------

TEST_F(ShopDragTest, DuringThePlantFieldStageAFieldOffTheGuidesSlotsIsRefusedAndTheGuideRunsAgain) {
    SetGuide(TutorialIndex::TutorialReward, 0);
    SetGuide(TutorialIndex::PlantField, 1);
    const std::int64_t gold = Gold();
    DragOnto(kField, kFree);  // the scene has no guide slots here
    EXPECT_EQ(SceneToast(), "请摆放到指定位置");
    EXPECT_EQ(Gold(), gold);
    EXPECT_EQ(Count(kField), 0);
    EXPECT_TRUE(ShopPanel::IsOpen());
}

TEST_F(ShopDragTest, AFieldBoughtThroughThePopUpSkipsTheGuidesSlotTest) {
    SetGuide(TutorialIndex::TutorialReward, 0);
    SetGuide(TutorialIndex::PlantField, 1);
    BuildingInfo::GetMutableInfoById(kField)->consume = ConsumeList{{kWheat, 2}};
    UserInfo::InsertItemToBackpack(10001, 1000);
    DragOnto(kField, kFree);
    Advance(0.1);
    auto* window = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    ASSERT_TRUE(window);
    window->BuyBtnClick();
    EXPECT_EQ(Count(kField), 1);
    EXPECT_TRUE(ModelAt(kFree, ModelCtrl::List::Habitat));
    EXPECT_EQ(Sent(farm_pb::cmdPlaceHabitatReq).size(), 1u);
}

// ---- an animal through the pop-up ----------------------------------------------------------------

TEST_F(ShopDragTest, AnAnimalBoughtForAPenThatLostItsServerIdMeanwhileIsNotPlaced) {
    BuildingInfo::GetMutableInfoById(kChicken)->consume = ConsumeList{{kWheat, 3}};
    UserInfo::InsertItemToBackpack(10001, 1000);
    HabitatModel* pen = Pen(501);
    DragOnto(kChicken, {pen->rect.x, pen->rect.y});
    Advance(0.1);
    auto* window = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    ASSERT_TRUE(window);
    pen->objId = 0;  // the farm was rebuilt from a record without it, say
    window->BuyBtnClick();
    EXPECT_TRUE(pen->GetDependModels().empty());
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kWheat), 0);  // nothing bought
    EXPECT_EQ(Sent(farm_pb::cmdBuyMaterialReq).size(), 0u);
    EXPECT_EQ(Sent(farm_pb::cmdPlantAnimalReq).size(), 0u);
    EXPECT_TRUE(ShopPanel::IsOpen());
}

// The pop-up stays open while the farm on screen switches (a friend's farm from the chat or the
// friend strip; the friend's farm looked up again). Paid for afterwards, it places nothing on
// the friend's farm, whose land and pen of the same kind stand where the drop was, and asks
// nothing of the server: nothing is bought.
TEST_F(ShopDragTest, APopUpPaidForAfterTheFarmSwitchedPlacesNothingOnTheNextFarm) {
    const struct {
        const char* name;
        std::int64_t product;
        CellCoord cell;
        int placeRequest;
    } cases[] = {
        {"a field", kField, kFree, farm_pb::cmdPlaceHabitatReq},
        {"a chicken", kChicken, {-20, -11}, farm_pb::cmdPlantAnimalReq},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoHome();
        RecordList<PlacedBuilding> own;
        own.push_back(Placed(501, kChickenPen, -20, -11));
        Build(std::move(own), kFree);
        BuildingInfo::GetMutableInfoById(c.product)->consume = ConsumeList{{kWheat, 3}};
        UserInfo::InsertItemToBackpack(10001, 1000);
        UserInfo::InsertItemToBackpack(kWheat, -UserInfo::GetAmountInBackpack(kWheat));  // the case before bought some
        DragOnto(c.product, c.cell);
        Advance(0.1);
        auto* window = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
        ASSERT_TRUE(window);
        Visit(UserBase{20002, 20, 2, "Farm 20002", 0});
        for (int look = 0; look < 2; ++look) {  // the friend's farm looked up twice
            RecordList<PlacedBuilding> friends;
            friends.push_back(Placed(701, kChickenPen, -20, -11));
            FarmData visited;
            visited.buildings = std::move(friends);
            MainScene::CreateUserScene(visited);
            Advance(0.05);
        }
        ASSERT_FALSE(UserInfo::IsHomeFarm());
        ForgetSent();
        window->BuyBtnClick();
        Advance(0.1);
        EXPECT_EQ(ModelAt(kFree, ModelCtrl::List::Habitat), nullptr);
        EXPECT_TRUE(ModelCtrl::GetList(ModelCtrl::List::Animal).empty());
        EXPECT_EQ(ModelCtrl::GetList(ModelCtrl::List::Habitat).size(), 1u);
        EXPECT_EQ(Sent(c.placeRequest).size(), 0u);
        EXPECT_EQ(Sent(farm_pb::cmdBuyMaterialReq).size(), 0u);
        EXPECT_EQ(UserInfo::GetAmountInBackpack(kWheat), 0);  // nothing bought
    }
}

// The pop-up stays open across a build of the own farm too (the phone pausing the game reloads
// it, a reconnect ends with it), and what it was to pay for may be gone then: the drop's land
// holds an object of the reloaded record (one whose move away never reached the server, say),
// or the pen the animal was dropped on is a model of the farm before. Paid for then, it takes
// no diamond and buys, places and sends nothing; the land shows as taken, the shop comes back.
struct RebuiltCase {
    const char* name;
    std::int64_t product;
    CellCoord cell;
    int placeRequest;
    const char* toast;  // none: only a log line
};
void PrintTo(const RebuiltCase& c, std::ostream* os) { *os << c.name; }

class ShopPopUpAcrossABuild : public ShopDragTest, public ::testing::WithParamInterface<RebuiltCase> {};

TEST_P(ShopPopUpAcrossABuild, PaidForAfterwardsItBuysAndPlacesNothing) {
    const RebuiltCase& c = GetParam();
    BuildingInfo::GetMutableInfoById(c.product)->consume = ConsumeList{{kWheat, 3}};
    UserInfo::InsertItemToBackpack(10001, 1000);
    DragOnto(c.product, c.cell);
    Advance(0.1);
    auto* window = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
    ASSERT_TRUE(window && window->IsWindowOpen());
    const std::int64_t diamonds = UserInfo::GetDiamondCount();

    RecordList<PlacedBuilding> own;
    own.push_back(Placed(501, kChickenPen, -20, -11));
    own.push_back(Placed(502, kCowPen, -26, -11));
    own.push_back(Placed(503, kWindmill, kFree.x, kFree.y));
    Build(std::move(own), kFree);
    ASSERT_TRUE(UserInfo::IsHomeFarm());
    ForgetSent();
    window->BuyBtnClick();
    Advance(0.1);
    EXPECT_FALSE(window->IsWindowOpen());
    EXPECT_EQ(UserInfo::GetDiamondCount(), diamonds);
    EXPECT_EQ(UserInfo::GetAmountInBackpack(kWheat), 0);
    EXPECT_EQ(Sent(farm_pb::cmdBuyMaterialReq).size(), 0u);
    EXPECT_EQ(Sent(c.placeRequest).size(), 0u);
    EXPECT_EQ(ModelAt(kFree, ModelCtrl::List::Habitat), nullptr);
    EXPECT_TRUE(ModelCtrl::GetList(ModelCtrl::List::Animal).empty());
    EXPECT_EQ(Count(c.product), 0);
    EXPECT_EQ(SceneToast(), c.toast ? Txt(c.toast) : "");
    EXPECT_TRUE(ShopPanel::IsOpen());
    EXPECT_FALSE(ShopPanel::IsPlace());
}

INSTANTIATE_TEST_SUITE_P(
    Subjects, ShopPopUpAcrossABuild,
    ::testing::Values(RebuiltCase{"LandTaken", kField, kFree, farm_pb::cmdPlaceHabitatReq,
                                  "scene_land_occupied"},
                      RebuiltCase{"PenRebuilt", kChicken, {-20, -11}, farm_pb::cmdPlantAnimalReq, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The same pop-up answered on the friend's farm, bought or closed: the shop, hidden there, does
// not open again behind the HUD, so it holds no lock over the friend's farm, whose touches at the
// screen's left (where the open panel stands) reach the farm.
TEST_F(ShopDragTest, APopUpAnsweredOnAFriendsFarmLeavesTheShopClosedAndTheFarmsTouchesFree) {
    const struct {
        const char* name;
        bool buy;
    } cases[] = {{"bought", true}, {"closed", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoHome();
        Build(RecordList<PlacedBuilding>{}, kFree);
        BuildingInfo::GetMutableInfoById(kField)->consume = ConsumeList{{kWheat, 3}};
        UserInfo::InsertItemToBackpack(10001, 1000);
        UserInfo::InsertItemToBackpack(kWheat, -UserInfo::GetAmountInBackpack(kWheat));
        DragOnto(kField, kFree);
        Advance(0.1);
        auto* window = UIPage::FindPage<MaterialBuyWindow>(MaterialBuyWindow::kPageName);
        ASSERT_TRUE(window);
        ASSERT_FALSE(ShopPanel::IsOpen());
        Visit(UserBase{20002, 20, 2, "Farm 20002", 0});
        MainScene::CreateUserScene(FarmData{});
        Advance(0.05);
        if (c.buy)
            window->BuyBtnClick();
        else
            window->cancelBtnClick();
        Advance(0.5);
        EXPECT_FALSE(ShopPanel::IsOpen());
        EXPECT_FALSE(ShopPanel::IsPlace());
        EXPECT_EQ(MainScene::GetLockArea("ShopPanel"), MainScene::LockArea{});
        EXPECT_FALSE(MainScene::IsInLockArea({50, 375}));
    }
}

}  // namespace

namespace {

TEST_F(ShopDragTest, ADragOutOfThePanelClearsTheShownTabsBadgeWithoutScrolling) {
    ShopPanel::OpenShopPanel();
    ShopPanel::CloseShopPanel();
    ShopPanel::AddUpgradeUnLockInfo(kChickenPen, 1);
    ASSERT_TRUE(OpenAt(kField));  // a later opening: the badge stays
    ASSERT_EQ(ShopPanel::GetUnLockTable()[0].count, 1);
    Press(kField);
    DragOut(ScreenOf(kFree));
    EXPECT_EQ(ShopPanel::GetUnLockTable()[0].count, 0);
    EXPECT_EQ(ShopPanel::GetTotalUnLock(), 0);
    EXPECT_EQ(ShopPanel::GetTargetId(), 0);
    EXPECT_EQ(ShopPanel::GetPulsingIcon(), nullptr);
    Release(ScreenOf(kFree));
}

}  // namespace
