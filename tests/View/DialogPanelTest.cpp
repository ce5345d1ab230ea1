#include "View/DialogPanel.h"

#include <gtest/gtest.h>

#include <string>

#include "Support/PopupFixture.h"
#include "View/MainScene.h"

namespace {

class DialogPanelTest : public PopupFixture {
protected:
    DialogData Data(int type) {
        DialogData d;
        d.type = type;
        d.title = "Title " + std::to_string(type);
        d.content = "Content";
        d.submitCB = [this] { ran += "submit "; };
        d.cancelCB = [this] { ran += "cancel "; };
        d.confirmlCB = [this] { ran += "confirm "; };
        return d;
    }
    static std::string Buttons() {
        std::string s;
        for (const char* b : {"SubmitButton", "CancelButton", "ConfirmButton", "CloseButton"})
            if (Shown(std::string("PopUpRoot/DialogPanel/Panel/") + b)) s += std::string(s.empty() ? "" : " ") + b;
        return s;
    }
    std::string ran;
};

struct ButtonCase {
    int type;
    const char* button;
    const char* shown;
    const char* ran;
};

TEST_F(DialogPanelTest, EachButtonRunsItsCallbackAndGivesBackTheCount) {
    const ButtonCase cases[] = {
        {2, "SubmitButton", "SubmitButton CancelButton CloseButton", "submit "},
        {2, "CancelButton", "SubmitButton CancelButton CloseButton", "cancel "},
        {2, "CloseButton", "SubmitButton CancelButton CloseButton", ""},
        {1, "ConfirmButton", "ConfirmButton", "confirm "},
    };
    const int before = MainScene::GetPopWindowIndex();
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.button);
        ran.clear();
        DialogPanel::Show(Data(c.type));
        Advance(0.4);
        ASSERT_TRUE(Shown("PopUpRoot/DialogPanel"));
        EXPECT_EQ(MainScene::GetPopWindowIndex(), before + 1);
        EXPECT_EQ(Buttons(), c.shown);
        EXPECT_EQ(TextOf("PopUpRoot/DialogPanel/Panel/TitleText"), "Title " + std::to_string(c.type));
        EXPECT_EQ(TextOf("PopUpRoot/DialogPanel/Panel/TextBg/ContentText"), "Content");
        ASSERT_TRUE(Click(std::string("PopUpRoot/DialogPanel/Panel/") + c.button));
        EXPECT_EQ(ran, c.ran);
        EXPECT_FALSE(Shown("PopUpRoot/DialogPanel"));
        EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
    }
}

TEST_F(DialogPanelTest, ShowWhileOpenCountsOnceAndCloseTwiceGivesBackOnce) {
    MainScene::IncreasePopWindowIndex();  // another pop-up is open below
    const int before = MainScene::GetPopWindowIndex();
    DialogPanel::Show(Data(2));
    Advance(0.1);
    DialogPanel::Show(Data(1));  // a reconnect question over an open question
    Advance(0.1);
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before + 1);
    EXPECT_EQ(Buttons(), "ConfirmButton");
    EXPECT_EQ(TextOf("PopUpRoot/DialogPanel/Panel/TitleText"), "Title 1");

    auto* page = UIPage::FindPage<DialogPanel>(DialogPanel::kPageName);
    ASSERT_TRUE(page);
    page->HidePanel();
    page->HidePanel();  // a second close has no count to give back
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
    page->ClickSubmit();  // nor has a click on a closed dialog
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
    // At rest the three callback buttons are hidden.
    EXPECT_FALSE(Node("PopUpRoot/DialogPanel/Panel/ConfirmButton")->ActiveSelf());
    EXPECT_FALSE(Node("PopUpRoot/DialogPanel/Panel/SubmitButton")->ActiveSelf());
    MainScene::DecreasePopWindowIndex();
}

TEST_F(DialogPanelTest, PanelScalesInFromZero) {
    DialogPanel::Show(Data(2));
    Advance(0.04);
    SceneObject* panel = Node("PopUpRoot/DialogPanel/Panel");
    ASSERT_TRUE(panel);
    EXPECT_LT(panel->LocalScale().x, 1);
    EXPECT_FLOAT_EQ(panel->AnchoredPosition3D().z, 10);
    Advance(0.4);
    EXPECT_FLOAT_EQ(panel->LocalScale().x, 1);
}

}  // namespace
