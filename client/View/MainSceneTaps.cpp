// The farm scene's tap dispatch: what a release over the touched object opens (the scene
// buildings, the buyers, obstacles and wastelands) and what a simple tap on the selected object
// opens (fields, pens, workshops and fruit trees), with the action panel each row shows.
#include <algorithm>
#include <any>
#include <optional>
#include <string>
#include <vector>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/SectorPanelCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UnLockCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/ItemInfo.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "Model/CropTreeModel.h"
#include "Model/FruitTreeModel.h"
#include "Model/HabitatModel.h"
#include "Model/MillModel.h"
#include "Model/MineModel.h"
#include "Model/NpcModel.h"
#include "Model/WastelandModel.h"
#include "User/FriendInfo.h"
#include "User/UserInfo.h"
#include "View/CommunityWindow.h"
#include "View/MailBoxWindow.h"
#include "View/MainSceneState.h"
#include "View/NpcBuyWindow.h"
#include "View/OrderBoard.h"
#include "View/PlayerInfoWindow.h"
#include "View/RoadsideStallWindow.h"
#include "View/ShipLoadWindow.h"
#include "View/ShipRankWindow.h"
#include "View/ShipWaitWindow.h"
#include "View/ShopPanel.h"
#include "View/StorageWindow.h"
#include "View/TelephoneBoothWindow.h"
#include "View/WastelandOpenWindow.h"

using namespace MainSceneState;

namespace {

// Turns taps on farm objects into pages, action panels, countdowns, toasts or server requests. A
// release runs down the id and type tests of TouchUpDispatch, where a matching row whose system is
// unlocked ends the search; a simple tap is routed by model type in SimpleTapDispatch. Handlers
// that offer tools or seeds build pages of entries, and most pass them to OpenPanel, which moves
// the camera and shows the panel. Countdowns go to ShowProductStatus, which takes the holder of a
// crop or animal from the shared m_selectModel, so the field or pen must already be selected. On a
// visited farm the ids listed here pass the release dispatch, while fruit trees test for the home
// farm themselves.
constexpr std::int64_t kVisitableBuildings[] = {2301006, 2301007, 2301008, 2301009, 2301012};

// ---- the touch-up dispatch ------------------------------------------------------------------------
// What a release over the touched object opens: the scene buildings, the buyers, obstacles and
// wastelands. Each row of a locked system shows the system's hint at the map point.

Vec2 PanelAnchor(const BaseModel* model);

// Asking has a side effect, the hint, so callers put this after the id or type test in the same
// condition: short-circuiting keeps a tap on one building from raising another system's hint.
bool Unlocked(std::int64_t system, Vec2 mapPos) {
    return UnLockCtrl::CheckUnLock(system, true, UnlockHintKind::SceneHint, Vec3{mapPos.x, mapPos.y, 0});
}

void GuideToast(Vec2 mapPos) { MainScene::ShowSceneToast(mapPos, StringConfig::GetStringByKey("guide_desc_26")); }

void PlayOnce(BaseModel* model, std::string_view action) { model->PlayAction(action, false); }

// The order of the tests matters: tutorial first, then a waiting reward, then the absent cart, and
// the board last. With a reward waiting and cart status 1, nothing is collected: 2301004 ignores
// the tap, while 2301003 still opens the board.
void OrderBoardTap(BaseModel* model, Vec2 screenPos, Vec2 mapPos) {
    if (!UserInfo::IsTutorialOrderBoardCanOpen()) return GuideToast(mapPos);
    const int cart = MainScene::GetOrderStatus();
    if (UserInfo::IsExistRewardOrder() && cart != 1) {
        MainScene::CollectOrderReward(screenPos);
        CoroutineRunner::Start(&m_taskOwner, MainScene::SetRabbitNormalStatus());
        return;
    }
    if (model->id == 2301004 && cart == 1) return;  // the cart is away
    UIPage::ShowPage(OrderBoard::kPageName, &OrderBoard::LoadFinish);
}

// Minerals lying ready are collected before any tool is offered. A model that is not a MineModel,
// or a mine with nothing to collect, gets the tool panel if its record names tools. The click
// action and the sound follow in each case.
void MineTap(BaseModel* model, Vec2 screenPos) {
    auto* mine = dynamic_cast<MineModel*>(model);
    if (mine && !mine->m_allMinerals.empty()) {
        mine->CollectMineral(screenPos);
    } else if (model->info) {
        std::vector<SectorPageEntry> tools;
        // Indexes count the entries kept, not the positions in product_ids, so an empty slot
        // leaves no gap: ids of A, none, B give A index 1 and B index 2.
        for (const std::optional<std::int64_t>& id : model->info->product_ids)
            if (id) tools.push_back(Entry(static_cast<int>(tools.size()) + 1, *id, *id));
        if (!tools.empty()) {
            SectorPages pages(1);
            pages[0] = std::move(tools);
            OpenPanel(model, SectorOperType::Mine, std::move(pages), 1);
        }
    }
    PlayOnce(model, "action_click");
    SoundCtrl::PlayMusic("sound_building");
}

// The boat's state picks the page: 10 opens the waiting page on the home farm, 11 opens the
// loading page at home and on a visit. Other states, and absent boat data, which counts as state
// 0, open nothing.
void ShipTap(BaseModel* model, Vec2 mapPos) {
    const UserDataPtr shown = UserInfo::GetCurUserData();
    const std::optional<std::int64_t> npc = FriendInfo::SystemNpcFriend();
    // On the system NPC's farm the ship does not react at all; this comes before the unlock tests,
    // so no hint is asked for there either.
    if (shown && npc && shown->userbase.uid == *npc) return;
    const bool home = UserInfo::IsHomeFarm();
    // A visitor's tap on 2301007 ends here while system 6 is locked, before the next line can ask
    // for the hint at the map point.
    if (!home && model->id == 2301007 && !UnLockCtrl::CheckUnLock(6)) return;
    if (!Unlocked(6, mapPos) || MainScene::GetShipStatus() != 0) return;
    const BoatOrderData* boat = UserInfo::GetBoatorderdata();
    const std::int64_t state = boat ? boat->boatstate : 0;
    if (state == 10 && home) UIPage::ShowPage(ShipWaitWindow::kPageName, &ShipWaitWindow::LoadFinish);
    if (state == 11) UIPage::ShowPage(ShipLoadWindow::kPageName, &ShipLoadWindow::LoadFinish);
}

void ObstacleTap(BaseModel* obstacle, Vec2 mapPos) {
    if (!UserInfo::IsTutorialCanClearObstacle()) return GuideToast(mapPos);
    // The clearing tool is the first consume item, so the record, the list and a first element
    // must all exist before front() is called below.
    if (!obstacle->info || !obstacle->info->consume || obstacle->info->consume->empty()) {
        logWarn("MainScene: obstacle " + std::to_string(obstacle->id) + " names no clearing tool");
        return;
    }
    const std::int64_t tool = obstacle->info->consume->front().itemid;
    // The obstacle becomes the selected object before its panel opens. The other handlers here
    // leave m_selectModel as they find it.
    m_selectModel = ModelCtrl::ModelRef(obstacle);
    OpenPanel(obstacle, SectorOperType::Obstacle, {{Entry(1, tool, tool)}}, 1);
    const std::int64_t id = obstacle->id;
    // 2302009 and 2302012 sound like stone and 2302010 like a pool; any other obstacle id falls
    // through to the tree sound. The pool is also the one obstacle left out of the scale effect
    // below.
    SoundCtrl::PlayMusic(id == 2302009 || id == 2302012 ? "sound_obs_stone"
                         : id == 2302010                ? "sound_obs_pool"
                                                        : "sound_obs_tree");
    if (id != 2302010) CoroutineRunner::Start(&m_taskOwner, MainScene::ClickScaleEffect(obstacle->m_tObj));
}

// The cast relies on the caller having tested mType. A land with no m_front list, or an empty one,
// can be opened straight away; otherwise one open land in the list is enough. With a list of A and
// B where just B is open, the window opens.
void WastelandTap(BaseModel* model, Vec2 mapPos) {
    const auto* land = static_cast<WastelandModel*>(model);
    bool open = !land->m_front || land->m_front->empty();
    if (!open)
        open = std::ranges::any_of(*land->m_front, [](std::int64_t id) { return ModelCtrl::IsWastelandOpen(id); });
    if (open)
        UIPage::ShowPage(WastelandOpenWindow::kPageName, &WastelandOpenWindow::LoadFinish, std::any(model->id));
    else
        MainScene::ShowSceneToast(mapPos, StringConfig::GetStringByKey("wasteland_not_connect_farm"));
}

}  // namespace

// The model must not be null. A locked row does not return: its condition turns false after the
// hint was asked for, and the tests below it still run. Rows that need the tutorial further along
// show the guide toast instead of their page.
void MainSceneState::TouchUpDispatch(BaseModel* model, Vec2 screenPos) {
    if (!UserInfo::IsHomeFarm() && !IsVisitable(model)) return;
    log("MainScene: released over " + std::to_string(model->id));
    // A screen point that maps to no place on the farm ends the tap, since hints and toasts below
    // need a map position.
    const std::optional<Vec2> point = MainScene::GetMapPosByScreenPos(screenPos);
    if (!point) return;
    const Vec2 at = *point;
    const std::int64_t id = model->id;
    const bool guideEnded = UserInfo::IsTutorialEnd();
    if ((id == 2301003 || id == 2301004) && Unlocked(1, at)) return OrderBoardTap(model, screenPos, at);
    if (id == 2301001) {
        if (!guideEnded) return GuideToast(at);
        PlayOnce(model, "home_click");
        return UIPage::ShowPage(PlayerInfoWindow::kPageName, &PlayerInfoWindow::LoadFinish);
    }
    if (id == 2301002) {
        if (!guideEnded) return GuideToast(at);
        PlayOnce(model, "storage_click");
        return UIPage::ShowPage(StorageWindow::kPageName, &StorageWindow::LoadFinish, std::any(1));
    }
    if (id == 2301005 && Unlocked(5, at)) return MineTap(model, screenPos);
    // 2301006 goes to ShipTap in any boat state, but 2301007 does so just in state 11. Through
    // 2301007 the loading page is therefore the one page that can open.
    if (id == 2301006 || id == 2301007) {
        const BoatOrderData* boat = UserInfo::GetBoatorderdata();
        if (id == 2301006 || (boat && boat->boatstate == 11)) return ShipTap(model, at);
        return;
    }
    if (id == 2301012 && Unlocked(12, at)) {
        PlayOnce(model, "scene_static_building_click");
        return UIPage::ShowPage(ShipRankWindow::kPageName, &ShipRankWindow::LoadFinish);
    }
    if (id == 2301008 && Unlocked(3, at)) {
        if (!UserInfo::IsTutorialCanOpenCanteen()) return GuideToast(at);
        return UIPage::ShowPage(RoadsideStallWindow::kPageName, &RoadsideStallWindow::LoadFinish);
    }
    // The cast fixes the type held by std::any as NpcModel*. std::any_cast needs that exact type,
    // so passing the BaseModel pointer as it is would make a cast to NpcModel* fail in the
    // receiver.
    if (model->mType == ModelType::Npc && Unlocked(2, at))
        return UIPage::ShowPage(NpcBuyWindow::kPageName, &NpcBuyWindow::LoadFinish,
                                std::any(static_cast<NpcModel*>(model)));
    // The click action plays before the tutorial test, so the building still answers the tap when
    // just the toast follows.
    if (id == 2301009 && Unlocked(4, at)) {
        PlayOnce(model, "scene_static_building_click");
        if (!UserInfo::IsTutorialCanOpenCanteen()) return GuideToast(at);
        return UIPage::ShowPage(MailBoxWindow::kPageName, &MailBoxWindow::LoadFinish);
    }
    if (id == 2301010 && Unlocked(9, at)) {
        PlayOnce(model, "action_click");
        return UIPage::ShowPage(TelephoneBoothWindow::kPageName, &TelephoneBoothWindow::LoadFinish);
    }
    if (id == 2301013 && Unlocked(13, at)) {
        PlayOnce(model, "action_click");
        return UIPage::ShowPage(CommunityWindow::kPageName, &CommunityWindow::LoadFinish);
    }
    // These two buildings open nothing once unlocked; the row is there for the hint their systems
    // give while locked.
    if ((id == 2301014 && Unlocked(14, at)) || (id == 2301015 && Unlocked(15, at))) return;
    // Obstacles have no system to unlock; the tutorial test inside ObstacleTap is their gate.
    if (model->mType == ModelType::Obstacle) return ObstacleTap(model, at);
    if (model->mType == ModelType::Wasteland && Unlocked(7, at)) return WastelandTap(model, at);
}

namespace {

// Where an object's action panel stands: its position on the map plus its sector anchor.
Vec2 PanelAnchor(const BaseModel* model) {
    // A model without a scene object counts as standing at the origin, and one without a sector
    // anchor gets no offset. A position of (3, 4) with an anchor of (0, 2) gives (3, 6).
    const Vec3 local = model->m_tObj ? model->m_tObj->LocalPosition() : Vec3{};
    const Vec3 sector = model->m_sectorPos.value_or(Vec3{});
    return {local.x + sector.x, local.y + sector.y};
}

const ConfigRecord* Record(std::int64_t id) { return DataCtrl::GetDataInfoById(id); }

}  // namespace

// iconId also selects the config record, while nameId just becomes the entry's text. The two
// differ in PenTap, where the harvest tool's entry carries the animal's id as its name.
SectorPageEntry MainSceneState::Entry(int index, std::int64_t iconId, std::int64_t nameId) {
    return {index, iconId, std::to_string(nameId), Record(iconId)};
}

// The panel type is the entry count of the first page, held between 1 and 5: no pages give 1,
// three entries give 3, seven give 5. It is worked out before pages is moved away. The slots value
// goes to the camera and does not affect the type.
void MainSceneState::OpenPanel(BaseModel* model, SectorOperType kind, SectorPages pages, int slots) {
    const Vec2 anchor = PanelAnchor(model);
    const int type = std::clamp(static_cast<int>(pages.empty() ? 0 : pages.front().size()), 1, 5);
    MainScene::CameraMoveFixSector(anchor, slots);
    SectorPanelCtrl::ShowPanel(type, kind, anchor, model, std::move(pages), MainScene::GetCameraState().curZoom);
}

namespace {

// A field: the seeds of the player's level when empty; the sickle over a ripe crop, else the
// crop's countdown.
void FieldTap(HabitatModel* field, Vec2 screenPos, Vec2 mapPos) {
    SoundCtrl::PlayMusic("sound_click_field");
    const auto& crops = field->GetDependModels();
    // Planting and harvesting have separate tutorial gates: an empty field tests the planting one,
    // while the harvesting one further down covers both the sickle and the countdown.
    if (crops.empty()) {
        if (!UserInfo::IsTutorialCanPlantCrop()) return;
        SectorPages pages;
        // Each page of crops found for the player's level becomes one panel page, and entries keep
        // the index from their record instead of being numbered anew.
        for (const auto& [page, records] : BuildingInfo::FindAllPageCropTree(UserInfo::GetLevel())) {
            std::vector<SectorPageEntry> entries;
            for (const BuildingRecord* r : records)
                entries.push_back({static_cast<int>(r->index), r->id, std::to_string(r->id), r});
            pages.push_back(std::move(entries));
        }
        if (pages.empty()) return;
        OpenPanel(field, SectorOperType::Field, std::move(pages), 1);
        return;
    }
    if (!UserInfo::IsTutorialCanHarvest()) return;
    // The first crop stands for the whole field: its growth decides between the sickle and the
    // countdown.
    auto* crop = dynamic_cast<CropTreeModel*>(crops.front());
    if (!crop || !crop->info) return;
    const std::int64_t total = crop->info->total_grow_time;
    if (crop->growtime > total) {
        const std::int64_t tool = crop->info->harvest_tool;
        OpenPanel(field, SectorOperType::Field, {{Entry(1, tool, tool)}}, 1);
        return;
    }
    // With a total of 60 and a growtime of 20, the panel starts at 40 seconds left and a bar one
    // third full. The speed-up later looks for the crop among the selected object's dependants, so
    // this field has to be the selection.
    MainScene::ShowProductStatus("Growing", screenPos, total - crop->growtime, total, crop);
    MainScene::CameraMoveFixSector(PanelAnchor(field), 1, mapPos.x);
}

// A pen: feed and basket over its animals; an empty pen opens the shop at its animal.
void PenTap(HabitatModel* pen, Vec2 screenPos, Vec2 mapPos) {
    if (pen->id == 2301011 || !pen->info) return;  // the buyers' area: its buyers are hit first
    const auto& animals = pen->GetDependModels();
    if (animals.empty()) {
        // The shop is pointed at the pen's own product_id, the same id that gives the animal's
        // record when the pen is occupied.
        ShopPanel::SlideTarget(pen->info->product_id, true);
        MainScene::CameraMoveFixSector(PanelAnchor(pen), 4);
        return;
    }
    const ConfigRecord* record = Record(pen->info->product_id);
    // Records of several tables share the ConfigRecord base, so the table is checked before the
    // downcast; a record of another table ends as null and is caught by the next test.
    const auto* animal = record && record->table == ConfigRecord::Table::Building
                             ? static_cast<const BuildingRecord*>(record)
                             : nullptr;
    if (!animal || !animal->consume_1 || animal->consume_1->empty()) {
        logWarn("MainScene: pen " + std::to_string(pen->id) + " has no animal record with a feed");
        return;
    }
    const std::int64_t feed = animal->consume_1->front().itemid;
    const std::int64_t tool = pen->info->harvest_tool;
    SectorPages pages(1);
    pages[0] = {Entry(1, feed, feed), Entry(2, tool, animal->id)};
    const Vec2 anchor = PanelAnchor(pen);
    // ShowPanel is called directly because OpenPanel would move the camera at once, and here the
    // camera call depends on whether an animal stands at the tapped cell.
    SectorPanelCtrl::ShowPanel(2, SectorOperType::Habitat, anchor, pen, std::move(pages),
                               MainScene::GetCameraState().curZoom);
    const std::optional<Vec2> point = MainScene::GetMapPosByScreenPos(screenPos);
    BaseModel* standing = point ? pen->GetDependModelByCellPos(MapCtrl::GetClosestCellCoord(*point)) : nullptr;
    if (!standing) {
        MainScene::CameraMoveFixSector(anchor, 2);
        return;
    }
    MainScene::PlayAnimalSound(pen->id, true);
    // The zeros are placeholders: for an animal the status panel works out remaining and total
    // time from its record and growtime, and picks hungry, growing or full from its stage.
    MainScene::ShowProductStatus("Animal", screenPos, 0, 0, standing);
    MainScene::CameraMoveFixSector(anchor, 2, mapPos.x);
}

// A withered tree: a visitor answers its owner's call for help, the owner revives a helped
// tree; otherwise the panel offers asking for help (when not asked yet) and digging it out.
void WitheredTreeTap(FruitTreeModel* tree, const ReviveTree* help) {
    // A help state of 0 is an open call that a visitor can answer, and 1 is an answered one that
    // the owner can turn into a revival. At home, a call still in state 0 leaves just the digging
    // tool on offer.
    const bool home = UserInfo::IsHomeFarm();
    if (help && help->state == 0 && !home) {
        const UserDataPtr owner = UserInfo::GetCurUserData();
        // The request names the farm's owner as well as the tree; without user data for the farm
        // on screen, the owner is sent as 0.
        Network::FruitTreeHelpReviveReq(UserInfo::GetOpIndex(), tree->objId, owner ? owner->userbase.uid : 0);
        return;
    }
    if (help && help->state == 1 && home) {
        Network::FruitTreeActiveReviveReq(UserInfo::GetOpIndex(), tree->objId);
        return;
    }
    if (!home) return;  // a friend's tree is only helped
    std::vector<SectorPageEntry> entries;
    if (!help) entries.push_back(Entry(1, 3104006, 3104006));
    if (tree->info && tree->info->consume_1 && !tree->info->consume_1->empty()) {
        const std::int64_t tool = tree->info->consume_1->front().itemid;
        // The digging tool takes the next free index: 2 after the help entry, or 1 when help was
        // already asked for.
        entries.push_back(Entry(static_cast<int>(entries.size()) + 1, tool, tool));
    }
    if (entries.empty()) return;
    SectorPages pages(1);
    pages[0] = std::move(entries);
    OpenPanel(tree, SectorOperType::FruitTree, std::move(pages), 1);
}

// A fruit tree: the basket over ripe fruit, the withered tree's offers, else its countdown. On
// a visited farm a tree reacts only to the help its owner asked for.
void FruitTreeTap(FruitTreeModel* tree, Vec2 screenPos) {
    // The effect starts before any test, so a tree visibly answers the tap even when nothing
    // opens, as on a visited farm.
    CoroutineRunner::Start(&m_taskOwner, MainScene::ClickScaleEffect(tree->m_tObj));
    const ReviveTree* help = UserInfo::GetReviveTreeByObjId(tree->objId);
    // Withered trees must be handled before the home farm test below; otherwise a visitor could
    // not reach the branch that answers a call for help.
    if (tree->IsWithered) return WitheredTreeTap(tree, help);
    if (!UserInfo::IsHomeFarm()) return;
    if (tree->IsRipe() && tree->info) {
        SectorPages pages(1);
        // Built by hand because Entry would attach the record of the tool: here the icon is the
        // harvest tool, while the name and the record are the tree's.
        pages[0] = {SectorPageEntry{1, tree->info->harvest_tool, std::to_string(tree->id), tree->info}};
        OpenPanel(tree, SectorOperType::FruitTree, std::move(pages), 1);
        return;
    }
    // The total is that of the tree's current stage, so the bar shows progress through this stage.
    MainScene::ShowProductStatus("Growing", screenPos, tree->GetRemainTime(), tree->GetStageTotalTime(), tree);
}

// A workshop: a site's tap comes with the construction countdown; a built workshop collects
// its newest deposit, else opens its recipes (the queue part of the panel draws the rest).
void MillTap(MillModel* mill, Vec2 screenPos, Vec2 mapPos) {
    if (!UserInfo::IsTutorialCanProduce()) return GuideToast(mapPos);
    if (mill->IsUnderConstruction()) {
        const std::int64_t total = mill->info->production_time;
        const std::int64_t elapsed = TimerCtrl::GetCurTime() - mill->m_buildtime;
        // A site past its time is opened by the tap instead of counting down. With a production
        // time of 300, a site begun 100 seconds ago shows 200 left, and one begun 301 seconds ago
        // opens.
        if (elapsed > total) return mill->OpenSite();
        MillModel::PlayBuildAction(1, mill->m_tObj, "scene_static_building_click", false);
        MainScene::ShowProductStatus("Growing", screenPos, total - elapsed, total, mill);
        SoundCtrl::PlayMusic("sound_building");
        return;
    }
    mill->PlayAction("action_click", false);
    mill->CheckWorking();  // a working workshop takes its working loop back after the click
    // A successful collection ends the tap, so the recipes stay closed until a tap finds nothing
    // to collect.
    if (mill->CollectDeposit(screenPos)) return;
    SectorPages pages;
    for (const auto& [page, records] : ItemInfo::FindAllPageMillProcessed(UserInfo::GetLevel(), mill->id)) {
        std::vector<SectorPageEntry> entries;
        for (const ItemRecord* r : records) entries.push_back({static_cast<int>(r->page_index), r->id, std::to_string(r->id), r});
        pages.push_back(std::move(entries));
    }
    if (pages.empty()) return;
    // The camera gets the workshop's own slot amount, where the field, tree, mine and obstacle
    // panels pass a fixed 1.
    OpenPanel(mill, SectorOperType::Mill, std::move(pages), static_cast<int>(mill->m_slotAmount));
}

}  // namespace

// What a tap on the selected object opens: fields, pens, workshops and fruit trees.
void MainSceneState::SimpleTapDispatch(BaseModel* model, Vec2 screenPos, Vec2 mapPos) {
    // The static casts here rest on mType matching the model's real class. Types other than these
    // three are ignored without a message.
    if (model->mType == ModelType::FruitTree) return FruitTreeTap(static_cast<FruitTreeModel*>(model), screenPos);
    if (model->mType == ModelType::Mill) return MillTap(static_cast<MillModel*>(model), screenPos, mapPos);
    if (model->mType == ModelType::Habitat) {
        auto* habitat = static_cast<HabitatModel*>(model);
        // Fields and pens are both Habitat models, so the id tells them apart: 2101001 is the
        // field, and any other habitat is treated as a pen.
        if (model->id == 2101001)
            FieldTap(habitat, screenPos, mapPos);
        else
            PenTap(habitat, screenPos, mapPos);
    }
}

// Matches by id, not by type, so a buyer, obstacle or wasteland on a visited farm is dropped at
// the top of TouchUpDispatch unless its id is in the list.
bool MainSceneState::IsVisitable(const BaseModel* model) {
    return std::ranges::find(kVisitableBuildings, model->id) != std::end(kVisitableBuildings);
}
