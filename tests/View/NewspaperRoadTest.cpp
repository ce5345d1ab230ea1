// The newspaper end to end against the loopback server: the opening looks the adverts up
// (267 with 0) and shows farm 20001's advert on page 1; its tap loads that farm and opens its
// stall.
#include <gtest/gtest.h>

#include "Common/MessageTable.h"
#include "Support/TestServerProcess.h"
#include "Support/TradingFixture.h"
#include "User/UserInfo.h"
#include "View/MailBoxWindow.h"
#include "View/RoadsideStallWindow.h"
#include "platform/SceneGraph.h"

namespace {

class NewspaperRoad : public TradingFixture {
protected:
    void SetUp() override {
        TradingFixture::SetUp();
        ASSERT_TRUE(ConnectToServer(server));
    }
    TestServerProcess server;
};

TEST_F(NewspaperRoad, TheOpeningLooksTheAdvertsUpAndATapVisitsTheSellersStall) {
    InstallOwn({{kGold, 1000}}, {{1}});
    UIPage::ShowPage(MailBoxWindow::kPageName, &MailBoxWindow::LoadFinish);
    ASSERT_TRUE(RunUntil([] {
        return MailBoxWindow::IsActive() && !MailBoxWindow::Opening() && !MailBoxWindow::Animating() &&
               !MailBoxWindow::ShownList().empty();
    }));
    ASSERT_EQ(MailBoxWindow::CurrentPage(), 2);
    EXPECT_EQ(UserInfo::GetAdshopdata()->adshopitems.size(), 1u);
    SceneObject* entry = Node("PopUpRoot/MailBoxWindow/Book/LeftNext/LeftNextPanel/20001_1top");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Find("Info/Amount")->GetComponent<Text>()->text, "4X");
    EXPECT_EQ(entry->Find("Info/Price")->GetComponent<Text>()->text, "40");

    MailBoxWindow::ClickItem(*entry);
    ASSERT_TRUE(RunUntil([] { return RoadsideStallWindow::IsActive(); }));
    EXPECT_FALSE(MailBoxWindow::IsActive());
    EXPECT_EQ(UserInfo::GetCurUserData()->userbase.uid, 20001);
}

}  // namespace
