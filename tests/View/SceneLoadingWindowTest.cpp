/*
 * Takes the loading screen through the calls made around a farm visit, and checks its bar, its
 * tips, its visibility and the callback given to Show. The bar stops at half until ShowLoadingTips
 * lets it run on. CloseWindow hides a screen whose bar is full at once; otherwise it waits for the
 * fill and then runs the latest callback. A look-up reply with a failure result closes the screen
 * and drops the callback. The tests reach these paths through CommonUtils, through the window's
 * static calls and by handing replies to Network, while Advance moves the time.
 */
#include "View/SceneLoadingWindow.h"

#include <gtest/gtest.h>

#include <string>

#include "Common/farm_pb.h"
#include "Logic/Network.h"
#include "Support/PlayerState.h"
#include "Support/PopupFixture.h"
#include "Support/RecordingPeer.h"
#include "Utils/CommonUtils.h"
#include "platform/MessageBuffer.h"
#include "platform/SocketService.h"

namespace {

// Stands for the stall screen: records when it is shown.
class StallProbe : public UIPage {
public:
    StallProbe() : UIPage("UIView/popup", "popup_common", "DialogPanel", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}
    static std::unique_ptr<StallProbe> New() { return std::make_unique<StallProbe>(); }
    void Refresh() override { ++shows; }
    int shows = 0;
};

class SceneLoadingWindowTest : public PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        PlayerState::LoadTexts({{"connecting", "Connecting..."}, {"loading", "Loading..."}});
    }
    void TearDown() override {
        // Connection and texts are shared static state, so they are cleared here, before the base
        // fixture goes, and do not leak into the next test.
        SocketService::Reset();
        PlayerState::Clear();
        PopupFixture::TearDown();
    }
    // Null until the window has been shown for the first time, so a test must show it before it
    // dereferences the result.
    static SceneLoadingWindow* Page() { return UIPage::FindPage<SceneLoadingWindow>(SceneLoadingWindow::kPageName); }
    static std::string Tips() { return TextOf("PopUpRoot/SceneLoadingWindow/LoadProgress/Tips"); }
    static bool Up() { return Shown("PopUpRoot/SceneLoadingWindow"); }
    // What the farm scene does when the look-up reply has rebuilt the farm.
    static void FarmRebuilt() {
        // The order matters: the first call releases the bar from half, the second leaves a close
        // waiting for the fill.
        SceneLoadingWindow::ShowLoadingTips();
        SceneLoadingWindow::CloseWindow();
    }
};

TEST_F(SceneLoadingWindowTest, VisitShowsConnectingSendsTheLookUpAndClosesAfterTheRebuild) {
    RecordingPeer peer;
    ASSERT_TRUE(peer.ConnectClient());
    CommonUtils::VisitOtherFarm(42);
    ASSERT_TRUE(peer.WaitFrames(1));
    const auto frames = peer.Frames();
    EXPECT_EQ(frames[0].id, farm_pb::cmdLookupOtherdataReq);
    farm_pb::LookupOtherdataReq req;
    ASSERT_TRUE(req.ParseFromString(frames[0].payload));
    EXPECT_EQ(req.uid(), 42);

    ASSERT_TRUE(Up());
    EXPECT_EQ(Tips(), "Connecting...");
    Advance(2.0);  // the reply takes 2 s: the bar waits at half
    EXPECT_FLOAT_EQ(Page()->BarValue(), 0.5f);
    // The pointer is read again after the screen has closed, which works because closing hides the
    // nodes and does not destroy them.
    SceneObject* icon = Node("PopUpRoot/SceneLoadingWindow/LoadProgress/Icon");
    const float barWidth = Node("PopUpRoot/SceneLoadingWindow/LoadProgress/Slider")->RectSize().x;
    EXPECT_NEAR(icon->AnchoredPosition().x, barWidth * 0.5f, 1e-3);  // the icon rides on the bar

    FarmRebuilt();
    EXPECT_EQ(Tips(), "Loading...");
    EXPECT_TRUE(Up());
    Advance(0.45);
    EXPECT_TRUE(Up());
    Advance(0.2);  // the bar has filled and the next 0.1 s step has seen it
    EXPECT_FALSE(Up());
    EXPECT_NEAR(icon->AnchoredPosition().x, barWidth, 1e-3);

    CommonUtils::BackToHomeFarm();  // the own farm is loaded again from the server
    // The count runs from the connection on, so 2 means the visit's frame and this one, and index
    // 1 below is the new request.
    ASSERT_TRUE(peer.WaitFrames(2));
    ASSERT_TRUE(req.ParseFromString(peer.Frames()[1].payload));
    EXPECT_EQ(req.uid(), 0);
    EXPECT_TRUE(Up());
    EXPECT_EQ(Tips(), "Connecting...");
}

TEST_F(SceneLoadingWindowTest, StallVisitOpensTheStallOnlyOnceTheScreenHasHidden) {
    UIPage::RegisterClass<StallProbe>("RoadsideStallWindow");
    CommonUtils::VisitOtherFarmRoadsideStall(7);
    Advance(0.6);
    FarmRebuilt();
    auto stall = [] { return UIPage::FindPage<StallProbe>("RoadsideStallWindow"); };
    // The bound of 30 steps of 1/30 s gives the screen one second to close; a screen that stays up
    // fails the check after the loop and does not hang the test.
    for (int i = 0; i < 30 && Up(); ++i) {
        EXPECT_EQ(stall(), nullptr);  // not before the screen has gone
        Advance(1.0 / 30);
    }
    EXPECT_FALSE(Up());
    Advance(0.1);
    ASSERT_NE(stall(), nullptr);
    EXPECT_EQ(stall()->shows, 1);
}

TEST_F(SceneLoadingWindowTest, CallsBeforeAnyShowDoNothingAndAFullBarClosesWithoutCallback) {
    SceneLoadingWindow::ShowLoadingTips();
    SceneLoadingWindow::CloseWindow();
    SceneLoadingWindow::CloseOnFailure();
    EXPECT_EQ(Page(), nullptr);

    int callBacks = 0;
    SceneLoadingWindow::Show(SceneLoadingData{5, {}, [&] { ++callBacks; }});
    Advance(0.1);
    SceneLoadingWindow::ShowLoadingTips();
    // No close is waiting while the bar fills, so the screen stays up with a full bar. The close
    // that follows then has nothing to wait for and skips the callback.
    Advance(0.6);  // full
    SceneLoadingWindow::CloseWindow();
    EXPECT_FALSE(Up());  // at once
    Advance(0.5);
    EXPECT_EQ(callBacks, 0);
}

TEST_F(SceneLoadingWindowTest, ANewShowWhileACloseWaitsRunsTheLatestCallbackAfterTheNextFill) {
    std::string ran;
    SceneLoadingWindow::Show(SceneLoadingData{1, {}, [&] { ran += "first "; }});
    Advance(0.1);
    SceneLoadingWindow::ShowLoadingTips();
    SceneLoadingWindow::CloseWindow();
    Advance(0.1);
    // The second Show replaces the callback and restarts the bar but leaves the earlier close
    // pending. That is why no further CloseWindow is needed below: the next fill alone hides the
    // screen.
    SceneLoadingWindow::Show(SceneLoadingData{2, {}, [&] { ran += "second "; }});  // bar back to 0
    Advance(1.5);
    EXPECT_TRUE(Up());  // the bar stops at half: the close keeps waiting
    EXPECT_EQ(ran, "");
    SceneLoadingWindow::ShowLoadingTips();
    Advance(0.7);
    EXPECT_FALSE(Up());
    EXPECT_EQ(ran, "second ");
}

TEST_F(SceneLoadingWindowTest, AFailedLookUpClosesTheScreenWithoutItsCallback) {
    int callBacks = 0;
    SceneLoadingWindow::Show(SceneLoadingData{9, {}, [&] { ++callBacks; }});
    Advance(1.0);
    ASSERT_TRUE(Up());

    farm_pb::LookupOtherdataRsp ok;  // a good reply is the farm scene's to finish
    ok.set_result(0);
    MessageBuffer good(ok.SerializeAsString());
    Network::OnSocket(farm_pb::cmdLookupOtherdataRsp, good);
    EXPECT_TRUE(Up());

    farm_pb::LookupOtherdataRsp failed;
    // A non-zero result is a refusal, which no farm rebuild will follow, so the reply handler
    // itself has to close the screen.
    failed.set_result(3);
    MessageBuffer bad(failed.SerializeAsString());
    Network::OnSocket(farm_pb::cmdLookupOtherdataRsp, bad);
    EXPECT_FALSE(Up());
    Advance(1.0);
    EXPECT_EQ(callBacks, 0);

    // 0x08 opens a varint field and 0x96 has its continuation bit set with nothing after it, so
    // the message ends too early to parse.
    MessageBuffer garbage(std::string("\x08\x96", 2));  // unreadable: ignored
    Network::OnSocket(farm_pb::cmdLookupOtherdataRsp, garbage);
    EXPECT_FALSE(Up());
}

TEST_F(SceneLoadingWindowTest, AFailedStallVisitNeverOpensTheStallOnALaterRebuild) {
    UIPage::RegisterClass<StallProbe>("RoadsideStallWindow");
    CommonUtils::VisitOtherFarmRoadsideStall(7);
    Advance(1.0);
    farm_pb::LookupOtherdataRsp failed;
    failed.set_result(3);
    MessageBuffer bad(failed.SerializeAsString());
    Network::OnSocket(farm_pb::cmdLookupOtherdataRsp, bad);
    ASSERT_FALSE(Up());

    // The failure has to discard the stall callback along with the screen; one left behind would
    // open the stall of a visit that did not happen.
    FarmRebuilt();  // a farm built later without a new show (the bar stopped at half)
    Advance(1.0);
    EXPECT_EQ(UIPage::FindPage<StallProbe>("RoadsideStallWindow"), nullptr);
}

}  // namespace
