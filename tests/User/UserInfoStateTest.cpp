// Achievements, guide gates, decorations, stall, booth, ship, revival and community state.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "Logic/Network.h"
#include "Controller/TimerCtrl.h"
#include "User/UserTestSupport.h"
#include "platform/SceneGraph.h"

using namespace usertest;

namespace {

// The demo player's own achievements are cleared first, so the record holds just the given {id,
// value, state} triples and counts in the tests are exact.
farm_pb::userdata WithAchievements(std::vector<std::array<int, 3>> nodes) {
    farm_pb::userdata data = DemoPlayer();
    auto* a = data.mutable_achievementdata();
    a->clear_nodes();
    for (auto [id, value, state] : nodes) {
        auto* n = a->add_nodes();
        n->set_id(id);
        n->set_value(value);
        n->set_state(state);
    }
    return data;
}

// Builds the list of one node that an achievement update carries.
google::protobuf::RepeatedPtrField<farm_pb::achievementnode> Push(int id, int value, int state) {
    google::protobuf::RepeatedPtrField<farm_pb::achievementnode> list;
    auto* n = list.Add();
    n->set_id(id);
    n->set_value(value);
    n->set_state(state);
    return list;
}

// Reads the price from the live building record, which decoding and purchases change, so tests see
// the current price and not the configured one. A missing record or one without a cost gives -1,
// which cannot be mistaken for a price.
std::int64_t GoldPrice(std::int64_t id) {
    const BuildingRecord* r = BuildingInfo::GetItemInfoById(id);
    return r && r->consume ? r->consume->at(0).count : -1;
}

}  // namespace

TEST_F(UserTest, AchievementsDecodeByTypeAndDropUnknownIds) {
    UserInfo::DecodeMyselfUserData(WithAchievements({{1001, 3, 0}, {4040, 1, 1}, {1003, 9, 2}, {1002, 50, 2}}));
    ASSERT_EQ(UserInfo::GetAchievementData()->size(), 3u);  // 4040 has no record
    EXPECT_FALSE(UserInfo::GetAchievementDataById(4040));
    EXPECT_EQ(UserInfo::GetAchievementDataById(1001)->completeValue, 10);  // progressvalue 1: value1
    EXPECT_EQ(UserInfo::GetAchievementDataById(1002)->completeValue, 50);
    // The by-type list holds 1001 and 1002, while 1003 belongs to another type. Although 1001 was
    // sent first, 1002 comes first because of its configured level.
    const auto* type1 = UserInfo::GetAchievementDataByType(1);
    ASSERT_TRUE(type1);
    ASSERT_EQ(type1->size(), 2u);
    EXPECT_EQ((*type1)[0]->id, 1002);  // sorted by configuration level
    EXPECT_EQ((*type1)[0], UserInfo::GetAchievementDataById(1002));  // one node, two lists
    EXPECT_FALSE(UserInfo::GetAchievementDataByType(7));
    // Two entries, 1003 and 1002, are in state 2, whose reward is taken. None is in state 1, so
    // there is nothing waiting.
    auto [taken, waiting] = UserInfo::GetAchievementCompleteAndRewardIndex();
    EXPECT_EQ(taken, 2);
    EXPECT_FALSE(waiting);
}

TEST_F(UserTest, AnAchievementTurningCompleteRaisesItsNoticeOnce) {
    UserInfo::DecodeMyselfUserData(WithAchievements({{1001, 3, 0}, {1003, 9, 2}}));
    std::vector<std::int64_t> notices;
    std::vector<std::int64_t> stateSeen;
    // The handler looks the achievement up while the notice is being sent, so it records the state
    // as it was at that moment. It also relies on notices naming known ids only, since it uses the
    // lookup result without a check.
    EventHub::Subscription sub(CustomMsgId::cmdAchievementComplete, [&](const EventArgs& args) {
        notices.push_back(EventHub::Arg<std::int64_t>(args, 0, -1));
        stateSeen.push_back(UserInfo::GetAchievementDataById(notices.back())->state);
    });
    UserInfo::UpdateAchievementEvent(Push(1001, 10, 1));  // 0 -> 1
    UserInfo::UpdateAchievementEvent(Push(1001, 10, 1));  // 1 -> 1
    UserInfo::UpdateAchievementEvent(Push(1003, 9, 1));   // 2 -> 1
    UserInfo::UpdateAchievementEvent(Push(4040, 1, 1));   // unknown
    UserInfo::UpdateAchievementEvent({});
    // Of the five updates only two raise a notice: those that move a known achievement into state
    // 1 from some other state, be it 0 or 2. Repeating state 1, the unknown id and the empty list
    // raise none.
    EXPECT_EQ(notices, (std::vector<std::int64_t>{1001, 1003}));
    EXPECT_EQ(stateSeen, (std::vector<std::int64_t>{0, 2}));  // sent before the state is stored
    EXPECT_EQ(UserInfo::GetAchievementDataById(1001)->value, 10);
    EXPECT_TRUE(UserInfo::IsExistWaitRewardAchi());
    // Both 1001 and 1003 are in state 1 now and the second value is still 1, so it is not a count
    // of the waiting ones.
    EXPECT_EQ(UserInfo::GetAchievementCompleteAndRewardIndex().second, 1);
    UserInfo::SetAchievementState(1001, 2);
    UserInfo::SetAchievementState(1003, 2);
    EXPECT_FALSE(UserInfo::IsExistWaitRewardAchi());
}

TEST_F(UserTest, GuideGatesFollowTheStageSteps) {
    using T = TutorialIndex;
    // A row lists the stage steps to store, the gate to ask and the answer it must give. The rows
    // sit on both sides of each limit, such as harvest at 2 and at 3, so moving a limit by one
    // breaks a row.
    struct Case {
        std::vector<std::pair<T, int>> steps;
        bool (*gate)();
        bool expected;
        const char* name;
    };
    const std::vector<Case> cases = {
        {{}, UserInfo::IsTutorialEnd, false, "end: nothing stored"},
        {{{T::TutorialReward, 1}}, UserInfo::IsTutorialEnd, true, "end"},
        {{{T::VisitOther, 2}}, UserInfo::IsTutorialSceneCanDrag, true, "drag at visit step 2"},
        {{{T::VisitOther, 3}}, UserInfo::IsTutorialSceneCanDrag, false, "no drag at visit step 3"},
        {{{T::TutorialReward, 1}}, UserInfo::IsTutorialSceneCanDrag, true, "drag after the guide"},
        {{}, UserInfo::IsTutorialModelCanDrag, false, "no long press in the guide"},
        {{{T::TutorialReward, 2}}, UserInfo::IsTutorialModelCanDrag, true, "long press after"},
        {{{T::HarvestCrop, 0}}, UserInfo::IsTutorialCanHarvest, true, "harvest at 0"},
        {{{T::HarvestCrop, 2}}, UserInfo::IsTutorialCanHarvest, true, "harvest at 2"},
        {{{T::HarvestCrop, 3}}, UserInfo::IsTutorialCanHarvest, false, "no harvest at 3"},
        {{{T::HarvestCrop, 3}, {T::TutorialReward, 1}}, UserInfo::IsTutorialCanHarvest, true, "harvest after"},
        {{{T::PlantCrop, 0}}, UserInfo::IsTutorialCanPlantCrop, false, "plant at 0"},
        {{{T::PlantCrop, 1}}, UserInfo::IsTutorialCanPlantCrop, true, "plant at 1"},
        {{{T::PlantCrop, 2}}, UserInfo::IsTutorialCanPlantCrop, false, "plant at 2"},
        {{}, UserInfo::IsTutorialCanProduce, false, "produce: no stage"},
        {{{T::OpenMill, 1}}, UserInfo::IsTutorialCanProduce, true, "produce: open mill 1"},
        {{{T::ProduceFeed, 1}}, UserInfo::IsTutorialCanProduce, true, "produce: feed 1"},
        {{{T::ProduceFeedQuicken, 1}}, UserInfo::IsTutorialCanProduce, true, "produce: quicken 1"},
        {{{T::OpenMill, 2}, {T::ProduceFeed, 2}}, UserInfo::IsTutorialCanProduce, false, "produce: all 2"},
        {{}, UserInfo::IsTutorialCanUnlockSlot, false, "slot in the guide"},
        {{{T::TutorialReward, 1}}, UserInfo::IsTutorialCanUnlockSlot, true, "slot after"},
        {{}, UserInfo::IsTutorialCanClearObstacle, false, "obstacle in the guide"},
        {{{T::TutorialReward, 1}}, UserInfo::IsTutorialCanClearObstacle, true, "obstacle after"},
        {{{T::VisitOther, 3}}, UserInfo::IsTutorialCanOpenCanteen, true, "stall at visit 3"},
        {{{T::VisitOther, 2}}, UserInfo::IsTutorialCanOpenCanteen, false, "stall at visit 2"},
        {{{T::PlantField, 1}}, UserInfo::IsTutorialShopBtnCanClick, true, "shop at field 1"},
        {{{T::PlantField, 2}}, UserInfo::IsTutorialShopBtnCanClick, false, "shop at field 2"},
        {{{T::OrderPanel, 1}}, UserInfo::IsTutorialOrderBoardCanOpen, true, "board at 1"},
        {{{T::OrderPanel, 0}}, UserInfo::IsTutorialOrderBoardCanOpen, false, "board at 0"},
        {{{T::OrderPanel, 0}}, UserInfo::IsTutorialFriendCanOpen, true, "friends at 0"},
        {{{T::OrderPanel, 2}}, UserInfo::IsTutorialFriendCanOpen, false, "friends at 2"},
        {{{T::OrderPanel, 3}}, UserInfo::IsTutorialFriendCanOpen, true, "friends at 3"},
        {{{T::OrderPanel, 2}, {T::TutorialReward, 1}}, UserInfo::IsTutorialFriendCanOpen, true, "friends after"},
    };
    for (const Case& c : cases) {
        farm_pb::userdata data = DemoPlayer();
        // Each row starts with a cleared store and a player without guide nodes, otherwise a step
        // from an earlier row, above all the reward stage, would open gates in later ones.
        data.mutable_tutorialdata()->clear_nodes();
        UserInfo::Clear();
        UserInfo::DecodeMyselfUserData(data);
        // The steps go in through the same call the game uses. In the row "harvest after",
        // HarvestCrop at 3 would shut the gate, but the reward stage stored next opens it again.
        for (auto [stage, step] : c.steps) UserInfo::UpdateTutorialData(stage, step);
        EXPECT_EQ(c.gate(), c.expected) << c.name;
    }
    // Off the own farm the friend strip stays shut during the guide.
    UserInfo::Clear();
    farm_pb::userdata data = DemoPlayer();
    data.mutable_tutorialdata()->clear_nodes();
    UserInfo::DecodeMyselfUserData(data);
    // A stage that is not stored reads as step 0, and at OrderPanel step 0 the own farm's friend
    // strip is open. So the refusal below can only come from the friend's farm being on screen.
    UserInfo::SetCurUserData(UserInfo::DecodeUserData(FriendPlayer()));
    EXPECT_FALSE(UserInfo::IsTutorialFriendCanOpen());
}

TEST_F(UserTest, GuideStepsAreStoredAndAlwaysSent) {
    SentRequests sent;
    farm_pb::userdata data = DemoPlayer();
    data.mutable_tutorialdata()->clear_nodes();
    UserInfo::DecodeMyselfUserData(data);
    EXPECT_EQ(UserInfo::GetTutorialDataIndex(TutorialIndex::PlantCrop), 0);
    UserInfo::UpdateTutorialData(TutorialIndex::PlantCrop, 1);
    // The second call stores nothing new, yet it must send a request as well. A store that skipped
    // unchanged steps would fail the count of two below.
    UserInfo::UpdateTutorialData(TutorialIndex::PlantCrop, 1);
    EXPECT_EQ(UserInfo::GetTutorialDataIndex(TutorialIndex::PlantCrop), 1);
    auto steps = sent.Of<farm_pb::UpdateTutorialdataReq>(farm_pb::cmdUpdateTutorialdataReq, 2);
    ASSERT_EQ(steps.size(), 2u);
    // Stage PlantCrop travels as node id 3, and the node carries the step that was given.
    EXPECT_EQ(steps[1].node().id(), 3);
    EXPECT_EQ(steps[1].node().index(), 1);
}

TEST_F(UserTest, DecorationPricesFollowPurchasesAndEveryDecodeStartsFromTheBase) {
    farm_pb::userdata data = DemoPlayer();
    // Clearing the demo decorations makes the counts known: 2104001 was bought three times and
    // none is in stock, while 2104002 has two in stock.
    data.mutable_adorningdata()->clear_nodes();
    auto* n = data.mutable_adorningdata()->add_nodes();
    n->set_id(2104001);
    n->set_purchases(3);
    auto* stocked = data.mutable_adorningdata()->add_nodes();
    stocked->set_id(2104002);
    stocked->set_amount(2);
    UserInfo::DecodeMyselfUserData(data);
    EXPECT_EQ(GoldPrice(2104001), 250);  // 100 + 3 x 50
    // Decoding the same record twice more must not add to the raised price. Building on the last
    // price would give 400 and then 550 instead of 250.
    UserInfo::DecodeMyselfUserData(data);
    UserInfo::DecodeMyselfUserData(data);
    EXPECT_EQ(GoldPrice(2104001), 250);  // not raised again by going home twice

    // The catalogue: every decoration, by page then index; pages hold the same entries.
    auto all = UserInfo::GetDecorateDataByType(1);
    ASSERT_TRUE(all);
    std::vector<std::int64_t> ids;
    for (DecorateEntry* e : *all) ids.push_back(e->id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{2104002, 2104001, 2104003}));
    // The page and the catalogue return the same pointer, so a change made through one is seen
    // through the other.
    EXPECT_EQ(UserInfo::GetDecorateDataByTypeId(2, 2104002), UserInfo::GetDecorateDataByTypeId(1, 2104002));
    EXPECT_EQ(UserInfo::GetDecorateDataByTypeId(2, 2104002)->index, 1);
    EXPECT_FALSE(UserInfo::GetDecorateDataByType(5));
    EXPECT_EQ(UserInfo::GetDecorateDataByType(0)->size(), 1u);

    // A paid placement raises the price by one step; taking one back makes the next free.
    UserInfo::DecoratePurchases(2, 2104001);
    EXPECT_EQ(GoldPrice(2104001), 300);
    EXPECT_EQ(UserInfo::GetDecorateDataByTypeId(2, 2104001)->purchases, 4);
    UserInfo::RecycleDecorate(0, 2104001);
    EXPECT_EQ(UserInfo::GetDecorateDataByTypeId(2, 2104001)->amount, 1);
    // The recycled one is used up first, so the amount falls back to 0 and the price stays at 300.
    UserInfo::DecoratePurchases(2, 2104001);
    EXPECT_EQ(GoldPrice(2104001), 300);
    EXPECT_EQ(UserInfo::GetDecorateDataByTypeId(2, 2104001)->amount, 0);
    // Without a price step the price stays.
    UserInfo::DecoratePurchases(1, 2104002);
    UserInfo::DecoratePurchases(1, 2104002);
    // The first two placements use up the stock of two and this third one is paid for, yet the
    // price remains 80. The stock list is then empty but still there.
    UserInfo::DecoratePurchases(1, 2104002);
    EXPECT_EQ(GoldPrice(2104002), 80);
    EXPECT_TRUE(UserInfo::GetDecorateDataByType(0)->empty());

    // A page list handed out keeps its record alive across a farm switch.
    auto page = UserInfo::GetDecorateDataByType(2);
    // The decode starts from the record, which says three purchases, so the fourth one made above
    // is forgotten and the price returns to 250. The list taken before must stay readable although
    // the own data was rebuilt.
    UserInfo::DecodeMyselfUserData(data);
    EXPECT_EQ(page->size(), 2u);
    EXPECT_EQ(GoldPrice(2104001), 250);
}

TEST_F(UserTest, AStallListingIsConfirmedByItsEchoedIndexOnTheOwnStall) {
    Login();
    UserInfo::SetCurUserData(UserInfo::DecodeUserData(FriendPlayer()));  // the reply comes while visiting
    // The operation index identifies a stall listing: the reply echoes it and the listing is found
    // by it. Each call hands out the next number, so it is read once and kept.
    const std::int64_t index = UserInfo::GetOpIndex();
    // The values are item, amount, price, index, advertising flag and shelf. Index 0 marks a booth
    // listing, which is kept in a separate store.
    UserInfo::SaveTempGoodsData(TempGoodsData{2201001, 4, 15, index, 0, 2});
    UserInfo::SaveTempGoodsData(TempGoodsData{2201002, 1, 9, 0, 0, 0});  // a booth listing
    // An index that was never saved confirms nothing and leaves the waiting listings alone, which
    // the successful confirmation just below depends on.
    EXPECT_FALSE(UserInfo::AddRoadsideShopData(index + 100, 9001));     // no such listing

    RoadsideShelf* shelf = UserInfo::AddRoadsideShopData(index, 9002);
    ASSERT_TRUE(shelf);
    // The friend's farm is on screen, so the own stall has to be read through GetFarmData.
    // GetRoadsideShopdData, used further down, follows the screen.
    const RoadsideShop& own = UserInfo::GetFarmData()->roadsideshop;
    EXPECT_EQ(own.roadsideshop[1].get(), shelf);  // replaced shelf 2 in place
    EXPECT_EQ(shelf->id, 2);
    EXPECT_EQ(shelf->type, 1);  // keeps the shelf's type
    EXPECT_EQ(shelf->item->objId, 9002);
    EXPECT_EQ(shelf->item->state, 1);
    EXPECT_EQ(shelf->item->adtime, 0);
    // The goods leave the backpack on confirmation, by the amount saved with the listing.
    EXPECT_EQ(UserInfo::GetAmountInBackpack(2201001), 8);  // 12 - 4
    EXPECT_FALSE(UserInfo::GetRoadsideShopdData()->roadsideshop[1]->item->objId);  // the friend's stall is untouched
    // The confirmed listing is gone from the stall store and the booth listing has not been
    // touched, so a repeated reply for the same index finds nothing and cannot take the goods
    // twice.
    EXPECT_EQ(UserInfo::PendingStallListings(), 0u);
    EXPECT_EQ(UserInfo::PendingBoothListings(), 1u);
    EXPECT_FALSE(UserInfo::AddRoadsideShopData(index, 9003));  // confirmed once only
}

TEST_F(UserTest, AFailedBoothListingNeverReachesTheStallNorALaterBoothConfirmation) {
    Login();
    const std::int64_t index = UserInfo::GetOpIndex();
    UserInfo::SaveTempGoodsData(TempGoodsData{2201001, 2, 20, index, 1, 3});  // stall, shelf 3
    UserInfo::SaveTempGoodsData(TempGoodsData{3101001, 5, 30, 0, 0, 0});     // booth, then fails
    // Only the five of item 3101001 are waiting for the booth at this point, so they are the
    // listing dropped. The stall listing saved before them is in the other store.
    UserInfo::RemovePhoneboothTempGoodsData();
    UserInfo::SaveTempGoodsData(TempGoodsData{2201002, 6, 11, 0, 0, 0});     // booth, confirmed

    PhoneboothItem* item = UserInfo::AddPhoneboothData(7001);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->itemid, 2201002);  // not the stall listing, not the failed one
    EXPECT_EQ(item->amount, 6);
    EXPECT_EQ(item->price, 11);
    EXPECT_EQ(UserInfo::GetPhoneboothdata()->items.back().get(), item);
    // The one booth listing left was used by the first confirmation, so another reply gives null
    // instead of a made-up item.
    EXPECT_FALSE(UserInfo::AddPhoneboothData(7002));

    // The stall listing is still there for its own reply, and goes to a new shelf.
    TimerCtrl::SetCurTime(1700009999);
    RoadsideShelf* shelf = UserInfo::AddRoadsideShopData(index, 9100);
    ASSERT_TRUE(shelf);
    EXPECT_EQ(shelf->id, 3);
    EXPECT_FALSE(shelf->type);  // appended: no shelf 3 to take a type from
    EXPECT_EQ(shelf->item->adtime, 1700009999);

    // A failed stall listing leaves its store too.
    UserInfo::SaveTempGoodsData(TempGoodsData{2201001, 1, 1, UserInfo::GetOpIndex(), 0, 1});
    // The index was handed out by the call on the line before, as the one after the first
    // listing's, so adding 1 names exactly that listing.
    UserInfo::RemoveTempGoodsData(index + 1);
    EXPECT_EQ(UserInfo::PendingStallListings(), 0u);

    // The booth item confirmed as object 7001 is taken out through this call, and as it was the
    // only one the list ends up empty.
    UserInfo::RemoveRoadsideShopData(7001);
    EXPECT_TRUE(UserInfo::GetPhoneboothdata()->items.empty());
}

TEST_F(UserTest, ABoothConfirmationTakesTheListingItsRequestSentAndDropsTheLostOnesBefore) {
    Login();
    const TempGoodsData lost{3101001, 5, 30, 0, 0, 0}, sent{2201002, 6, 11, 0, 0, 0}, later{2201001, 1, 2, 0, 0, 0};
    // The loop saves copies of the three listings, so the pointers passed below are not the saved
    // objects and a match has to be made by content.
    for (const auto& l : {lost, sent, later}) UserInfo::SaveTempGoodsData(l);
    const TempGoodsData unknown{1, 1, 1, 0, 0, 0};
    // A listing that matches nothing must not fall back to the oldest one, or the reply would be
    // booked on the wrong goods. All three stay waiting.
    EXPECT_FALSE(UserInfo::AddPhoneboothData(7001, &unknown));  // matches no listing: nothing goes
    EXPECT_EQ(UserInfo::PendingBoothListings(), 3u);
    // Replies come in the order of the requests, so a reply for the second listing means the first
    // was lost. Both leave the store, 3 - 2 = 1, and only the later one still waits.
    PhoneboothItem* item = UserInfo::AddPhoneboothData(7001, &sent);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->itemid, 2201002);
    EXPECT_EQ(item->amount, 6);
    EXPECT_EQ(item->price, 11);
    EXPECT_EQ(UserInfo::PendingBoothListings(), 1u) << "the lost listing before it goes too";
    UserInfo::RemovePhoneboothTempGoodsData(&later);  // refused
    EXPECT_EQ(UserInfo::PendingBoothListings(), 0u);

    // One listing is put in each store, so the checks show that both are emptied by the single
    // call.
    UserInfo::SaveTempGoodsData(later);
    UserInfo::SaveTempGoodsData(TempGoodsData{2201001, 1, 1, UserInfo::GetOpIndex(), 0, 1});
    UserInfo::ForgetPendingListings();  // a reconnect
    EXPECT_EQ(UserInfo::PendingBoothListings(), 0u);
    EXPECT_EQ(UserInfo::PendingStallListings(), 0u);
}

TEST_F(UserTest, ShelvesOpenOnTheOwnStallAndAreCounted) {
    Login();
    // Passing 0 as the id takes the next number, 3 after the demo stall's two shelves. The second
    // call names 5 and gets it, so ids may have gaps and the position in the list is not the id.
    UserInfo::AddRoadsideShopSlot(0, 4);
    UserInfo::AddRoadsideShopSlot(5, 2);
    const RoadsideShop& shop = *UserInfo::GetRoadsideShopdData();
    EXPECT_EQ(shop.shelves, 4);
    EXPECT_EQ(shop.roadsideshop[2]->id, 3);
    EXPECT_EQ(shop.roadsideshop[3]->id, 5);
    EXPECT_EQ(UserInfo::GetRoadsideshopFriendOpenNum(), 1);
    EXPECT_EQ(UserInfo::ReceiveRoadsideShopCount(), 0);
    // State 2 means sold. The count was 0 before and becomes 1, so it counts the shelves whose
    // item has been sold.
    shop.roadsideshop[0]->item->state = 2;
    EXPECT_EQ(UserInfo::ReceiveRoadsideShopCount(), 1);
}

TEST_F(UserTest, ShipDataForTheOwnFarmWhileVisitingChangesTheOwnRecord) {
    UserDataPtr own = Login();
    UserDataPtr friendFarm = UserInfo::DecodeUserData(FriendPlayer());
    UserInfo::SetCurUserData(friendFarm);
    farm_pb::boatorderdata boat;
    boat.set_boatstate(11);
    boat.add_orders()->set_objid(61);
    // The owner's uid picks the record: the own ship changes to state 11 while the friend's ship,
    // which is on screen, stays at 10. The lookup by object id reads the ship on screen, so order
    // 61 is not found.
    UserInfo::SetBoatorderdata(boat, UserInfo::GetUID());
    EXPECT_EQ(own->boatorderdata->boatstate, 11);
    EXPECT_EQ(friendFarm->boatorderdata->boatstate, 10);
    EXPECT_FALSE(UserInfo::GetBoatorderdataByObjId(61));  // the friend's ship is on screen

    // A farm whose record carries no ship data has none to show.
    farm_pb::userdata shipless = FriendPlayer(200003);
    shipless.clear_boatorderdata();
    // With no ship data both getters must answer null, and the lookup must not fail on the missing
    // record.
    UserInfo::SetCurUserData(UserInfo::DecodeUserData(shipless));
    EXPECT_FALSE(UserInfo::GetBoatorderdata());
    EXPECT_FALSE(UserInfo::GetBoatorderdataByObjId(61));
    UserInfo::SetCurUserData(friendFarm);

    UserInfo::SetBoatorderdata(boat, 555);  // neither farm: dropped
    // Without a uid the data goes to the farm on screen, which is the friend's again. The call
    // before it names a uid that belongs to neither farm and changes nothing.
    UserInfo::SetBoatorderdata(boat);       // the farm on screen
    ASSERT_TRUE(UserInfo::GetBoatorderdataByObjId(61));
    // The order was sent without a helper, so the helper's icon arrives as 0 and is stored as 2,
    // as for friends.
    EXPECT_EQ(UserInfo::GetBoatorderdataByObjId(61)->helper.iconid, 2);
}

TEST_F(UserTest, TheShipsFirstArrivalWaitsForTheOwnShipOnTheOwnFarm) {
    farm_pb::userdata data = DemoPlayer();
    data.mutable_base()->set_level(3);
    UserInfo::DecodeMyselfUserData(data);
    // The experience is taken down first so that the 300 added later make the step from level 3 to
    // 4 happen in this test, while visiting.
    UserInfo::InsertItemToBackpack(MoneyType::Exp, -1000);
    UserInfo::SetCurUserData(UserInfo::DecodeUserData(FriendPlayer()));  // off visiting
    UserInfo::InsertItemToBackpack(MoneyType::Exp, 300);                 // level 4 unlocks the ship
    // These two checks guard the setup. If the level were not reached, the flag would be unset and
    // the later checks would say nothing about ship data.
    ASSERT_EQ(UserInfo::GetLevel(), 4);
    ASSERT_TRUE(UserInfo::IsUpgradeUnShip());

    farm_pb::boatorderdata boat;
    boat.set_boatstate(10);
    // Each of these three updates lacks one of the conditions: the first two concern the friend's
    // ship, and the third is the own ship while another farm is on screen. None may use up the
    // flag.
    UserInfo::SetBoatorderdata(boat, 200002);           // the friend's ship on screen
    UserInfo::SetBoatorderdata(boat);                   // the farm on screen, no owner named
    UserInfo::SetBoatorderdata(boat, UserInfo::GetUID());  // the own ship, not on screen
    EXPECT_TRUE(UserInfo::IsUpgradeUnShip());

    // Decoding the own record again and going home keeps the flag; only the own ship's data
    // arriving on the own farm clears it.
    UserDataPtr home = UserInfo::DecodeMyselfUserData(DemoPlayer());
    UserInfo::SetCurUserData(home);
    UserInfo::SetBoatorderdata(boat, UserInfo::GetUID());
    EXPECT_FALSE(UserInfo::IsUpgradeUnShip());
}

TEST_F(UserTest, SettingSailNeedsAllBoxesLoadedOrNone) {
    Login();
    struct Case {
        std::vector<int> states;
        bool allowed;
        std::int64_t notLoaded;
    };
    // States 2 and 3 count as loaded, 0 and 1 do not. {0, 1, 0} has three boxes left and may sail
    // empty, {2, 3, 2} is full, and {0, 2, 1} is part loaded with two missing, so it must wait.
    for (const Case& c : {Case{{0, 1, 0}, true, 3}, Case{{2, 3, 2}, true, 0}, Case{{0, 2, 1}, false, 2}}) {
        farm_pb::boatorderdata boat;
        for (int s : c.states) boat.add_orders()->set_state(s);
        // Each call replaces the orders of the ship on screen, so the counts do not build up from
        // case to case.
        UserInfo::SetBoatorderdata(boat);
        auto [allowed, notLoaded] = UserInfo::IsClickSetSail();
        EXPECT_EQ(allowed, c.allowed);
        EXPECT_EQ(notLoaded, c.notLoaded);
    }
    // The boxes of the last case are still on the ship, one each in states 0, 2 and 1, and this
    // count is taken from them.
    EXPECT_EQ(UserInfo::GetCurUserShipHelpCount(), 1);
}

TEST_F(UserTest, RevivalRecordsOfTheFarmOnScreen) {
    Login();
    UserInfo::AddRevivetreesData(1030);
    ASSERT_TRUE(UserInfo::GetReviveTreeByObjId(1030));
    // Only the named tree changes state. The demo farm's tree 1031 keeps its state 1, and the
    // total is two records, one added and one from the demo.
    UserInfo::SetReviveTreeState(1030, 2);
    EXPECT_EQ(UserInfo::GetReviveTreeByObjId(1030)->state, 2);
    ASSERT_TRUE(UserInfo::GetReviveTreeByObjId(1031));  // the demo farm's helped tree
    EXPECT_EQ(UserInfo::GetReviveTreeByObjId(1031)->state, 1);
    EXPECT_FALSE(UserInfo::GetReviveTreeByObjId(1032));
    EXPECT_EQ(UserInfo::GetReviveTreeData()->size(), 2u);
}

TEST_F(UserTest, CommunityFeedsAreNewestFirstAndCutAtTwenty) {
    SentRequests sent;
    Login();
    farm_pb::community c;
    c.mutable_base()->set_id(77);
    c.mutable_base()->set_name("Valley");
    // These 25 chat events have ids 0 to 24 with rising times. Sorted newest first and cut at
    // twenty, ids 24 down to 5 remain.
    for (int i = 0; i < 25; ++i) {
        auto* e = c.add_events();
        e->set_id(i);
        e->set_event_type(11);
        e->set_event_time(1000 + i);  // listed oldest first
    }
    for (int i = 0; i < 25; ++i) {
        auto* e = c.add_events();
        e->set_id(100 + i);
        // Odd numbers become join requests and even ones type 9, which makes 12 and 13 of them.
        // The join requests alone are needed again once the player has no community.
        e->set_event_type(i % 2 ? 2 : 9);
        e->set_event_time(2000 + i);
    }
    auto* accepted = c.add_events();
    accepted->set_id(500);
    accepted->set_event_type(5);
    accepted->set_event_time(10);
    // Type 5 is sorted by this value and not by its event time. With 9000 it is newer than the
    // latest other notice at 2024, while its own time of 10 would have put it last and cut it off.
    accepted->set_event_data3(9000);
    auto* m = c.add_members();
    m->mutable_ubase()->set_uid(42);
    m->set_type(1);

    UserInfo::SetCommunityInfo(&c);
    // Setting the community data also writes its id into the player's base data.
    EXPECT_EQ(UserInfo::GetUserBaseData()->communityId, 77);
    CommunityFeed chat = UserInfo::GetCommunityChatInfo();
    ASSERT_EQ(chat.size(), 20u);
    EXPECT_EQ(chat.front()->id, 24);  // the newest 20
    EXPECT_EQ(chat.back()->id, 5);
    CommunityFeed notices = UserInfo::GetCommunitySystemChatInfo();
    // There are 26 notices, the 25 above and the accepted one, so the cut at twenty applies here
    // as well.
    ASSERT_EQ(notices.size(), 20u);
    EXPECT_EQ(notices.front()->id, 500);  // answered later than its own time
    EXPECT_EQ(notices[1]->id, 124);

    UserInfo::CommunityAppointment(42, 8);
    EXPECT_EQ(UserInfo::GetCommunityMembersInfoByUid(42)->type, 8);
    UserInfo::CommunityRemoveByUid(42);
    EXPECT_FALSE(UserInfo::GetCommunityMembersInfoByUid(42));

    // Without a community only join requests and unanswered invitations are notices.
    UserInfo::SetCommunityId(0);
    auto* invite = c.add_events();
    invite->set_event_type(3);
    // A zero here means the invitation has no answer yet. The second one carries 5 and so counts
    // as answered and is left out.
    invite->set_event_data3(0);
    auto* answered = c.add_events();
    answered->set_event_type(3);
    answered->set_event_data3(5);
    UserInfo::SetCommunityInfo(&c);
    // The id has to be cleared again because setting the community data just wrote 77 back.
    UserInfo::SetCommunityId(0);
    for (const auto& e : UserInfo::GetCommunitySystemChatInfo())
        EXPECT_TRUE(e->event_type == 2 || (e->event_type == 3 && e->event_data3 == 0));
    EXPECT_EQ(UserInfo::GetCommunitySystemChatInfo().size(), 13u);  // 12 join requests, 1 invitation

    UserInfo::SetCommunityId(77);
    UserInfo::SetCommunityInfo(nullptr);  // left: the data empties, the id stays as it was
    EXPECT_FALSE(UserInfo::GetCommunityInfo().base);
    EXPECT_TRUE(UserInfo::GetCommunityInfo().events.empty());
    EXPECT_EQ(UserInfo::GetUserBaseData()->communityId, 77);
    farm_pb::CommunityEvent push;
    push.mutable_event()->set_event_type(11);
    // The player has a community id but no data loaded, so the push makes the client ask for the
    // data, with command 1, instead of storing an event without its community.
    UserInfo::AddCommunityEvent(push);
    auto loads = sent.Of<farm_pb::CommunityReq>(farm_pb::cmdCommunityReq, 1);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].cmd(), 1);
    EXPECT_TRUE(UserInfo::GetCommunityInfo().events.empty());  // the push itself is not stored
}

TEST_F(UserTest, NamesAreShortenedByWholeCharacters) {
    SceneGraph::Reset();
    SceneObject& obj = SceneGraph::Create("name");
    Text* text = &obj.AddComponent<Text>();
    text->fontSize = 10;  // 5 per narrow character, 10 per wide one
    // "Farm" measures 4 x 5 = 20, exactly the limit, and a name as wide as the limit still fits.
    UserInfo::GetUserName(text, "Farm", 20);
    EXPECT_EQ(text->text, "Farm");
    // The full name takes 55. The dots take 15 of the 40, which leaves 25, or five narrow
    // characters.
    UserInfo::GetUserName(text, "Sunny Acres", 40);
    EXPECT_EQ(text->text, "Sunny...");
    // Two wide characters and the dots make 20 + 15 = 35 and just fit. Cutting by bytes would
    // split a character, as each of these takes three.
    UserInfo::GetUserName(text, "阳光农场", 35);
    EXPECT_EQ(text->text, "阳光...");
    UserInfo::GetUserName(text, "阳光农场", 1);
    EXPECT_EQ(text->text, "阳...");  // at least one character stays
    // A missing name empties the widget, so the text of the name before does not stay in a reused
    // row. Rich text is off, so markup in a name is shown as it is written.
    UserInfo::GetUserName(text, std::nullopt, 10);
    EXPECT_EQ(text->text, "");
    EXPECT_FALSE(text->richText);
    SceneGraph::Reset();
}

namespace {

// The name fitting by its rule, done the plain way: the shortened text written into the widget
// and measured whole after every character taken off (slow on a long name, so a reference).
std::string ShortenedByRemeasuring(std::string_view name, int fontSize, float width) {
    Text t;
    t.fontSize = fontSize;
    t.SetPlainText(name);
    // The comparison is negated so that a width that is not a number counts as fitting, since any
    // comparison with it is false. The code under test has to agree with this for the nan case.
    if (!(t.PreferredWidth() > width)) return t.text;
    const std::vector<std::size_t> prefixes = UserInfo::Utf8PrefixLengths(name);
    // The entries are the byte lengths of the first character, the first two and so on up to the
    // whole name. The loop starts one character short of the whole and ends at the first entry, so
    // one character remains even if it does not fit. A one-character name never enters the loop
    // and is returned without dots.
    for (std::size_t k = prefixes.size(); k-- > 1;) {
        t.text = std::string(name.substr(0, prefixes[k - 1])) + "...";
        if (!(t.PreferredWidth() > width)) break;
    }
    return t.text;
}

// The result is cut to the exact byte count, so the last character may be broken, which is wanted
// here. The piece must not be empty, or the loop would never end.
std::string Repeated(std::string_view piece, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += piece;
    out.resize(bytes);
    return out;
}

}  // namespace

// Every width from below nothing to beyond the whole name, for names that fit, empty and
// one-character names, wide, 4-byte and broken characters, line breaks and markup-like text.
TEST_F(UserTest, ShortenedNamesAreTheLongestFittingFormForEveryWidth) {
    // One literal below is written in pieces because a hex escape takes in every hex digit that
    // follows, and the letters c, d and e after it would become part of the escape.
    const std::string names[] = {
        "",
        "F",
        "阳",
        "Farm",
        "Sunny Acres",
        "阳光农场",
        "\xF0\x9F\x8C\xBB sunflower farm",
        "ab\xE4" "cd\xE4\xB8" "ef\x80\xC3",
        "\xC0\x80 overlong",
        "line\nbreak\r\nfarm",
        "<b>bold</b> farm",
        Repeated("阳光农场 Sunny Acres, ", 300),
    };
    // The special widths check comparisons that a search for the cut could get wrong: nan fits
    // everything, the negative infinity fits nothing a finite text can measure.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The same widget serves all names, sizes and widths, so text left over from the call before
    // would show up as a mismatch.
    Text widget;
    for (const std::string& name : names)
        for (int fontSize : {10, 7, 0, -10}) {
            Text whole;
            whole.fontSize = fontSize;
            whole.SetPlainText(name);
            const float full = whole.PreferredWidth();
            std::vector<float> widths{nan, inf, -inf, full, full - 1};
            // The range runs from 20 below the smaller of zero and the full width to 10 above the
            // larger. For "Farm" at size 10 that is -20 to 30, and steps of 2.5 hit the limits
            // between characters exactly as well as the points between them.
            for (float w = std::min(full, 0.0f) - 20; w <= std::max(full, 0.0f) + 10; w += 2.5f) widths.push_back(w);
            widget.fontSize = fontSize;
            for (float width : widths) {
                SCOPED_TRACE(name.substr(0, 24) + " at font size " + std::to_string(fontSize) + ", width " +
                             std::to_string(width));
                UserInfo::GetUserName(&widget, name, width);
                // A fatal assertion stops at the first mismatch, and the trace above tells which
                // name, size and width it was, where thousands of further failures would hide it.
                ASSERT_EQ(widget.text, ShortenedByRemeasuring(name, fontSize, width));
                ASSERT_FALSE(widget.richText);
            }
        }
}

// A farm name of 60 KB from the server, as a row of the friend strip shows it.
TEST_F(UserTest, ASixtyKilobyteNameIsShortenedToItsFittingForm) {
    // The piece is 26 bytes long and 61440 = 2363 x 26 + 2, so two of the three bytes of the next
    // character are left at the end.
    const std::string name = Repeated("阳光农场 Sunny Acres, ", 60 << 10);  // ends in a cut character
    Text widget;
    widget.fontSize = 20;  // 10 per narrow character, 20 per wide one, 30 for "..."
    UserInfo::GetUserName(&widget, name, 200);
    // Four wide characters take 80, the nine characters " Sunny Ac" take 90 and the dots 30,
    // together exactly 200. One more letter would make 210.
    EXPECT_EQ(widget.text, "阳光农场 Sunny Ac...");
    UserInfo::GetUserName(&widget, name, 1);
    EXPECT_EQ(widget.text, "阳...");
    Text whole;
    whole.fontSize = 20;
    whole.SetPlainText(name);
    const float full = whole.PreferredWidth();
    // Widths near the whole name's, where the plain way stops after a few characters.
    for (float width : {full + 1, full, full - 1, full - 40, full - 75}) {
        SCOPED_TRACE(width);
        UserInfo::GetUserName(&widget, name, width);
        EXPECT_EQ(widget.text, ShortenedByRemeasuring(name, 20, width));
    }
}
