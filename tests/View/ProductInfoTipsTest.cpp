/*
 * Checks the tip that appears at a pressed point: which of its panels is chosen, what text it
 * holds and where it stands. Placement is first tested alone with fixed numbers and then serves
 * the page tests as the expected position. Those tests run on small tables loaded in SetUp, and
 * Show looks up the given id in them according to the tip type. The first Show only starts loading
 * the page, so ShowTip advances the clock before anything is read. The last tests cover calls that
 * come before that loading has finished.
 */
#include "View/ProductInfoTips.h"

#include <gtest/gtest.h>

#include "Data/AchievementInfo.h"
#include "Data/BuildingInfo.h"
#include "Data/ItemInfo.h"
#include "Data/WorkShopInfo.h"
#include "Support/PlayerState.h"
#include "Support/PopupFixture.h"

namespace {

TEST(ProductInfoTipsPlacement, AboveWhenThereIsRoomElseBesideAndNeverOutAtTheTop) {
    struct Case {
        Vec2 point, placed;
    };
    // For a 300 by 200 panel, above means 10 to the right and half the height plus 20 up: {0, 0}
    // gives {10, 120}. Beside means half the width plus 40: 0 + 190 to the right, 500 - 190 = 310
    // to the left. A centre at y 275 puts the panel's top at 375, the highest it may reach; above
    // {500, 200} it would reach 420, so it goes beside.
    const Case cases[] = {
        {{0, 0}, {10, 120}},        // room above
        {{0, 300}, {190, 275}},     // to the right, held under the top edge
        {{500, 300}, {310, 275}},   // to the left, held under the top edge
        {{500, 200}, {310, 200}},   // to the left at the point's height
        {{-600, -300}, {-590, -180}},
    };
    for (const Case& c : cases) {
        const Vec2 got = ProductInfoTips::Placement(c.point, Vec2{300, 200});
        EXPECT_FLOAT_EQ(got.x, c.placed.x) << c.point.x << "," << c.point.y;
        EXPECT_FLOAT_EQ(got.y, c.placed.y) << c.point.x << "," << c.point.y;
    }
}

// Only bread and wheat get an item record in SetUp; egg, milk and sugar are known just as inputs
// of the recipe.
constexpr std::int64_t kBread = 3102001, kWheat = 2201001, kEgg = 3101001, kMilk = 3101002, kSugar = 3102002;

class ProductInfoTipsTest : public PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        ItemInfo::LoadText(R"([{"id": 3102001, "type": "3102", "name": "bread"},
                               {"id": 2201001, "type": "2201", "name": "wheat"}])");
        // Lists are written "id|amount" and joined by semicolons: one run takes 300 seconds and
        // turns four inputs into 2 bread.
        WorkShopInfo::LoadText(R"([{"id": 3102001, "time": 300,
                                    "consume": "2201001|5;3101001|1;3101002|2;3102002|1",
                                    "product": "3102001|2"}])");
        // The seeds differ in their first cost, 0 against 12, which is what the free price test
        // depends on.
        BuildingInfo::LoadText(R"([{"id": 3105001, "type": "3105", "name": "wheat_seed",
                                    "production_time": "60|120", "consume": "10002|0"},
                                   {"id": 3105002, "type": "3105", "name": "corn_seed",
                                    "production_time": "90|180", "consume": "10002|12"}])");
        // The zero in value1 is deliberate: it leaves the first placeholder of the text unfilled.
        AchievementInfo::LoadText(R"([{"id": 1, "desc": "ach_harvest", "value1": 0, "value2": 30}])");
        PlayerState::LoadTexts({{"bread", "Bread"}, {"price_free", "Free"},
                                {"ach_harvest", "Harvest {1} times within {2} days"}});
    }
    void TearDown() override {
        PlayerState::Clear();
        PopupFixture::TearDown();
    }
    // Null until the first Show has created the page, so tests check it before using it.
    static ProductInfoTips* Tip() { return UIPage::FindPage<ProductInfoTips>(ProductInfoTips::kPageName); }
    void ShowTip(ProductTipData d) {
        ProductInfoTips::Show(std::move(d));
        Advance(0.05);
    }
    static std::string Text(const char* path) { return TextOf(std::string("PopUpRoot/ProductInfoTips/") + path); }
};

TEST_F(ProductInfoTipsTest, RecipeShowsOwnAmountsInRedWhenShortAndAddsRowsAsNeeded) {
    // Sugar is left out on purpose, so its row has to show an owned amount of 0.
    PlayerState::SetOwn(5, {{kWheat, 3}, {kEgg, 7}, {kMilk, 2}, {kBread, 4}});
    ShowTip({ProductTipType::ProcessMaterialInfo, kBread, Vec3{0, 0, 0}, {}});
    ASSERT_TRUE(Tip() && Tip()->CurrentPanel());
    EXPECT_EQ(Tip()->CurrentPanel()->Name(), "ProcessMaterialInfo");
    EXPECT_FALSE(Shown("PopUpRoot/ProductInfoTips/ProductInfo"));
    EXPECT_EQ(Text("ProcessMaterialInfo/Title"), "BreadX2");
    EXPECT_EQ(Text("ProcessMaterialInfo/StorageCount"), "4");
    SceneObject* rows = Node("PopUpRoot/ProductInfoTips/ProcessMaterialInfo/MaterialsPanel");
    ASSERT_EQ(rows->ChildCount(), 4u);  // four inputs, three rows in the prefab
    // The leading :: is needed because the fixture's own Text function hides the component type of
    // that name.
    auto num = [&](std::size_t i) { return rows->Child(i)->Find("Num")->GetComponent<::Text>()->text; };
    // Each row reads owned/needed, and only the owned part turns red when it is smaller: 3 of 5 is
    // short, while 2 of 2 is enough.
    EXPECT_EQ(num(0), "<color=#ff0000>3</color>/5");
    EXPECT_EQ(num(1), "7/1");
    EXPECT_EQ(num(2), "2/2");
    EXPECT_EQ(num(3), "<color=#ff0000>0</color>/1");
    // Placed by the rule at the point.
    const Vec2 size = Tip()->CurrentPanel()->RectSize();
    const Vec2 placed = ProductInfoTips::Placement(Vec2{0, 0}, size);
    EXPECT_FLOAT_EQ(Tip()->CurrentPanel()->AnchoredPosition().x, placed.x);
    EXPECT_FLOAT_EQ(Tip()->CurrentPanel()->AnchoredPosition().y, placed.y);

    ProductInfoTips::HideObj();
    EXPECT_FALSE(Tip()->IsOpen());
}

TEST_F(ProductInfoTipsTest, SeedWithAFreeFirstCostShowsFreeWithoutTheGoldIcon) {
    ShowTip({ProductTipType::CropPlantInfo, 3105001, Vec3{-100, -100, 0}, {}});
    EXPECT_EQ(Text("CropPlantInfo/Price/Num"), "Free");
    EXPECT_FALSE(Shown("PopUpRoot/ProductInfoTips/CropPlantInfo/Price/GoldIcon"));
    // The same page is used again, so the icon hidden for the free seed has to come back for one
    // that costs 12.
    ShowTip({ProductTipType::CropPlantInfo, 3105002, Vec3{-100, -100, 0}, {}});
    EXPECT_EQ(Text("CropPlantInfo/Price/Num"), "12");
    EXPECT_TRUE(Shown("PopUpRoot/ProductInfoTips/CropPlantInfo/Price/GoldIcon"));
}

TEST_F(ProductInfoTipsTest, AchievementKeepsAZeroValuesPlaceholderAndASeedTipAfterItIsPlacedFromTheCentre) {
    SceneObject* page = nullptr;
    ShowTip({ProductTipType::CropPlantInfo, 3105002, Vec3{0, 0, 0}, {}});
    page = Node("PopUpRoot/ProductInfoTips");
    ASSERT_TRUE(page);
    // The achievement tip moves the page itself, not just a panel in it, so the resting position
    // is kept for comparison.
    const Vec3 rest = page->AnchoredPosition3D();

    ShowTip({ProductTipType::AchievementDesc, 1, Vec3{20000, 20000, 0}, {}});
    // value2 fills {2} with 30, while value1 is 0 and {1} stays in the text.
    EXPECT_EQ(Text("DescInfo/Tips"), "Harvest {1} times within 30 days");
    EXPECT_NEAR(page->WorldPosition().y, 20001.5f, 1e-2);  // the whole page moved

    ShowTip({ProductTipType::CropPlantInfo, 3105002, Vec3{-200, -100, 0}, {}});
    // Without this return, the next panel would be placed relative to the far point of the
    // achievement tip.
    EXPECT_EQ(page->AnchoredPosition3D(), rest);  // back at rest
    SceneObject* panel = Tip()->CurrentPanel();
    // The seed tip is placed as if the point were 50 higher: -100 becomes -50 before the placement
    // rule applies.
    const Vec2 placed = ProductInfoTips::Placement(Vec2{-200, -50}, panel->RectSize());  // raised by 50
    EXPECT_FLOAT_EQ(panel->AnchoredPosition().x, placed.x);
    EXPECT_FLOAT_EQ(panel->AnchoredPosition().y, placed.y);
}

TEST_F(ProductInfoTipsTest, ItemTipShowsADurationOnlyForGoodsWithAKnownMaker) {
    ShowTip({ProductTipType::ProductInfo, kBread, Vec3{5, 5, 0}, {}});
    EXPECT_EQ(Text("ProductInfo/Name"), "Bread");
    EXPECT_TRUE(Shown("PopUpRoot/ProductInfoTips/ProductInfo/Tips"));  // the recipe's 300 s
    // The item tip stands 1.8 above its point in world units, 5 + 1.8 = 6.8.
    EXPECT_NEAR(Tip()->CurrentPanel()->WorldPosition().y, 6.8f, 1e-3);
    ShowTip({ProductTipType::ProductInfo, kWheat, Vec3{5, 5, 0}, {}});  // no crop yields it
    EXPECT_FALSE(Shown("PopUpRoot/ProductInfoTips/ProductInfo/Tips"));
    // An id without an item record must still give a tip, just without the duration left over from
    // an earlier one.
    ShowTip({ProductTipType::ProductInfo, kSugar, Vec3{5, 5, 0}, {}});  // no recipe, no record
    EXPECT_FALSE(Shown("PopUpRoot/ProductInfoTips/ProductInfo/Tips"));
}

TEST_F(ProductInfoTipsTest, ReleaseAndDragBeforeAnyShowDoNothing) {
    // Both calls must cope with a page that does not exist yet, and neither may create it.
    ProductInfoTips::HideObj();
    ProductInfoTips::SetPos(Vec2{10, 10});
    EXPECT_EQ(Tip(), nullptr);
}

TEST_F(ProductInfoTipsTest, AQuickTapBeforeThePageHasLoadedLeavesNoTip) {
    // Press and release within the same pass: the page is still loading at the release.
    ProductInfoTips::Show({ProductTipType::ProductInfo, kBread, Vec3{}, {}});
    ProductInfoTips::HideObj();
    Advance(0.05);
    // The root object proves that loading has finished, so the hidden state below comes from the
    // early release and not from a page still missing.
    ASSERT_TRUE(Tip() && Tip()->rootObject);
    EXPECT_FALSE(Shown("PopUpRoot/ProductInfoTips"));
    // Once loaded, the next press shows as usual.
    ProductInfoTips::Show({ProductTipType::ProductInfo, kBread, Vec3{}, {}});
    // No time is advanced here: a loaded page shows within the call itself.
    EXPECT_TRUE(Shown("PopUpRoot/ProductInfoTips"));
    ProductInfoTips::HideObj();
    EXPECT_FALSE(Shown("PopUpRoot/ProductInfoTips"));
}

TEST_F(ProductInfoTipsTest, APressAgainAfterAnEarlyReleaseStillShows) {
    ProductInfoTips::Show({ProductTipType::ProductInfo, kBread, Vec3{}, {}});
    ProductInfoTips::HideObj();
    // The latest call wins: this press has to cancel the release before it, or the page would stay
    // hidden once loaded.
    ProductInfoTips::Show({ProductTipType::ProductInfo, kBread, Vec3{}, {}});
    Advance(0.05);
    EXPECT_TRUE(Shown("PopUpRoot/ProductInfoTips"));
}

}  // namespace
