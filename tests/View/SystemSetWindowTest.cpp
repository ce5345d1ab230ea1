// The settings pop-up and the rename pop-up over the HUD, on the real prefabs and a manual
// clock: the switches, the language choice, the farm name, the rename checks and what is sent,
// and what a reply stores. Requests go to a recording peer; replies are handed to the protocol
// client as frames.
#include "View/SystemSetWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Common/farm_pb.h"
#include "Controller/SensitiveWordCtrl.h"
#include "Data/ErrorCode.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "Support/HudFixture.h"
#include "User/UserInfo.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/Toast.h"
#include "View/UpdateNameWindow.h"
#include "platform/MessageBuffer.h"
#include "platform/PlatformLog.h"
#include "platform/PrefsStore.h"
#include "platform/SoundService.h"

namespace {

// Both pop-ups hang under the same root by these node names. Each path in the tests is built from
// one of the two, so a renamed node makes the lookups fail rather than the behaviour.
constexpr const char* kSet = "PopUpRoot/SystemSetWindow";
constexpr const char* kRename = "PopUpRoot/UpdateNameWindow";

std::string Set(const std::string& path) { return std::string(kSet) + "/" + path; }
// Rename paths start inside Content, while Set paths start at the page itself, because the
// settings keep their language list beside Content and not in it.
std::string Rename(const std::string& path) { return std::string(kRename) + "/Content/" + path; }
// The text is looked up in the language current at the moment of the call, so an expectation
// written with it changes meaning once a test switches the language.
std::string Str(std::string_view key) { return StringConfig::GetStringByKey(key); }

class SettingsTest : public HudFixture {
protected:
    // The base fixture comes first, then what the pop-ups lean on: the network for sending, a word
    // list for the rename check, a preferences store for the language, and the two page classes. A
    // page class has to be registered before a test shows its page.
    void SetUp() override {
        HudFixture::SetUp();
        Network::Start();
        SensitiveWordCtrl::SetWordList("#bad#");
        // The test's own name is part of the file name, so two tests of this fixture running in
        // separate processes do not write to one store.
        m_prefs = std::filesystem::temp_directory_path() /
                  ("settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
        // A run that was aborted may have left the file behind. Without the removal its stored
        // language would leak into this test.
        std::filesystem::remove(m_prefs);
        ASSERT_TRUE(PrefsStore::Open(m_prefs.string()));
        UIPage::RegisterClass<SystemSetWindow>(SystemSetWindow::kPageName);
        UIPage::RegisterClass<UpdateNameWindow>(UpdateNameWindow::kPageName);
        SetGuide(TutorialIndex::TutorialReward, 1);  // the guide has ended
        SetGuide(TutorialIndex::VisitOther, 6);
    }
    // The store is closed before its file is deleted, since some platforms refuse to delete an
    // open file. The base fixture is taken down last, in the reverse order of the set-up.
    void TearDown() override {
        PrefsStore::Close();
        std::filesystem::remove(m_prefs);
        SensitiveWordCtrl::Reset();
        Network::ResetForTests();
        HudFixture::TearDown();
    }

    // Opens through the menu's button as a player would. The advance carries the window past its
    // opening animation, and also past a close still running if the opening failed to take it
    // back.
    void OpenSettings() {
        MainMenu::ClickSystemButton();
        Advance(0.4);
    }
    // Shows the page directly, without the settings' rename button and its guide check, so it also
    // works while the guide is running.
    void OpenRename() {
        UIPage::ShowPage(UpdateNameWindow::kPageName, &UpdateNameWindow::LoadFinish);
        Advance(0.4);
    }
    // The node is looked up on each call and dereferenced unchecked, so the rename page must have
    // been opened once. It can still be read after the window closes, which is how the tests see
    // that the text was cleared.
    static InputField& Input() { return *Node(Rename("InputField"))->GetComponent<InputField>(); }
    // The reply carries a result and no name: 0 accepts, another value is an error code. The
    // client must therefore remember which name it sent.
    static void RenameReply(int result) {
        farm_pb::ModifyFarmNameRsp rsp;
        rsp.set_result(result);
        MessageBuffer buf(rsp.SerializeAsString());
        Network::OnSocket(farm_pb::cmdModifyFarmNameRsp, buf);
    }
    // Decodes the recorded rename requests into their names. A payload that fails to parse fails
    // the test but still adds an entry, so the length shows how many were sent.
    std::vector<std::string> SentNames() {
        std::vector<std::string> names;
        for (const auto& f : Sent(farm_pb::cmdModifyFarmNameReq)) {
            farm_pb::ModifyFarmNameReq req;
            EXPECT_TRUE(req.ParseFromString(f.payload));
            names.push_back(req.name());
        }
        return names;
    }
    static std::string OwnName() { return UserInfo::GetUserBaseData()->farmname; }

    std::filesystem::path m_prefs;
};

TEST_F(SettingsTest, SwitchesFollowTheSoundServiceAndMusicOnStartsTheMusicAgain) {
    MainMenu::OnCloudOpeningEnded();
    // The two switches start in opposite states, so a switch wired to the wrong setting would show
    // up. The music is also stopped, so that a playing clip later on proves the switch started it.
    SoundService::SetSoundOn(true);
    SoundService::SetMusicOn(false);
    SoundService::StopMusic();
    // The index is compared with its value before the opening, not with a fixed number: an open
    // window adds one and a finished close takes it back.
    const int before = MainScene::GetPopWindowIndex();
    OpenSettings();
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before + 1);
    EXPECT_TRUE(Shown(Set("Content/Sound/Button/Type/Icon")));
    EXPECT_FALSE(Shown(Set("Content/Sound/Button/Type/Shut")));
    EXPECT_FALSE(Shown(Set("Content/Music/Button/Type/Icon")));
    EXPECT_TRUE(Shown(Set("Content/Music/Button/Type/Shut")));
    EXPECT_FALSE(Shown(Set("Language")));

    ASSERT_TRUE(Click(Set("Content/Sound/Button")));
    EXPECT_FALSE(SoundService::IsSoundOn());
    EXPECT_TRUE(Shown(Set("Content/Sound/Button/Type/Shut")));
    EXPECT_FALSE(Shown(Set("Content/Sound/Button/Type/Icon")));

    ASSERT_TRUE(Click(Set("Content/Music/Button")));
    Advance(0.2);
    EXPECT_TRUE(SoundService::IsMusicOn());
    EXPECT_TRUE(Shown(Set("Content/Music/Button/Type/Icon")));
    ASSERT_TRUE(SoundService::Music().has_value());
    EXPECT_EQ(SoundService::Music()->clip, "sound_music");
    EXPECT_TRUE(SoundService::MusicAudible());

    // The close scales out first; a second tap during it changes nothing, and an opening
    // during it takes the close back.
    ASSERT_TRUE(Click(Set("Content/CloseButton")));
    // The window is still active after both taps because the close is only animating. If the
    // second tap started another close, the index could drop twice, which the check after the
    // reopening would reveal.
    ASSERT_TRUE(Click(Set("Content/CloseButton")));
    EXPECT_TRUE(SystemSetWindow::IsActive());
    OpenSettings();
    EXPECT_TRUE(SystemSetWindow::IsActive());
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before + 1);
    // The window must still react after the close was taken back. The sound was switched off
    // above, so this tap turns it on again.
    ASSERT_TRUE(Click(Set("Content/Sound/Button")));
    EXPECT_TRUE(SoundService::IsSoundOn());
    ASSERT_TRUE(Click(Set("Content/CloseButton")));
    Advance(0.4);
    EXPECT_FALSE(SystemSetWindow::IsActive());
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
}

TEST_F(SettingsTest, ALanguageChoiceIsStoredSwitchesTheTextsAndClosesAndTheReopenedSettingsShowIt) {
    ASSERT_TRUE(StringConfig::WriteStoredLanguage(StringConfig::English));
    const int before = MainScene::GetPopWindowIndex();
    OpenSettings();
    EXPECT_EQ(TextOf(Set("Content/Language/Button/Text")), Str("systemset_english"));
    EXPECT_TRUE(Shown(Set("Content/Language/Button/Type/English")));
    EXPECT_FALSE(Shown(Set("Content/Language/Button/Type/Chinese")));

    ASSERT_TRUE(Click(Set("Content/Language/Button")));
    EXPECT_TRUE(Shown(Set("Language")));
    // Leaving the list without a choice closes the list alone. The settings beneath stay open, so
    // the language button can be clicked again straight away.
    ASSERT_TRUE(Click(Set("Language/Content/CloseButton")));
    EXPECT_FALSE(Shown(Set("Language")));
    ASSERT_TRUE(Click(Set("Content/Language/Button")));
    ASSERT_TRUE(Click(Set("Language/Content/ChineseButton")));
    EXPECT_EQ(PrefsStore::GetString("Language"), "chinese");
    EXPECT_EQ(StringConfig::GetLanguage(), StringConfig::Chinese);
    // The text on screen keeps its language while the settings close.
    EXPECT_EQ(TextOf(Set("Content/Language/Button/Text")), "English");
    // Nobody clicks the settings' own close button here: the choice itself started the close, and
    // this advance lets it finish.
    Advance(0.4);
    EXPECT_FALSE(SystemSetWindow::IsActive());
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before);

    OpenSettings();
    EXPECT_FALSE(Shown(Set("Language")));
    EXPECT_EQ(TextOf(Set("Content/Language/Button/Text")), "中文");
    EXPECT_TRUE(Shown(Set("Content/Language/Button/Type/Chinese")));
    EXPECT_FALSE(Shown(Set("Content/Language/Button/Type/English")));
    ASSERT_TRUE(Click(Set("Content/Language/Button")));
    ASSERT_TRUE(Click(Set("Language/Content/EnglishButton")));
    EXPECT_EQ(PrefsStore::GetString("Language"), "english");
    EXPECT_EQ(StringConfig::GetLanguage(), StringConfig::English);
    Advance(0.4);

    // A stored value that is no language leaves the text empty and the marks as the last
    // opening drew them.
    ASSERT_TRUE(PrefsStore::SetString("Language", "klingon"));
    // The last opening found Chinese stored, and English was then picked without another opening.
    // The marks therefore still show Chinese here, although English was the last valid choice.
    OpenSettings();
    EXPECT_EQ(TextOf(Set("Content/Language/Button/Text")), "");
    EXPECT_TRUE(Shown(Set("Content/Language/Button/Type/Chinese")));
    EXPECT_FALSE(Shown(Set("Content/Language/Button/Type/English")));
}

TEST_F(SettingsTest, TheFarmNameIsShownWholeOrCutWithDotsToFitItsLabel) {
    OpenSettings();
    EXPECT_EQ(TextOf(Set("Content/ChangName/Button/Text")), "Test Farm");
    UserInfo::ChangUserName("Greenwood Valley Meadows");  // 24 narrow characters, 16 fit
    SystemSetWindow::SetPlayerName();
    // The cut text uses the full 16 characters: 13 of the name, counting the space, and three
    // dots.
    EXPECT_EQ(TextOf(Set("Content/ChangName/Button/Text")), "Greenwood Val...");
}

TEST_F(SettingsTest, TheRenameButtonIsInertWhileTheGuideRuns) {
    SetGuide(TutorialIndex::TutorialReward, 0);
    OpenSettings();
    // The click itself succeeds, since the button is there and takes it; what the guide holds back
    // is the window.
    ASSERT_TRUE(Click(Set("Content/ChangName/Button")));
    Advance(0.4);
    EXPECT_FALSE(Shown(kRename));

    // The settings were not reopened in between, so the guide's state is read at the click and not
    // when the window is drawn.
    SetGuide(TutorialIndex::TutorialReward, 1);
    ASSERT_TRUE(Click(Set("Content/ChangName/Button")));
    Advance(0.4);
    EXPECT_TRUE(Shown(kRename));
    EXPECT_TRUE(SystemSetWindow::IsActive());  // the settings stay open beneath it
}

TEST_F(SettingsTest, TheConfirmRefusesBannedWordsAndBlankNamesAndSendsAnyOtherNameAsTyped) {
    struct Case {
        const char* typed;
        const char* toastKey;  // null: no refusal
        const char* inputAfter;
    };
    // A banned word is refused even inside a longer name. Plain spaces count as blank, but an
    // outer space beside real letters is kept and sent untrimmed.
    const Case cases[] = {
        {"my bad farm", "update_name_sensitive", "my bad farm"},
        {"", "update_name_space", ""},
        {"   ", "update_name_space", ""},
        {"\xE3\x80\x80", nullptr, "\xE3\x80\x80"},  // one ideographic space is a name
        {"  a b  ", nullptr, "  a b  "},
    };
    OpenRename();
    // Drops what was recorded while opening, so the final comparison sees just the requests made
    // by the cases.
    ForgetSent();
    std::vector<std::string> expectedSent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Input().Type(c.typed);
        ASSERT_TRUE(Click(Rename("DetermineBtn")));
        if (c.toastKey) EXPECT_EQ(ToastText(), Str(c.toastKey));
        else expectedSent.push_back(c.typed);
        EXPECT_EQ(Input().text, c.inputAfter);
        EXPECT_TRUE(Shown(kRename));  // open until a reply
    }
    // Comparing the whole list at the end also catches a refused name that was sent anyway, a
    // doubled request or a changed order.
    EXPECT_EQ(SentNames(), expectedSent);
    EXPECT_EQ(OwnName(), "Test Farm");  // nothing changes before the reply
}

TEST_F(SettingsTest, AnAcceptedRenameStoresTheSentNameAndARefusedOneKeepsNameAndWindow) {
    const int before = MainScene::GetPopWindowIndex();
    OpenRename();
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before + 1);
    Input().Type("Clover Field");
    ASSERT_TRUE(Click(Rename("DetermineBtn")));
    RenameReply(1);
    EXPECT_EQ(Toast::BannerText(), ErrorCode::GetInfoById(1));
    EXPECT_EQ(OwnName(), "Test Farm");
    EXPECT_TRUE(Shown(kRename));

    // The refusal left the typed name in the field, so a second press sends Clover Field again
    // without retyping.
    ASSERT_TRUE(Click(Rename("DetermineBtn")));
    Input().Type("Changed Meanwhile");  // typed after the send, before the reply
    RenameReply(0);
    EXPECT_EQ(OwnName(), "Clover Field");
    EXPECT_FALSE(Shown(kRename));
    EXPECT_EQ(Input().text, "");
    EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
}

TEST_F(SettingsTest, ARenameFromTheSettingsRedrawsTheirNameAlsoOnAFriendsFarm) {
    OpenSettings();
    UserBase owner;
    owner.uid = 2002;
    owner.level = 9;
    owner.farmname = "Friend Farm";
    // The visit makes a friend's farm the current one while the settings stay open, so the name
    // stored and redrawn must be the player's own and not the shown farm's.
    Visit(owner);
    ASSERT_TRUE(Click(Set("Content/ChangName/Button")));
    Advance(0.4);
    Input().Type("Sunny Acres");
    ASSERT_TRUE(Click(Rename("DetermineBtn")));
    EXPECT_EQ(SentNames(), std::vector<std::string>{"Sunny Acres"});
    RenameReply(0);
    EXPECT_EQ(OwnName(), "Sunny Acres");
    EXPECT_EQ(TextOf(Set("Content/ChangName/Button/Text")), "Sunny Acres");
    EXPECT_TRUE(SystemSetWindow::IsActive());
}

TEST_F(SettingsTest, ClosingTheRenameWindowResumesTheGuideWhileItsVisitStageIsBelowSix) {
    struct Case {
        std::int64_t visitStage;
        bool resumes;
    };
    // Stage 5 is the last that resumes and stage 6 the first that does not; 0 stands for a visit
    // not begun.
    for (const Case c : {Case{0, true}, Case{5, true}, Case{6, false}}) {
        SCOPED_TRACE(c.visitStage);
        SetGuide(TutorialIndex::TutorialReward, 0);
        SetGuide(TutorialIndex::VisitOther, c.visitStage);
        // Captured lines pile up over the rounds. Without clearing, the message of an earlier
        // round would satisfy the search in the round for stage 6.
        PlatformLog::ClearCaptured();
        const int before = MainScene::GetPopWindowIndex();
        OpenRename();
        Input().Type("Half typed");
        ASSERT_TRUE(Click(Rename("ClsoeBtn")));
        // The page object outlives its closing, so it can be told to hide once more. The index
        // must not fall below its starting value.
        UpdateNameWindow::Instance()->HidePanel();  // a second close changes nothing
        EXPECT_FALSE(Shown(kRename));
        EXPECT_EQ(MainScene::GetPopWindowIndex(), before);
        EXPECT_EQ(Input().text, "");
        EXPECT_EQ(PlatformLog::Contains("the new-player guide goes on"), c.resumes);
    }
}

}  // namespace
