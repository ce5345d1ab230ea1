/*
 * Brings up a HUD whose outgoing requests can be read back. SetUp loads the tables before the own
 * record, and connects the peer before the pages are shown. Sent and ForgetSent share m_seen, an
 * index into the peer's growing frame list, while Visit and GoHome switch the current user data
 * and leave the own record in place.
 */
#include "Support/HudFixture.h"

#include <chrono>
#include <thread>

#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIRoot.h"
#include "Data/StringConfig.h"
#include "Support/FarmBuilder.h"
#include "Support/PlayerState.h"
#include "User/FriendInfo.h"
#include "View/AchievementCompleteTips.h"
#include "View/InterfaceToast.h"
#include "View/MainScene.h"
#include "View/MainMenu.h"
#include "platform/AssetLoader.h"
#include "platform/HostLoop.h"
#include "platform/SceneGraph.h"
#include "platform/SocketService.h"
#include "platform/SoundService.h"

void HudFixture::SetUp() {
    PopupFixture::SetUp();
    ASSERT_TRUE(FarmBuilder::LoadDemoAssets());
    StringConfig::SettStringValue(StringConfig::English);
    // Debug loading covers only the sound set-up and its two frames; it is off again before the
    // pages below are shown.
    AssetLoader::SetDebug(true);
    SoundCtrl::InitSound();
    HostLoop::StepFrames(2);
    AssetLoader::SetDebug(false);
    PlayerState::SetOwn(ownLevel, {{10002, 1000}, {10001, 50}, {10003, 30}, {3101001, 3}});
    UserInfo::GetUserData()->backpackLv = 1;
    TimerCtrl::New();
    TimerCtrl::SetCurTime(1000);

    // Connected before the HUD is shown, so requests made while it comes up are recorded too. They
    // count in Sent until a test calls ForgetSent.
    peer = std::make_unique<RecordingPeer>();
    ASSERT_TRUE(peer->ConnectClient());

    UIPage::RegisterClass<InterfaceToast>(InterfaceToast::kPageName);
    UIPage::ShowPage(InterfaceToast::kPageName, InterfaceToast::LoadFinish);
    UIPage::RegisterClass<MainMenu>(MainMenu::kPageName);
    UIPage::ShowPage(MainMenu::kPageName);
    Advance(0.1);  // both prefabs arrive on a later pass
    ASSERT_TRUE(MainMenu::Instance() && MainMenu::Instance()->rootObject);
    // Drops the sounds played during set-up, so a test finds only those it caused.
    SoundService::ClearPlayed();
}

void HudFixture::TearDown() {
    // The client's socket goes before the peer it talks to, and the base fixture is torn down
    // last.
    SocketService::Reset();
    peer.reset();
    SoundCtrl::Reset();
    TimerCtrl::Reset();
    FriendInfo::Clear();
    PlayerState::Clear();
    PopupFixture::TearDown();
}

void HudFixture::Visit(const UserBase& owner) {
    // A fresh record carrying only the owner's userbase; everything else keeps its defaults, so a
    // visited farm starts out without the own data.
    auto shown = std::make_shared<UserData>();
    shown->userbase = owner;
    UserInfo::SetCurUserData(shown);
    MainMenu::ShowUserInfo();
}

void HudFixture::GoHome() {
    // Current and own data are the same record again, so later changes to one show in the other.
    UserInfo::SetCurUserData(UserInfo::GetUserData());
    MainMenu::ShowUserInfo();
}

bool HudFixture::ShowFarmScene() {
    UIPage::RegisterClass<AchievementCompleteTips>(AchievementCompleteTips::kPageName);
    UIPage::RegisterClass<MainScene>(MainScene::kPageName);
    UIPage::ShowPage(MainScene::kPageName);
    Advance(0.1);
    return MainScene::Instance() && MainScene::Instance()->rootObject;
}

// The caller owns the record. Fields not set here keep their defaults.
std::unique_ptr<PlacedBuilding> HudFixture::Placed(std::int64_t objId, std::int64_t id, int x, int y,
                                                   std::int64_t buildtime) {
    auto record = std::make_unique<PlacedBuilding>();
    record->base.objId = objId;
    record->base.buildingId = id;
    record->base.buildtime = buildtime;
    record->x = x;
    record->y = y;
    return record;
}

void HudFixture::SetGuide(TutorialIndex stage, std::int64_t step) {
    const auto id = static_cast<std::int64_t>(stage);
    // The key is the stage number as decimal text, so a stage of value 7 lands under "7". An
    // earlier step of that stage is overwritten.
    UserInfo::GetUserData()->tutorialdata[std::to_string(id)] = TutorialNode{id, step};
}

SceneObject* HudFixture::Hud(std::string_view path) {
    MainMenu* hud = MainMenu::Instance();
    return hud && hud->rootObject ? hud->rootObject->Find(path) : nullptr;
}

std::string HudFixture::HudText(std::string_view path) {
    SceneObject* n = Hud(path);
    Text* t = n ? n->GetComponent<Text>() : nullptr;
    return t ? t->text : std::string("<no text>");
}

std::string HudFixture::ToastText() {
    auto* page = UIPage::FindPage<InterfaceToast>(InterfaceToast::kPageName);
    SceneObject* text = page ? page->ToastText() : nullptr;
    // ActiveSelf looks at the text node's own flag, so a hidden parent isn't noticed here.
    if (!text || !text->ActiveSelf()) return "";
    return text->GetComponent<Text>()->text;
}

namespace {

// Lets frames on their way arrive without moving loop time: passes of 0 s until nothing new
// has come for 50 ms.
void Settle(RecordingPeer& peer) {
    using Clock = std::chrono::steady_clock;
    // A limit in real time: a peer that keeps receiving can't hold the test longer than about a
    // second.
    const auto end = Clock::now() + std::chrono::seconds(1);
    auto quietSince = Clock::now();
    std::size_t count = peer.Frames().size();
    while (Clock::now() < end && Clock::now() - quietSince < std::chrono::milliseconds(50)) {
        HostLoop::RunFrame(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Each new frame restarts the quiet period: if the last one is noticed 40 ms in, the wait
        // ends at about 90 ms.
        if (const std::size_t now = peer.Frames().size(); now != count) {
            count = now;
            quietSince = Clock::now();
        }
    }
}

}  // namespace

std::vector<RecordingPeer::Frame> HudFixture::Sent(std::uint16_t id) {
    Settle(*peer);
    std::vector<RecordingPeer::Frame> out;
    const auto frames = peer->Frames();
    // With m_seen at 3 and five frames received, only indices 3 and 4 are looked at. m_seen stays
    // put, so asking again returns the same frames.
    for (std::size_t i = m_seen; i < frames.size(); ++i)
        if (frames[i].id == id) out.push_back(frames[i]);
    return out;
}

void HudFixture::ForgetSent() {
    // Waits first, so a frame still on its way is counted as seen and not as new in the next Sent.
    Settle(*peer);
    m_seen = peer->Frames().size();
}
