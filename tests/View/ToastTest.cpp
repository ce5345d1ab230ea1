#include "View/Toast.h"

#include <gtest/gtest.h>

#include "Support/PopupFixture.h"
#include "View/DialogPanel.h"
#include "View/InterfaceToast.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"

namespace {

class ToastTest : public PopupFixture {};

TEST_F(ToastTest, BannerSlidesInAndHidesThreeSecondsAfterItsLatestShow) {
    Toast::ShowToastText("first");
    EXPECT_TRUE(PlatformLog::Contains(PlatformLog::Level::Info, "first"));
    Advance(0.05);  // the prefab arrives on a later pass
    ASSERT_TRUE(Shown("TipsRoot/Toast"));
    EXPECT_EQ(TextOf("TipsRoot/Toast/Tips"), "first");
    EXPECT_LT(Node("TipsRoot/Toast")->AnchoredPosition().y, 0);
    Advance(0.3);
    EXPECT_FLOAT_EQ(Node("TipsRoot/Toast")->AnchoredPosition().y, 0);

    Advance(0.65);  // one second after the first show
    Toast::ShowToastText("second");
    EXPECT_EQ(TextOf("TipsRoot/Toast/Tips"), "second");
    EXPECT_FLOAT_EQ(Node("TipsRoot/Toast")->AnchoredPosition().y, -60);  // slides in again
    Advance(2.9);  // 3.9 s after the first show: the first hide was replaced
    EXPECT_TRUE(Shown("TipsRoot/Toast"));
    Advance(0.2);  // past 3 s after the second show
    EXPECT_FALSE(Shown("TipsRoot/Toast"));
}

TEST_F(ToastTest, BannerDrawsAboveAnOpenDialogAndLeavesItOpen) {
    DialogPanel::Show(DialogData{2, "title", "text", {}, {}, {}});
    Advance(0.1);
    Toast::ShowToastText("error");
    Advance(0.1);
    SceneObject* banner = Node("TipsRoot/Toast");
    SceneObject* dialog = Node("PopUpRoot/DialogPanel");
    ASSERT_TRUE(banner && dialog);
    EXPECT_GT(SceneGraph::CompareDrawOrder(*banner, *dialog), 0);
    EXPECT_TRUE(Shown("PopUpRoot/DialogPanel"));
}

TEST_F(ToastTest, InterfaceKindRisesFromTheShiftedPositionAndOtherKindsShowNothing) {
    UIPage::RegisterClass<InterfaceToast>(InterfaceToast::kPageName);
    UIPage::ShowPage(InterfaceToast::kPageName, InterfaceToast::LoadFinish);
    Advance(0.1);
    auto* page = UIPage::FindPage<InterfaceToast>(InterfaceToast::kPageName);
    ASSERT_TRUE(page && page->ToastText());
    SceneObject* text = page->ToastText();
    EXPECT_FALSE(text->ActiveSelf());  // hidden until a toast

    // The element's own anchored position, as the text would take it without an offset.
    text->SetWorldPosition(Vec3{1, 2, 0});
    const Vec2 base = text->AnchoredPosition();
    text->SetAnchoredPosition(Vec2{0, 0});

    Toast::ShowToast(ToastKind::Interface, Vec3{1, 2, 0}, "+5", Vec2{-140, 80});
    ASSERT_TRUE(text->ActiveInHierarchy());
    EXPECT_EQ(text->GetComponent<Text>()->text, "+5");
    EXPECT_NEAR(text->AnchoredPosition().x, base.x - 140, 1e-3);
    EXPECT_NEAR(text->AnchoredPosition().y, base.y + 80, 1e-3);
    Advance(1.9);
    EXPECT_TRUE(text->ActiveSelf());
    EXPECT_GT(text->AnchoredPosition().y, base.y + 80);  // rising
    Advance(0.2);
    EXPECT_FALSE(text->ActiveSelf());  // hidden 2 s after the show

    Toast::ShowToast(static_cast<ToastKind>(7), Vec3{}, "nothing", Vec2{});
    EXPECT_FALSE(text->ActiveSelf());
}

}  // namespace
