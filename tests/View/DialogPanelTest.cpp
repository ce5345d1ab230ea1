/*
 * Drives the dialog pop-up by showing it, advancing time and clicking its buttons by scene path.
 * Each callback appends a word to one shared log string, so comparing that string checks which
 * callbacks ran, in what order and how often. The other shared state is MainScene's pop-up count,
 * which showing raises and closing lowers; the tests compare it with a value read beforehand.
 * Animation needs time to pass between showing and clicking.
 */
#include "View/DialogPanel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Support/PopupFixture.h"
#include "View/MainScene.h"

namespace {

class DialogPanelTest : public PopupFixture {
protected:
    // Sets the three callbacks whatever the type, so a button wired to the wrong one leaves a
    // wrong word in the log instead of doing nothing.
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
    // Joins the names of the visible buttons in a fixed order, so one string comparison catches
    // both a missing button and a surplus one.
    static std::string Buttons() {
        std::string s;
        for (const char* b : {"SubmitButton", "CancelButton", "ConfirmButton", "CloseButton"})
            if (Shown(std::string("PopUpRoot/DialogPanel/Panel/") + b)) s += std::string(s.empty() ? "" : " ") + b;
        return s;
    }
    // Each word ends in a space, so a callback that ran twice reads "submit submit " and fails the
    // comparison.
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
        // The CloseButton row expects an empty log: closing is not cancelling.
        EXPECT_EQ(ran, c.ran);
        EXPECT_FALSE(Shown("PopUpRoot/DialogPanel"));
        EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
    }
}

// A paid submit asks its subject first: gone, it runs nothing; otherwise it pays the price now.
TEST_F(DialogPanelTest, APaidSubmitAsksItsSubjectAndPaysThePriceNow) {
    struct Case {
        const char* name;
        // What the check returns: no value means the subject is gone, a number is the price to pay
        // now, which may differ from the 12 shown.
        std::optional<std::int64_t> now;
        const char* ran;
    };
    const Case cases[] = {
        {"finished meanwhile", std::nullopt, "gone "},
        {"as asked", 12, "paid 12 "},
        {"ran down", 7, "paid 7 "},
    };
    const int before = MainScene::GetPopWindowIndex();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        DialogData d = Data(2);
        d.price = 12;
        d.subject.check = [&](std::int64_t shown) {
            ran += "asked " + std::to_string(shown) + " ";
            return c.now;
        };
        // Records whether the dialog was still visible. Since "gone " is expected, the dialog has
        // to be hidden before this callback runs.
        d.subject.gone = [this] { ran += Shown("PopUpRoot/DialogPanel") ? "gone while open " : "gone "; };
        d.submitPaidCB = [this](std::int64_t price) { ran += "paid " + std::to_string(price) + " "; };
        DialogPanel::Show(std::move(d));
        Advance(0.4);
        ASSERT_TRUE(Click("PopUpRoot/DialogPanel/Panel/SubmitButton"));
        // Data() also set submitCB, so a wrong fallback to it would add "submit " here.
        EXPECT_EQ(ran, std::string("asked 12 ") + c.ran);  // never the unpaid submit
        EXPECT_FALSE(Shown("PopUpRoot/DialogPanel"));
        EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
    }
    // Cancel asks nothing.
    ran.clear();
    DialogData d = Data(2);
    d.subject.check = [this](std::int64_t) {
        ran += "asked ";
        return std::optional<std::int64_t>(1);
    };
    DialogPanel::Show(std::move(d));
    Advance(0.4);
    ASSERT_TRUE(Click("PopUpRoot/DialogPanel/Panel/CancelButton"));
    EXPECT_EQ(ran, "cancel ");
}

TEST_F(DialogPanelTest, ShowWhileOpenCountsOnceAndCloseTwiceGivesBackOnce) {
    // Makes the starting count include a pop-up that is not the dialog, so giving back too much
    // would show as before - 1.
    MainScene::IncreasePopWindowIndex();  // another pop-up is open below
    const int before = MainScene::GetPopWindowIndex();
    DialogPanel::Show(Data(2));
    Advance(0.1);
    DialogPanel::Show(Data(1));  // a reconnect question over an open question
    Advance(0.1);
    // The second Show replaces title and buttons but adds no second count.
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before + 1);
    EXPECT_EQ(Buttons(), "ConfirmButton");
    EXPECT_EQ(TextOf("PopUpRoot/DialogPanel/Panel/TitleText"), "Title 1");

    auto* page = UIPage::FindPage<DialogPanel>(DialogPanel::kPageName);
    ASSERT_TRUE(page);
    // Called on the page directly, because a closed dialog offers no button to click.
    page->HidePanel();
    page->HidePanel();  // a second close has no count to give back
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
    page->ClickSubmit();  // nor has a click on a closed dialog
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
    // At rest the three callback buttons are hidden.
    EXPECT_FALSE(Node("PopUpRoot/DialogPanel/Panel/ConfirmButton")->ActiveSelf());
    EXPECT_FALSE(Node("PopUpRoot/DialogPanel/Panel/SubmitButton")->ActiveSelf());
    // Gives back the count taken at the top, so the shared index does not leak into later tests.
    MainScene::DecreasePopWindowIndex();
}

TEST_F(DialogPanelTest, PanelScalesInFromZero) {
    DialogPanel::Show(Data(2));
    // Short enough to catch the panel while it is still growing.
    Advance(0.04);
    SceneObject* panel = Node("PopUpRoot/DialogPanel/Panel");
    ASSERT_TRUE(panel);
    EXPECT_LT(panel->LocalScale().x, 1);
    EXPECT_FLOAT_EQ(panel->AnchoredPosition3D().z, 10);
    Advance(0.4);
    EXPECT_FLOAT_EQ(panel->LocalScale().x, 1);
}

}  // namespace
