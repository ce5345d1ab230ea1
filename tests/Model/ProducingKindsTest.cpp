// Fruit trees, workshops and the mine on the repository's assets: stages and picking, the
// queue, deposits and the construction site, the ore icons, and the storage tests.
#include <gtest/gtest.h>

#include <algorithm>

#include "Common/farm_pb.h"
#include "Controller/DataCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Data/BuildingInfo.h"
#include "Data/WorkShopInfo.h"
#include "Model/FruitTreeModel.h"
#include "Model/MillModel.h"
#include "Model/MineModel.h"
#include "Support/FarmBuilder.h"
#include "Support/PlayerTextCases.h"
#include "User/UserInfo.h"
#include "platform/AssetLoader.h"
#include "platform/CoroutineRunner.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SkeletonAnimator.h"
#include "platform/TweenService.h"

namespace {

constexpr std::int64_t kNow = 1'800'000'000;
constexpr std::int64_t kApple = 2103001;  // counts 3|4|5, every stage 600|1200|1800
constexpr std::int64_t kBakery = 2102001;  // built in 600 s
constexpr std::int64_t kFeedMill = 2102003;  // built in 300 s (a test that needs it built at once says so)

// Helpers build one tree, one workshop or an own record each, so a test states only what differs.
// Ticks are mostly given by hand, through UpdateStatus or UpdateMillInfo, while HostLoop time
// drives looks and waits.
class ProducingKindsTest : public ::testing::Test {
protected:
    // The own record has to be in place before the scene is set up, because the mine copies the
    // player's ores when it is created.
    void SetUp() override {
        PlatformLog::StartCapture();
        PlatformLog::SetEcho(false);
        ASSERT_TRUE(FarmBuilder::LoadDemoAssets());
        SetOwn({{2201001, 40}}, {{7001, 3108001}, {7002, 3108002}});  // level-1 storage: 10 of 50 free
        FarmBuilder::SetUpScene(FarmBuilder::DemoSceneNodes());
        TimerCtrl::SetCurTime(kNow);
    }
    void TearDown() override {
        FarmBuilder::Reset();
        PlatformLog::StopCapture();
    }

    // The own record (uid 1001) on screen, with a level-1 storage.
    static void SetOwn(const std::vector<std::pair<int, int>>& backpack, const std::vector<std::pair<int, int>>& ores) {
        // Builds a fresh record and decodes it like a server message. Calling it again within a
        // test replaces the former one, so what it does not mention, such as gold, starts again at
        // zero.
        farm_pb::userdata data;
        data.mutable_base()->set_uid(1001);
        data.mutable_base()->set_level(20);
        auto* bag = data.mutable_backpack();
        bag->set_level(1);
        for (auto [item, amount] : backpack) {
            auto* e = bag->add_backpack();
            e->set_itemid(item);
            e->set_amount(amount);
        }
        for (auto [objId, item] : ores) {
            auto* m = data.mutable_farmdata()->add_minerals();
            m->set_objid(objId);
            m->set_itemid(item);
        }
        UserInfo::DecodeMyselfUserData(data);
    }
    // Counts the toast lines captured so far. A test that wants the toasts of one action clears
    // the captured log first.
    static int Toasts() {
        const auto& lines = PlatformLog::Captured();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const auto& l) {
            return l.text.find("Toast:") != std::string::npos;
        }));
    }

    // ---- trees ----
    static FruitTreeModel* Tree(std::int64_t plantTime, const FruitList* fruits, bool newPlant,
                                const ReviveTree* revive = nullptr, int rotate = 0, int x = 24, int y = 0) {
        // The tree always gets object id 1030; only a new planting carries an operation index (7).
        // A test with several trees gives them different cells so they do not lie on one another.
        SceneObject* object = PoolCtrl::GetPoolObject(BuildingInfo::GetItemInfoById(kApple)->model, FarmBuilder::WorldContent());
        object->SetActive(true);
        object->SetName(std::to_string(kApple));
        return FruitTreeModel::CreateFruitTreeModel(object, kApple, plantTime, 1030, newPlant ? 7 : 0, x, y, fruits,
                                                    newPlant, true, false, rotate, revive);
    }
    // The first `picked` places are emptied: Fruits(3, 1) has place 1 with id and time 0, followed
    // by two ripe apples. With Fruits(4, 4) no fruit is left, which is how the tests describe a
    // withered tree.
    static FruitList Fruits(int n, int picked = 0) {
        FruitList out;
        for (int k = 1; k <= n; ++k) out.push_back({5300 + k, k <= picked ? 0 : 2203001, k <= picked ? 0 : kNow});
        return out;
    }
    static SkeletonAnimator* Normal(BaseModel* tree) {
        return tree->m_tObj->Find("Normal")->GetComponent<SkeletonAnimator>();
    }
    static std::string Action(BaseModel* tree) {
        const TrackEntry* e = Normal(tree)->Current(0);
        return e ? e->animation : std::string();
    }
    // A fruit is drawn by two slots, for example "1_2_1" and "1_2_2" for fruit 2 of stage 1. It
    // counts as shown only with both visible.
    static bool FruitShown(BaseModel* tree, int stage, int k) {
        const std::string slot = std::to_string(stage) + "_" + std::to_string(k) + "_";
        return Normal(tree)->SlotVisible(slot + "1") && Normal(tree)->SlotVisible(slot + "2");
    }
    // The centre of fruit k's tap rectangle in map space, as the prefab lays it out.
    static Vec2 FruitPoint(BaseModel* tree, int stage, int k, bool mirrored = false) {
        // Mirroring flips the offset from the tree and not the tree's own position, so only the x
        // offset changes sign.
        const SceneObject* f = tree->m_tObj->Find("HarvestArea/stage_" + std::to_string(stage) + "/fruit_" + std::to_string(k));
        Vec2 at = f->AnchoredPosition();
        if (mirrored) at.x = -at.x;
        return {tree->AnchoredPos().x + at.x, tree->AnchoredPos().y + at.y};
    }
    // The speed-up alone leaves the stage as it is; the tick after it applies the new growth.
    static void Ripen(FruitTreeModel* tree) {
        tree->ClearCd();
        tree->UpdateStatus(0);
    }
    static void PickAll(FruitTreeModel* tree) {
        for (int k = 1; k <= static_cast<int>(tree->fruits->size()); ++k) tree->HarvestFruit(k);
    }

    // ---- workshops ----
    struct Task {
        std::int64_t recipe, start, objId;
    };
    // Builds a whole farm holding this one workshop, so a second call also clears away the
    // workshop of the first. A build time of 0 gives a finished workshop, another value may give a
    // construction site. Each task's objId becomes the task id of its queue entry or deposit.
    static MillModel* Mill(std::int64_t id, std::int64_t buildtime, const std::vector<Task>& tasks = {}) {
        FarmData farm;
        auto record = std::make_unique<PlacedBuilding>();
        record->base = {1020, id, buildtime};
        record->x = 6;
        record->y = 18;
        record->maxobjects = 3;
        for (const Task& t : tasks)
            record->parasites.push_back(std::make_unique<Parasite>(Parasite{t.objId, t.recipe, t.start, std::nullopt}));
        farm.buildings.push_back(std::move(record));
        FarmBuilder::Build(farm);
        const auto& mills = ModelCtrl::GetList(ModelCtrl::List::Mill);
        return mills.empty() ? nullptr : static_cast<MillModel*>(mills.front());
    }
    static std::int64_t Time(std::int64_t recipe) { return WorkShopInfo::GetItemById(recipe)->time; }
    // The icons of slots 1 to 9 (0: hidden).
    static std::vector<std::int64_t> Slots(const std::vector<SceneObject*>& icons) {
        // Reads the item id behind the last underscore of the sprite name, so an icon is checked
        // by what it displays and not by the deposit list.
        std::vector<std::int64_t> out;
        for (SceneObject* icon : icons) {
            const std::string& sprite = icon->GetComponent<Image>()->sprite;
            // The number is parsed only for active icons; a hidden one may carry a sprite without
            // an id.
            out.push_back(icon->ActiveSelf() ? std::stoll(sprite.substr(sprite.rfind('_') + 1)) : 0);
        }
        return out;
    }
    // Both ends are included: Recipes(1, 3) gives 3102001, 3102002 and 3102003.
    static std::vector<std::int64_t> Recipes(int from, int to) {
        std::vector<std::int64_t> out;
        for (int i = from; i <= to; ++i) out.push_back(3102000 + i);
        return out;
    }
};

// ---- fruit trees ---------------------------------------------------------------------------------

TEST_F(ProducingKindsTest, SubStagesCountTheThresholdsStrictlyExceededAndASpeedUpRipensAtTheNextTick) {
    BuildingRecord* config = BuildingInfo::GetMutableInfoById(kApple);
    // Short thresholds in each of the four stages keep the growth values readable.
    config->fruit_stages.assign(4, {10, 20, 30});
    FruitTreeModel* tree = Tree(kNow, nullptr, true);
    ASSERT_TRUE(tree);
    for (auto [growth, subStage] : {std::pair{10, 1}, {11, 2}, {30, 3}, {31, 4}}) {
        // Set one below the wanted growth because the tick adds one before it compares. Growth 10
        // does not exceed the first threshold, 11 does, and 31 exceeds all three for sub-stage 4.
        tree->m_growTime = growth - 1;
        tree->UpdateStatus(0);
        EXPECT_EQ(tree->m_subStage, subStage) << growth;
    }
    EXPECT_TRUE(tree->IsRipe());
    EXPECT_EQ(Action(tree), "1_4");

    FruitTreeModel* young = Tree(kNow, nullptr, true, nullptr, 0, 28, 0);
    young->ClearCd();
    // Unlike a crop, a tree does not change its stage within the speed-up itself.
    EXPECT_EQ(young->m_subStage, 1);
    young->UpdateStatus(0);
    EXPECT_TRUE(young->IsRipe());
}

TEST_F(ProducingKindsTest, APlantedTreeShowsItsFirstLookAfterPlantingUnlessItWasDroppedMeanwhile) {
    FruitTreeModel* tree = Tree(kNow, nullptr, true);
    EXPECT_EQ(Action(tree), "action_plat");
    EXPECT_FALSE(Normal(tree)->Current(0)->loop);
    // Passes the delay after which the planting look, which is played once, gives way to the
    // looping look of stage 1.
    HostLoop::AdvanceSeconds(0.85);
    EXPECT_EQ(Action(tree), "1_1");
    EXPECT_TRUE(Normal(tree)->Current(0)->loop);

    FruitTreeModel* gone = Tree(kNow, nullptr, true, nullptr, 0, 28, 0);
    // Fetched beforehand, since the tree may no longer be used after the recycling; the skeleton
    // belongs to the pooled object and can still be read.
    SkeletonAnimator* skeleton = Normal(gone);
    ModelCtrl::RecycleAllSceneModel();
    // If the delayed first look survived its tree, it would now play on an object already given
    // back.
    HostLoop::AdvanceSeconds(0.85);
    EXPECT_EQ(skeleton->Current(0)->animation, "action_plat");
}

TEST_F(ProducingKindsTest, ALoadedRipeTreeShowsOnlyItsUnpickedFruitsAndATouchFindsOnlyThose) {
    // Fruit 2 is picked; fruit 3 has no time, which the server gives a picked place.
    FruitList fruits = Fruits(3, 1);
    // The swap moves the picked fruit from place 1 to place 2, so the gap lies between two others
    // and a mix-up of count and index would show.
    std::swap(fruits[0], fruits[1]);
    fruits[2].buildtime = 0;
    // A growth of 5000 exceeds the last threshold of 1800, and three fruits match the first
    // stage's count, hence stage 1 and sub-stage 4.
    FruitTreeModel* tree = Tree(kNow - 5000, &fruits, false);
    ASSERT_TRUE(tree);
    EXPECT_EQ((std::pair{tree->m_stage, tree->m_subStage}), (std::pair{1, 4}));
    EXPECT_EQ(Action(tree), "1_4");
    EXPECT_TRUE(FruitShown(tree, 1, 1));
    EXPECT_FALSE(FruitShown(tree, 1, 2));
    EXPECT_FALSE(FruitShown(tree, 1, 3));
    EXPECT_EQ(tree->GetHarvestFruit(FruitPoint(tree, 1, 1)), 1);
    EXPECT_EQ(tree->GetHarvestFruit(FruitPoint(tree, 1, 2)), std::nullopt);
    EXPECT_EQ(tree->GetHarvestFruit(FruitPoint(tree, 1, 3)), std::nullopt);
    // The edge of a rectangle misses; the registry's look-up asks the trees of that id.
    const Vec2 edge = FruitPoint(tree, 1, 1) + Vec2{20, 0};
    EXPECT_EQ(tree->GetHarvestFruit(edge), std::nullopt);
    auto found = ModelCtrl::GetHarvestFruit(FruitPoint(tree, 1, 1), kApple);
    ASSERT_TRUE(found);
    EXPECT_EQ((std::pair{found->fruitTree, found->fruitIndex}), (std::pair{tree, 1}));
    // The same point with another tree's id finds nothing, so the id filters before the position
    // counts.
    EXPECT_FALSE(ModelCtrl::GetHarvestFruit(FruitPoint(tree, 1, 1), 2103002));
}

TEST_F(ProducingKindsTest, AMirroredTreeIsPickedWhereItsFruitIsDrawn) {
    FruitList fruits = Fruits(3);
    FruitTreeModel* tree = Tree(kNow - 5000, &fruits, false, nullptr, 1);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->m_tObj->Find("Normal")->LocalScale().x, -1);
    // The hit test must flip with the picture, or a player would pick a different fruit from the
    // one touched.
    EXPECT_EQ(tree->GetHarvestFruit(FruitPoint(tree, 1, 1, true)), 1);
    EXPECT_EQ(tree->GetHarvestFruit(FruitPoint(tree, 1, 3, true)), 3);
    EXPECT_EQ(tree->GetHarvestFruit(FruitPoint(tree, 1, 1)), 3);  // the unmirrored place is fruit 3's
}

TEST_F(ProducingKindsTest, TheLastPickOfAStageStartsTheNextWithoutFruitsAndAfterTheThirdTheTreeWithers) {
    FruitList four = Fruits(4);
    FruitTreeModel* tree = Tree(kNow - 5000, &four, false);
    ASSERT_EQ(tree->m_stage, 2);  // four fruits: the second stage's count
    ASSERT_TRUE(tree->IsRipe());
    // Moving the clock first makes the restart visible: the new stage has to begin at the time of
    // the last pick and not at the planting time.
    TimerCtrl::SetCurTime(kNow + 50);
    // A picked place keeps its position in the list with id 0, so the numbers of the remaining
    // fruits do not shift.
    tree->HarvestFruit(1);
    EXPECT_FALSE(FruitShown(tree, 2, 1));
    EXPECT_EQ((*tree->fruits)[0].buildingId, 0);
    EXPECT_EQ(tree->m_stage, 2);
    // The fourth pick empties stage 2. The tree enters stage 3 at sub-stage 1 with growth 0 and
    // has no fruit list until a reply brings one.
    for (int k = 2; k <= 4; ++k) tree->HarvestFruit(k);
    EXPECT_EQ((std::pair{tree->m_stage, tree->m_subStage}), (std::pair{3, 1}));
    EXPECT_EQ((std::pair{tree->m_startTime, tree->m_growTime}), (std::pair{kNow + 50, std::int64_t{0}}));
    EXPECT_FALSE(tree->fruits);
    EXPECT_EQ(Action(tree), "3_1");
    EXPECT_FALSE(tree->IsWithered);

    // The pick reply hands the next fruits to the tree of the latest pick's index.
    ModelCtrl::SetFruitTreeFruits(tree->index, Fruits(5));
    ASSERT_TRUE(tree->fruits);
    Ripen(tree);
    EXPECT_TRUE(FruitShown(tree, 3, 5));
    // Stage 3 is the last that bears fruit, so emptying it leads to the withered stage 4.
    PickAll(tree);
    EXPECT_EQ((std::pair{tree->m_stage, tree->m_subStage}), (std::pair{4, 1}));
    EXPECT_TRUE(tree->IsWithered);
    EXPECT_EQ(Action(tree), "4_1");
    // A withered tree no longer grows; ticks leave its stage and look alone.
    tree->UpdateStatus(0);
    EXPECT_EQ(Action(tree), "4_1");
    EXPECT_EQ(tree->GetHarvestFruit(FruitPoint(tree, 1, 1)), std::nullopt);
}

TEST_F(ProducingKindsTest, AWitheredTreeLoadsWithItsRevivalRecord) {
    // Picked places are what marks the loaded tree as withered. Its age of 90000 s would otherwise
    // make it a ripe tree of stage 2, as it has four places.
    const FruitList picked = Fruits(4, 4);
    // State 1 means a friend has helped, and the badge shows that friend's farm name. State 0,
    // used below, means help was asked for and none has come yet.
    ReviveTree helped{1030, 1, UserBase{20002, 6, 4, "Green Valley", 0}};
    FruitTreeModel* home = Tree(kNow - 90000, &picked, false, &helped);
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->IsWithered);
    EXPECT_EQ((std::pair{home->m_stage, home->m_subStage}), (std::pair{4, 1}));
    EXPECT_FALSE(home->fruits);
    EXPECT_TRUE(home->m_tObj->Find("Player")->ActiveSelf());
    EXPECT_EQ(home->m_tObj->Find("Player/Text")->GetComponent<Text>()->text, "Green Valley");
    EXPECT_FALSE(home->m_tObj->Find("Help")->ActiveSelf());

    ReviveTree asked{1030, 0, {}};
    EXPECT_TRUE(Tree(kNow - 90000, &picked, false, &asked, 0, 28, 0)->m_tObj->Find("Help")->ActiveSelf());
    ReviveTree odd{1030, 7, {}};  // no such state: as without a record
    FruitTreeModel* plain = Tree(kNow - 90000, &picked, false, &odd, 0, 32, 0);
    EXPECT_FALSE(plain->m_tObj->Find("Help")->ActiveSelf());
    EXPECT_FALSE(plain->m_tObj->Find("Player")->ActiveSelf());

    // A friend's farm on screen: the helped tree shows 3_3 and does not grow.
    UserDataPtr friendFarm = UserInfo::DecodeUserData(farm_pb::userdata{});
    friendFarm->userbase.uid = 20002;
    UserInfo::SetCurUserData(friendFarm);
    FruitTreeModel* visited = Tree(kNow - 90000, &picked, false, &helped, 0, 24, -4);
    EXPECT_EQ((std::pair{visited->m_stage, visited->m_subStage}), (std::pair{3, 3}));
    EXPECT_EQ(Action(visited), "3_3");
    EXPECT_FALSE(visited->m_tObj->Find("Player")->ActiveSelf());
    // Neither the speed-up nor the tick may move the tree the visitor has helped.
    visited->ClearCd();
    visited->UpdateStatus(0);
    EXPECT_EQ(Action(visited), "3_3");
}

TEST_F(ProducingKindsTest, TheHelpingFriendsFarmNameWithMarkupShowsAsItStandsOnTheBadge) {
    const FruitList picked = Fruits(4, 4);
    int x = 24;
    // The names contain text markup. The badge has to show the characters themselves instead of
    // formatting the label with them.
    for (std::string_view name : PlayerTextCases::kMarkupNames) {
        SCOPED_TRACE(name);
        ReviveTree helped{1030, 1, UserBase{20002, 6, 4, std::string(name), 0}};
        FruitTreeModel* tree = Tree(kNow - 90000, &picked, false, &helped, 0, x, 0);
        // Each tree gets its own cells, as the earlier ones remain on the farm during the loop.
        x += 4;
        ASSERT_TRUE(tree);
        EXPECT_EQ(PlayerTextCases::Shown(tree->m_tObj->Find("Player/Text")), name);
    }
}

TEST_F(ProducingKindsTest, ATreeMadeOnAPooledObjectStartsWithoutTheHelpBadgeAndMirrorOfTheTreeBefore) {
    const FruitList picked = Fruits(4, 4);
    const FruitList ripe = Fruits(3);
    struct Case {
        const char* name;
        ReviveTree before;  // the withered, rotated tree that used the object first
        bool newPlant;      // the next tree: planted by the shop, else loaded ripe
    };
    const Case cases[] = {
        {"planted after a tree a friend helped", {1030, 1, UserBase{20002, 6, 4, "Green Valley", 0}}, true},
        {"planted after a tree asking for help", {1030, 0, {}}, true},
        {"loaded after a tree a friend helped", {1030, 1, UserBase{20002, 6, 4, "Green Valley", 0}}, false},
    };
    // Leaves the pool with nothing but the object each case gives back, which forces the reuse
    // this test is about.
    ASSERT_TRUE(FarmBuilder::HoldSpares("TreePool", BuildingInfo::GetItemInfoById(kApple)->model));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first tree is withered, carries a badge and is mirrored: three traces that stay on
        // the object if creation does not reset them.
        FruitTreeModel* before = Tree(kNow - 90000, &picked, false, &c.before, 1);
        ASSERT_TRUE(before);
        SceneObject* object = before->m_tObj;
        ASSERT_TRUE(object->Find(c.before.state == 0 ? "Help" : "Player")->ActiveSelf());
        FarmBuilder::Build({});  // the farm switch returns the object to its pool

        // Both ways of making a tree are covered, since each must reset the object although
        // neither mentions a revival record.
        FruitTreeModel* next = c.newPlant ? Tree(kNow, nullptr, true) : Tree(kNow - 5000, &ripe, false);
        ASSERT_TRUE(next);
        ASSERT_EQ(next->m_tObj, object) << "the next tree takes the same pooled object";
        EXPECT_FALSE(object->Find("Help")->ActiveSelf());
        EXPECT_FALSE(object->Find("Player")->ActiveSelf());
        EXPECT_EQ(next->m_rotate, 0);
        EXPECT_EQ(object->Find("Normal")->LocalScale(), Vec3::One());
        // The hit test uses the unmirrored place, so a leftover mirror in the picking logic would
        // show as well, not only one in the picture.
        if (!c.newPlant) EXPECT_EQ(next->GetHarvestFruit(FruitPoint(next, 1, 1)), 1);
        // Returns the object to the pool, so the next case again starts with it as the only one
        // available.
        FarmBuilder::Build({});
    }
}

TEST_F(ProducingKindsTest, ARevivedTreeTakesTheStageOfItsFruitCountAndNeverPassesTheWitheredStage) {
    const FruitList picked = Fruits(4, 4);
    FruitTreeModel* tree = Tree(kNow - 90000, &picked, false);
    tree->ShowHelpIcon();
    // The stage is looked up by the number of fruits. Two matches none of 3, 4 and 5, so the tree
    // falls back to stage 1.
    tree->ReviveTreeSuccessAction(Fruits(2));  // a count of no stage
    EXPECT_EQ((std::pair{tree->m_stage, tree->m_subStage}), (std::pair{1, 1}));
    EXPECT_FALSE(tree->IsWithered);
    EXPECT_FALSE(tree->m_tObj->Find("Help")->ActiveSelf());
    EXPECT_EQ(Action(tree), "1_1");

    // Counts 3, 3, 3: four fruits match only the withered stage's 4.
    BuildingInfo::GetMutableInfoById(kApple)->harvestCount = {3, 3, 3, 4};
    // With these counts four fruits are found only at the fourth place of the list, which puts a
    // revived, fruit-bearing tree into stage 4.
    tree->ReviveTreeSuccessAction(Fruits(4));
    EXPECT_EQ(tree->m_stage, 4);
    Ripen(tree);
    // Emptying the last stage must not count on to a fifth, for which there is neither a look nor
    // a threshold list.
    PickAll(tree);
    EXPECT_EQ((std::pair{tree->m_stage, tree->IsWithered}), (std::pair{4, true}));
    EXPECT_EQ(Action(tree), "4_1");

    // A visitor's help: stage 3 grows again from now.
    tree->SetHelpReviveTreeSuccessAction();
    EXPECT_EQ((std::pair{tree->m_stage, tree->m_subStage}), (std::pair{3, 1}));
    EXPECT_FALSE(tree->IsWithered);
    // The full 1800 s of the stage's last threshold remain, as the growth starts at 0.
    EXPECT_EQ(tree->GetRemainTime(), 1800);
}

TEST_F(ProducingKindsTest, BrokenTreeRecordsNeverIndexPastTheirLists) {
    BuildingRecord* config = BuildingInfo::GetMutableInfoById(kApple);
    config->harvestCount = {std::nullopt, 4};  // one bad count, then the withered stage's
    config->fruit_stages = {{5}};              // one stage of one threshold
    FruitList many = Fruits(9);                // more fruits than any stage has places
    // Nine fruits match no count, so the stage falls back to 1. The growth of 100 exceeds the only
    // threshold of 5, which makes the tree ripe.
    FruitTreeModel* tree = Tree(kNow - 100, &many, false);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->m_stage, 1);
    EXPECT_TRUE(tree->IsRipe());
    EXPECT_EQ(tree->GetHarvestFruit(FruitPoint(tree, 1, 3)), 3);
    // Fruits are numbered from 1, so 0 and 10 both lie outside the nine places and are ignored.
    tree->HarvestFruit(0);
    tree->HarvestFruit(10);
    PickAll(tree);
    // The last entry of the count list is the withered stage; with two entries that is stage 2.
    EXPECT_EQ((std::pair{tree->m_stage, tree->IsWithered}), (std::pair{2, true}));
    tree->UpdateStatus(0);
    // There is no threshold list for stage 2, and the total is 0 instead of a read past the end.
    EXPECT_EQ(tree->GetStageTotalTime(), 0);
}

// ---- workshops ----------------------------------------------------------------------------------

TEST_F(ProducingKindsTest, AHeadFinishesAtTheFirstTickItsTimeIsUpAndTheNextCountsFromThatTick) {
    MillModel* mill = Mill(kBakery, 0);
    ASSERT_TRUE(mill);
    EXPECT_EQ(mill->actionindex, MillActionIndex::idle);
    const std::int64_t a = 3102001, b = 3102002, s = kNow;
    // Both entries are queued with the same start, but only the head runs. The second one's start
    // is overwritten when it becomes the head.
    mill->AddProcessItem(s, a, Time(a), 0, 11);
    mill->AddProcessItem(s, b, Time(b), 0, 12);
    EXPECT_EQ(mill->actionindex, MillActionIndex::working);
    EXPECT_EQ(mill->m_tObj->Find("model")->GetComponent<SkeletonAnimator>()->Current(0)->animation, "work");
    // One second before the end nothing may be delivered.
    ModelCtrl::UpdateMillInfo(s + Time(a) - 1);
    EXPECT_TRUE(mill->alldeposit.empty());
    ModelCtrl::UpdateMillInfo(s + Time(a) + 5);  // a late tick: the next head starts here
    ASSERT_EQ(mill->alldeposit.size(), 1u);
    EXPECT_EQ(mill->processing.front().starttime, s + Time(a) + 5);
    EXPECT_EQ(Slots(mill->depositIcons)[0], a);
    // Bea's time counts from the late tick: had it been counted from the planned end of the first
    // recipe, it would already be finished here.
    ModelCtrl::UpdateMillInfo(s + Time(a) + 4 + Time(b));
    EXPECT_EQ(mill->alldeposit.size(), 1u);
    ModelCtrl::UpdateMillInfo(s + Time(a) + 5 + Time(b));
    EXPECT_EQ(mill->alldeposit.size(), 2u);
    EXPECT_EQ(mill->actionindex, MillActionIndex::idle);

    // The produce reply binds its task id to the entry of its index, in any workshop's queue.
    mill->AddProcessItem(s, a, Time(a), 0, 13);
    // The reply fills in the task id and the extra reward for index 13 and leaves the start time
    // alone, so the progress already made is kept.
    ModelCtrl::SetPeocessTaskInfoByIndex(13, 0, 777, {{10002, 5}});
    EXPECT_EQ(mill->processing.front().taskid, 777);
    EXPECT_EQ(mill->processing.front().m_extraReward.size(), 1u);
    EXPECT_EQ(mill->processing.front().starttime, s);
}

TEST_F(ProducingKindsTest, DepositIconsShowTheNewestNineInTheirSlotsAndACollectionBringsTheOlderBack) {
    MillModel* mill = Mill(kBakery, 0);
    // Ten deposits for nine slots. Deposit n belongs to slot (n - 1) % 9 + 1, so the tenth covers
    // the first in slot 1.
    for (std::int64_t r : Recipes(1, 10)) mill->AddDepositItem(r, 0);
    mill->RefreshDepositIcons();
    std::vector<std::int64_t> want = Recipes(1, 9);
    want[0] = 3102010;
    EXPECT_EQ(Slots(mill->depositIcons), want);
    // The newest deposit is collected first; that uncovers the first one and the icons match
    // deposits 1 to 9 again.
    EXPECT_TRUE(mill->CollectDeposit({}));
    EXPECT_EQ(Slots(mill->depositIcons), Recipes(1, 9));

    // Eleven more make twenty, of which 12 to 20 are visible. Deposit 19 falls into slot 1, 20
    // into slot 2 and 12 into slot 3.
    for (std::int64_t r : Recipes(10, 20)) mill->AddDepositItem(r, 0);
    mill->RefreshDepositIcons();
    want = Recipes(10, 18);
    want[0] = 3102019;
    want[1] = 3102020;
    for (int i = 2; i < 9; ++i) want[i] = 3102010 + i;  // deposits 12 to 18
    EXPECT_EQ(Slots(mill->depositIcons), want);

    // Slot 1 is the last child of "DepositPoints".
    EXPECT_EQ(mill->depositIcons.front()->Name(), "point_9");
}

TEST_F(ProducingKindsTest, AWorkshopOnAPooledObjectShowsTheIconsOfItsOwnDepositsOnly) {
    const std::int64_t a = 3102001, b = 3102002;
    struct Case {
        const char* name;
        std::int64_t id;
        bool site;  // opened from a finished construction site, else placed by the shop as it stands
    };
    const Case cases[] = {
        {"placed by the shop", kFeedMill, false},
        {"opened from a site", kBakery, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& model = BuildingInfo::GetItemInfoById(c.id)->model;
        ASSERT_TRUE(FarmBuilder::HoldSpares("BuildingPool", model));
        // The workshop that used the object before had two batches waiting.
        MillModel* before = Mill(c.id, 0, {{a, kNow - Time(a), 51}, {b, kNow - Time(b), 52}});
        ASSERT_TRUE(before);
        SceneObject* object = before->m_tObj;
        ASSERT_EQ(Slots(before->depositIcons), (std::vector<std::int64_t>{a, b, 0, 0, 0, 0, 0, 0, 0}));

        MillModel* next = nullptr;
        if (c.site) {
            // Build time plus one second have passed, so the site is finished. Building this farm
            // also sends the former workshop's object back to its pool, where OpenSite then finds
            // it.
            next = Mill(c.id, kNow - BuildingInfo::GetItemInfoById(c.id)->production_time - 1);
            ASSERT_TRUE(next && next->IsSite());
            next->OpenSite();
        } else {
            // The shop case needs the old farm cleared first, or the pool would have no object to
            // hand out.
            FarmBuilder::Build({});
            SceneObject* placed = PoolCtrl::GetPoolObject(model, FarmBuilder::WorldContent());
            placed->SetActive(true);
            placed->SetName(std::to_string(c.id));
            next = static_cast<MillModel*>(ModelCtrl::CreateModel(placed, c.id, MapRect::New(6, 18, 2, 2), 0, 9, true, 0));
        }
        ASSERT_TRUE(next);
        ASSERT_EQ(next->m_tObj, object) << "the new workshop takes the same pooled object";
        EXPECT_TRUE(next->alldeposit.empty());
        // A new workshop has no deposits, so all nine icons must be hidden even though the object
        // had two of them on.
        EXPECT_EQ(Slots(next->depositIcons), std::vector<std::int64_t>(9, 0));
        // Adding one deposit shows whether only its own icon appears, without the second icon of
        // the former workshop.
        next->AddDepositItem(b, 60);
        next->RefreshDepositIcons();
        EXPECT_EQ(Slots(next->depositIcons), (std::vector<std::int64_t>{b, 0, 0, 0, 0, 0, 0, 0, 0}));
        FarmBuilder::Build({});
    }
}

TEST_F(ProducingKindsTest, ACollectionTestsTheSumOfWhatTakesRoomOnceAndPaysEverything) {
    // Small recipes written for the room test: the first yields two products, the second a product
    // and experience, the third currencies only, and the fourth nothing.
    ASSERT_TRUE(WorkShopInfo::LoadText(R"([
        {"id": 3102001, "time": 60, "product": "3102001|3;3102002|3"},
        {"id": 3102002, "time": 60, "product": "3102002|1;10003|20"},
        {"id": 3102003, "time": 60, "product": "10002|5;10003|5"},
        {"id": 3102004, "time": 60}])"));
    SetOwn({{2201001, 46}}, {});  // four places free
    MillModel* mill = Mill(kBakery, 0);
    mill->AddDepositItem(3102004, 0);  // a recipe without products: skipped
    EXPECT_TRUE(mill->alldeposit.empty());
    EXPECT_TRUE(PlatformLog::Contains("which yields nothing"));

    mill->AddDepositItem(3102001, 0);
    PlatformLog::ClearCaptured();
    // The batch needs 3 + 3 = 6 places and four are free. Each product would fit by itself, so
    // only a test of the sum refuses it.
    EXPECT_FALSE(mill->CheckFull({}));
    EXPECT_FALSE(mill->CollectDeposit({}));
    EXPECT_EQ(Toasts(), 2);  // one per test, not one per product
    // A refused collection leaves the deposit and the storage untouched; nothing is paid in part.
    EXPECT_EQ(mill->alldeposit.size(), 1u);
    EXPECT_EQ(UserInfo::GetStorageCount(), 46);

    mill->alldeposit.clear();
    // One product takes a place and the 20 of item 10003 go to the experience, so the storage
    // rises from 46 to 47 only.
    mill->AddDepositItem(3102002, 31);
    const std::int64_t exp = UserInfo::GetExpCount();
    PlatformLog::ClearCaptured();
    EXPECT_TRUE(mill->CheckFull({}));
    EXPECT_TRUE(mill->CollectDeposit({}));
    EXPECT_EQ(Toasts(), 0);
    EXPECT_EQ(UserInfo::GetStorageCount(), 47);
    EXPECT_EQ(UserInfo::GetExpCount(), exp + 20);

    // Gold and experience take no room, so even a storage at 50 of 50 lets this batch through.
    SetOwn({{2201001, 50}}, {});  // full: currencies alone still pass
    mill->AddDepositItem(3102003, 32);
    EXPECT_TRUE(mill->CheckFull({}));
    EXPECT_TRUE(mill->CollectDeposit({}));
    EXPECT_EQ(UserInfo::GetGoldCount(), 5);
}

TEST_F(ProducingKindsTest, TheFarmBuildQueuesTasksStillRunningAndDepositsThoseWhoseTimeIsUp) {
    const std::int64_t a = 3102001, b = 3102002, c = 3102003;
    // The first task ends exactly now and becomes a deposit; the second has one second left and
    // stays in the queue. The entries with recipe 0 and with the unknown recipe 999 are dropped.
    MillModel* mill = Mill(kBakery, 0, {{a, kNow - Time(a), 51}, {b, kNow - Time(b) + 1, 52}, {0, kNow, 53},
                                        {c, kNow, 54}, {999, kNow, 55}});
    ASSERT_TRUE(mill);
    ASSERT_EQ(mill->alldeposit.size(), 1u);
    EXPECT_EQ((std::pair{mill->alldeposit[0].id, mill->alldeposit[0].taskid}), (std::pair{a, std::int64_t{51}}));
    ASSERT_EQ(mill->processing.size(), 2u);
    // The queue keeps the record's order after the dropped entries are taken out: task 52 first,
    // then the one for the third recipe.
    EXPECT_EQ(mill->processing[0].taskid, 52);
    EXPECT_EQ(mill->processing[1].processid, c);
    EXPECT_EQ(mill->m_slotAmount, 3);
    EXPECT_EQ(mill->actionindex, MillActionIndex::working);
    EXPECT_EQ(Slots(mill->depositIcons)[0], a);

    // Built at once: a build time without a config construction time is no site.
    BuildingInfo::GetMutableInfoById(kFeedMill)->production_time = 0;  // an instant workshop
    MillModel* feed = Mill(kFeedMill, kNow - 5);
    EXPECT_FALSE(feed->IsUnderConstruction());
    EXPECT_FALSE(feed->IsSite());
    EXPECT_EQ(feed->actionindex, MillActionIndex::idle);
}

TEST_F(ProducingKindsTest, ASiteShowsFinishedTheSecondTickAfterASpeedUpAndOpensIntoTheWorkshop) {
    const std::int64_t t = kNow;
    // Ten seconds into a build of 600 s, so the model stands on a construction site's object in
    // place of the workshop's.
    MillModel* mill = Mill(kBakery, t - 10);
    ASSERT_TRUE(mill && mill->IsSite());
    SceneObject* site = mill->m_tObj;
    EXPECT_EQ(site->Name(), std::to_string(kBakery));
    EXPECT_EQ(site->LocalScale().x, 1.5f);
    EXPECT_TRUE(site->Find("Building")->ActiveSelf());
    EXPECT_FALSE(site->Find("BuildingEnd")->ActiveSelf());
    // A site has no deposit points; the icons are only set up once the workshop itself stands
    // there.
    EXPECT_TRUE(mill->depositIcons.empty());

    TimerCtrl::SetCurTime(t);
    mill->ClearCd();
    // The first tick after the speed-up still shows the site being built; the change to the
    // finished look comes with the second.
    ModelCtrl::UpdateMillInfo(t + 1);
    EXPECT_TRUE(site->Find("Building")->ActiveSelf());
    ModelCtrl::UpdateMillInfo(t + 2);
    EXPECT_FALSE(site->Find("Building")->ActiveSelf());
    EXPECT_TRUE(site->Find("BuildingEnd")->ActiveSelf());

    // A selection while it was a site cached the site's skeletons as its tint parts.
    mill->SetColorChangeParts({{site->Find("Building")->GetComponent<SkeletonAnimator>(), nullptr}});
    // Keeps track of the site's object, which leaves the model when the site opens.
    ObjectRef siteRef(site);
    // Opening swaps the object under the same model. What was cached from the old one, such as
    // tint parts, icons and click area, has to be taken from the new object.
    mill->OpenSite();
    ASSERT_NE(mill->m_tObj, site);
    EXPECT_EQ(mill->m_tObj->Name(), std::to_string(kBakery));
    // The site was named after the workshop's id while in use. It gets its pool name back so that
    // it is filed under the right pool.
    EXPECT_EQ(site->Name(), MillModel::kSitePool);
    EXPECT_EQ(site->Parent(), PoolCtrl::PoolRoot());
    EXPECT_EQ(mill->m_buildtime, 0);
    EXPECT_EQ(mill->m_slotAmount, 2);
    EXPECT_FALSE(mill->IsSite());
    EXPECT_EQ(mill->depositIcons.size(), 9u);
    SkeletonAnimator* model = mill->m_tObj->Find("model")->GetComponent<SkeletonAnimator>();
    EXPECT_EQ(model->Current(0)->animation, "action_build");
    ASSERT_TRUE(mill->GetColorChangeParts());
    ASSERT_EQ(mill->GetColorChangeParts()->size(), 1u);
    // The cached parts must now point to the workshop's skeleton; otherwise a selection would tint
    // an object lying in the pool.
    EXPECT_EQ(mill->GetColorChangeParts()->front().skeleton, model);
    EXPECT_FALSE(mill->clickArea.empty());
    // Exactly one entry: the swap must neither register the model twice in its layer nor lose it.
    EXPECT_EQ(ModelCtrl::GetLayerModels(5), (ModelCtrl::ModelList{mill}));
    EXPECT_EQ(ModelCtrl::FindModelByClickArea({6, 18}, mill->AnchoredPos() + Vec2{0, 60}), mill);
    HostLoop::StepFrames(2);  // the open effect arrives
    EXPECT_TRUE(PlatformLog::Contains("MainScene.ShowOpenEffect"));
}

TEST_F(ProducingKindsTest, ASiteTouchedAsItOpensGoesBackToItsPoolUntintedForTheNextSite) {
    // With no spare sites available, the next construction has to use the very object that was
    // tinted.
    ASSERT_TRUE(FarmBuilder::HoldSpares("BuildPool", MillModel::kSitePool));
    MillModel* mill = Mill(kBakery, kNow - BuildingInfo::GetItemInfoById(kBakery)->production_time - 1);
    ASSERT_TRUE(mill && mill->IsSite());
    SceneObject* site = mill->m_tObj;
    auto Colour = [&](const char* part) { return site->Find(part)->GetComponent<SkeletonAnimator>()->color; };
    // The finger lands on the finished site, the tap opens it, the finger lifts.
    ModelCtrl::SetModelTouchColor(mill);
    ASSERT_NE(Colour("BuildingEnd"), Color::White());
    mill->OpenSite();
    ModelCtrl::ClearModelTouchColor(mill);
    ASSERT_EQ(site->Parent(), PoolCtrl::PoolRoot());
    for (const char* part : {"Building", "BuildingEnd"}) EXPECT_EQ(Colour(part), Color::White()) << part;

    // A workshop of another kind uses the same site object, so a leftover tint would carry over
    // between kinds.
    MillModel* next = Mill(kFeedMill, kNow - 5);  // another farm's workshop under construction
    ASSERT_TRUE(next && next->IsSite());
    ASSERT_EQ(next->m_tObj, site) << "the next site takes the opened site's object";
    for (const char* part : {"Building", "BuildingEnd"}) EXPECT_EQ(Colour(part), Color::White()) << part;
}

TEST_F(ProducingKindsTest, ARecycledSiteGoesBackToItsPoolAsASiteAndADroppedWorkshopStopsItsWait) {
    MillModel* mill = Mill(kBakery, kNow - 10);
    // Taken before the rebuild, as the workshop model is gone after it while its site object lives
    // on in the pool.
    ObjectRef site(mill->m_tObj);
    MillModel* built = nullptr;
    FarmBuilder::Build({});
    ASSERT_TRUE(site);
    // Returned under the site's pool name, although the model it belonged to has the id of a
    // workshop.
    EXPECT_EQ(site.Get()->Name(), MillModel::kSitePool);
    EXPECT_FALSE(PlatformLog::Contains(PlatformLog::Level::Error, "BuildingCD"));

    built = Mill(kFeedMill, 0);
    built->AddProcessItem(kNow, 3102001, 60, 0, 0);
    // Starts the one wait of the working workshop. It must end with the workshop, because it would
    // otherwise wake up on a dropped model.
    built->CheckWorking();
    EXPECT_EQ(CoroutineRunner::CountOf(built), 1u);
    FarmBuilder::Build({});
    EXPECT_EQ(CoroutineRunner::CountOf(built), 0u);
    HostLoop::AdvanceSeconds(1.1);  // nothing runs for the dropped workshop
}

TEST_F(ProducingKindsTest, ASpeedUpOfTheOnlyEntryCollectsItAtOnceAndLeavesTheWorkshopIdle) {
    MillModel* mill = Mill(kBakery, 0);
    mill->AddProcessItem(kNow, 3102001, Time(3102001), 61, 0);
    const std::int64_t before = UserInfo::GetStorageCount();
    // The speed-up completes the head and collects it in the same call, so neither queue nor
    // deposits hold anything and the storage has one more item.
    mill->ClearProduceCD();
    EXPECT_TRUE(mill->processing.empty());
    EXPECT_TRUE(mill->alldeposit.empty());
    EXPECT_EQ(UserInfo::GetStorageCount(), before + 1);
    EXPECT_EQ(mill->actionindex, MillActionIndex::idle);
    // Asking again with an empty queue must not bring the working look back, even after the wait
    // of about a second is over.
    mill->CheckWorking();
    HostLoop::AdvanceSeconds(1.1);
    EXPECT_EQ(mill->m_tObj->Find("model")->GetComponent<SkeletonAnimator>()->Current(0)->animation, "idle");

    // Without room the batch cannot be collected by the speed-up. It must remain as a deposit,
    // since the work is already done.
    SetOwn({{2201001, 50}}, {});  // full: the batch waits with its icon
    mill->AddProcessItem(kNow, 3102001, Time(3102001), 62, 0);
    mill->ClearProduceCD();
    ASSERT_EQ(mill->alldeposit.size(), 1u);
    EXPECT_EQ(Slots(mill->depositIcons)[0], 3102001);
}

// ---- the mine -------------------------------------------------------------------------------

TEST_F(ProducingKindsTest, TheMineShowsItsNewestFiveOresAndCollectsTheNewest) {
    auto* mine = static_cast<MineModel*>(ModelCtrl::GetMineModel());
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->mType, ModelType::Mine);
    ASSERT_EQ(mine->m_mineralIcons.size(), 5u);
    // Removes the two ores of the own record, so the ore numbers below match the places in the
    // list.
    mine->m_allMinerals.clear();
    // Ores are numbered from 7001 and cycle through four kinds: ore 5 is of the first kind again,
    // 3108001. `item` computes the same kind for the expectations.
    auto ores = [](int from, int to) {
        std::vector<Mineral> out;
        for (int i = from; i <= to; ++i) out.push_back({7000 + i, 3108000 + (i - 1) % 4 + 1});
        return out;
    };
    auto item = [](int i) { return std::int64_t{3108000 + (i - 1) % 4 + 1}; };
    ModelCtrl::AddMinerals(ores(1, 4));
    // Seven ores on five icons. Ore n goes to icon (n - 1) % 5 + 1, so 6 and 7 cover 1 and 2,
    // while 3, 4 and 5 stay where they were.
    ModelCtrl::AddMinerals(ores(5, 7));  // three on four
    EXPECT_EQ(Slots(mine->m_mineralIcons), (std::vector<std::int64_t>{item(6), item(7), item(3), item(4), item(5)}));
    mine->m_allMinerals.pop_back();  // six
    // The list was changed directly, so the icons have to be refreshed by hand; ore 2 reappears
    // where 7 was.
    mine->RefreshDepositIcons();
    EXPECT_EQ(Slots(mine->m_mineralIcons), (std::vector<std::int64_t>{item(6), item(2), item(3), item(4), item(5)}));
    // Takes ore 6, the newest, and refreshes the icons itself, so ore 1 becomes visible again.
    mine->CollectMineral({});
    EXPECT_EQ(Slots(mine->m_mineralIcons), (std::vector<std::int64_t>{item(1), item(2), item(3), item(4), item(5)}));
    EXPECT_EQ(UserInfo::GetStorageCount(), 41);

    SetOwn({{2201001, 50}}, {});
    PlatformLog::ClearCaptured();
    // With the storage full the ore stays in the mine, one toast is shown and the storage count
    // does not change.
    mine->CollectMineral({});
    EXPECT_EQ(Toasts(), 1);
    EXPECT_EQ(mine->m_allMinerals.size(), 5u);
    EXPECT_EQ(UserInfo::GetStorageCount(), 50);

    mine->PlayMineEffect();
    EXPECT_TRUE(mine->m_tObj->Find("model/E_scene_mineral")->ActiveSelf());
}

TEST_F(ProducingKindsTest, TheMineStartsWithACopyOfTheOwnOresAndKeepsItsList) {
    auto* mine = static_cast<MineModel*>(ModelCtrl::GetMineModel());
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->m_allMinerals.size(), 2u);
    // The two ores set in SetUp fill the first two icons; the remaining three stay hidden.
    EXPECT_EQ(Slots(mine->m_mineralIcons), (std::vector<std::int64_t>{3108001, 3108002, 0, 0, 0}));
    // Emptying the record's list must not reach the mine, which works on its own copy.
    UserInfo::GetMineralData()->clear();
    // Rebuilding the farm drops trees and workshops but keeps the mine as the same model, with the
    // ores it held.
    FarmBuilder::Build({});
    EXPECT_EQ(ModelCtrl::GetMineModel(), mine);
    EXPECT_EQ(mine->m_allMinerals.size(), 2u);
}

}  // namespace
