#pragma once
// The whole client up for the server-input fuzz targets: the demo tables and pools, every
// screen module, the demo player installed as the login reply installs it, the interface toast,
// HUD and farm scene shown with the enter sequence over, and a connection to a local peer that
// reads and drops what the client sends.
//
// Before every input `Restore` brings the client back to the state the set-up left: every
// screen closed, the notes, pending listings and friends forgotten, the clock at the login
// second, the demo player decoded afresh and its farm built again in the scene the set-up made
// (pages, HUD and scene are made once per run, as in the game; they are shown and hidden, never
// made again).
//
// At exit, the game ends as farm-client ends it (Game::OnQuit), whatever screens are open.
#include <algorithm>
#include <any>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Common/MessageTable.h"
#include "Common/farm_pb.h"
#include "Controller/DataCtrl.h"
#include "Controller/IconCtrl.h"
#include "Controller/MapCtrl.h"
#include "Controller/ModelCtrl.h"
#include "Controller/PoolCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIPage.h"
#include "Controller/UIRoot.h"
#include "Data/StringConfig.h"
#include "FuzzInput.h"
#include "Logic/Game.h"
#include "Logic/Network.h"
#include "Model/BaseModel.h"
#include "Model/NpcModel.h"
#include "User/FriendInfo.h"
#include "User/PlayerFixture.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/ChatPanel.h"
#include "View/CommunityWindow.h"
#include "View/DonateWindow.h"
#include "View/FriendBookWindow.h"
#include "View/FriendPanel.h"
#include "View/GoodsUpWindow.h"
#include "View/InterfaceToast.h"
#include "View/MailBoxWindow.h"
#include "View/MainMenu.h"
#include "View/MainScene.h"
#include "View/NpcBuyWindow.h"
#include "View/OrderBoard.h"
#include "View/PlayerInfoWindow.h"
#include "View/RoadsideStallWindow.h"
#include "View/ShipLoadWindow.h"
#include "View/ShipRankWindow.h"
#include "View/ShipWaitWindow.h"
#include "View/ShopPanel.h"
#include "View/StorageWindow.h"
#include "View/TelephoneBoothWindow.h"
#include "View/TopUpWindow.h"
#include "View/WastelandOpenWindow.h"
#include "platform/AppEnvironment.h"
#include "platform/AssetLoader.h"
#include "platform/GestureService.h"
#include "platform/HostLoop.h"
#include "platform/MessageBuffer.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/SocketService.h"
#include "platform/TouchManager.h"

namespace wholeclient {

struct Setup {
    std::vector<std::uint16_t> serverIds;  // replies and pushes, ascending
    farm_pb::userdata demo;                // the demo player as the login reply carries it
    std::int64_t loginTime = 1700100000;
    int peer = -1;  // our end of the connection
};

inline void Pass(int frames) {
    for (int i = 0; i < frames; ++i) HostLoop::RunFrame(1.0 / 30);
}

// The active buttons under `root`, in tree order.
inline void LiveButtons(SceneObject* root, std::vector<Button*>& out) {
    if (!root || !root->ActiveSelf()) return;
    if (Button* b = root->GetComponent<Button>(); b && b->interactable && b->HasOnClick()) out.push_back(b);
    for (std::size_t i = 0; i < root->ChildCount(); ++i) LiveButtons(root->Child(i), out);
}

inline std::vector<Button*> LiveButtons() {
    std::vector<Button*> out;
    if (UIRoot::IsBuilt()) LiveButtons(UIRoot::Instance().root, out);
    return out;
}

inline bool AnyPopUpOpen() {
    if (!UIRoot::IsBuilt()) return false;
    for (const auto& [name, page] : UIRoot::Instance().allPages)
        if (page->uiType == UIType::PopUp && page->IsOpen()) return true;
    return false;
}

// Closes what is open the way the player does: the close buttons of the pop-ups (and the
// HUD's side panels and the build shop), a few rounds, as a closing may open the next.
inline void CloseEverything() {
    for (int round = 0; round < 6; ++round) {
        bool clicked = false;
        if (UIRoot::IsBuilt()) {
            std::vector<Button*> buttons;
            LiveButtons(UIRoot::Instance().popupRoot, buttons);
            for (Button* b : buttons) {
                const std::string& name = b->Owner() ? b->Owner()->Name() : std::string();
                if (name.find("Close") != std::string::npos || name.find("close") != std::string::npos) {
                    clicked = b->Click() || clicked;
                    break;  // a click may change the tree
                }
            }
        }
        if (ShopPanel::IsOpen()) ShopPanel::CloseShopPanel();
        ChatPanel::CloseChatPanel();
        FriendPanel::CloseFriendPanel();
        Pass(12);  // tweens and delayed closings end
        if (!clicked && !AnyPopUpOpen()) return;
    }
}

inline Setup& Once() {
    static Setup setup = [] {
        Setup s;
        fuzzinput::UseTreeAssets("WHOLE_CLIENT_FUZZ_LOG");
        StringConfig::SettStringValue(StringConfig::English);
        Game::LoadScreenModules();
        // The pool chain starts the configuration chain once its pools are there, as at start-up:
        // the building table pools the farm objects' prefabs, which needs the pools.
        PoolCtrl::InitPoolInstance();
        for (int i = 0; i < 200 && (PoolCtrl::PoolCount() == 0 || PoolCtrl::ArrivedPools() < PoolCtrl::PoolCount() ||
                                    DataCtrl::InitIndex() <= DataCtrl::ChainLength());
             ++i)
            Pass(1);
        if (DataCtrl::InitIndex() <= DataCtrl::ChainLength()) fuzzinput::Fail("the configuration chain did not end");
        TimerCtrl::New();
        ModelCtrl::Init();
        IconCtrl::Init();
        MapCtrl::Init();
        SoundCtrl::InitSound();
        std::string error;
        auto demo = PlayerFixture::LoadDemoPlayer(AppEnvironment::Get().assetsDir, &error);
        if (!demo) fuzzinput::Fail(error);
        s.demo = std::move(*demo);
        for (const auto& m : MessageTable::All())
            if (MessageTable::IsServerMessage(m.id)) s.serverIds.push_back(m.id);
        Network::Start();
        s.peer = fuzzinput::ConnectSilentPeer();
        TimerCtrl::SetCurTime(s.loginTime);
        if (!UserInfo::DecodeMyselfUserData(s.demo)) fuzzinput::Fail("the demo player was refused");
        UIPage::ShowPage(InterfaceToast::kPageName, InterfaceToast::LoadFinish);
        UIPage::ShowPage(MainMenu::kPageName);
        UIPage::ShowPage(MainScene::kPageName);
        for (int i = 0; i < 100 && !(MainScene::Instance() && MainScene::Instance()->rootObject && MainMenu::Instance() &&
                                     MainMenu::Instance()->rootObject);
             ++i)
            Pass(1);
        if (!MainScene::Instance() || !MainScene::Instance()->rootObject) fuzzinput::Fail("no farm scene");
        MainScene::SetSceneEnterEnd();
        MainMenu::ShowUserInfo();
        Pass(10);
        // The run ends by exit() (libFuzzer's way): the game then ends as farm-client ends it,
        // before the statics go. Registered last, so it runs before the statics the set-up made.
        std::atexit(&Game::OnQuit);
        return s;
    }();
    return setup;
}

// Back to the state the set-up left (see the file comment).
inline void Restore(Setup& s) {
    if (!SocketService::IsConnected()) {  // nothing an input does should end it, but stay usable
        ::close(s.peer);
        s.peer = fuzzinput::ConnectSilentPeer();
    }
    CloseEverything();
    UserInfo::Clear();
    UserInfo::ForgetPendingListings();
    FriendInfo::Clear();
    Network::ForgetNotes();
    TimerCtrl::SetCurTime(s.loginTime);
    if (!UserInfo::DecodeMyselfUserData(s.demo)) std::abort();
    MainScene::CreateUserScene(*UserInfo::GetFarmData());
    MainMenu::ShowUserInfo();
    Pass(2);
    fuzzinput::DrainPeer(s.peer);
}

// One server frame: `sel` 15 any 16-bit id (2 more bytes), otherwise a server message (1 more
// byte picks it); then the payload.
inline void Frame(const Setup& s, fuzzinput::Input& in, bool anyId) {
    std::uint16_t id;
    if (anyId)
        id = static_cast<std::uint16_t>((in.Byte() << 8) | in.Byte());
    else
        id = s.serverIds[in.Byte() % s.serverIds.size()];
    MessageBuffer buf;
    buf.Assign(in.Payload());
    Network::OnSocket(id, buf);
}

// ---- a long text in a name or text field ---------------------------------------------------

// The text fields of a message in tree order: its own (set or not), then those of its set
// sub-messages and of every element of its lists, depth first. A pick names one of them.
struct TextField {
    google::protobuf::Message* message;
    const google::protobuf::FieldDescriptor* field;
    int index;  // the element of a list, -1 for a single field
};

inline void TextFields(google::protobuf::Message& m, std::vector<TextField>& out) {
    using google::protobuf::FieldDescriptor;
    const auto* d = m.GetDescriptor();
    const auto* r = m.GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        if (f->cpp_type() != FieldDescriptor::CPPTYPE_STRING) continue;
        if (!f->is_repeated())
            out.push_back({&m, f, -1});
        else
            for (int k = 0; k < r->FieldSize(m, f); ++k) out.push_back({&m, f, k});
    }
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        if (f->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
        if (!f->is_repeated()) {
            if (r->HasField(m, f)) TextFields(*r->MutableMessage(&m, f), out);
        } else {
            for (int k = 0; k < r->FieldSize(m, f); ++k) TextFields(*r->MutableRepeatedMessage(&m, f, k), out);
        }
    }
}

inline void SetText(const TextField& t, std::string text) {
    const auto* r = t.message->GetReflection();
    if (t.index < 0)
        r->SetString(t.message, t.field, std::move(text));
    else
        r->SetRepeatedString(t.message, t.field, t.index, std::move(text));
}

// The default piece of a long text: a name of Chinese and Latin letters.
inline constexpr std::string_view kNamePiece = "阳光农场 Sunny Acres, ";

// Puts a long text into one text field of `m`, keeping the message within `limit` bytes
// serialized. Reads: the field (2 bytes, big-endian, modulo the number of text fields), the
// length (1 byte n: 2^(n % 23) bytes, 1 B to 4 MiB; 255: as long as the limit allows), then a
// payload: the piece repeated to that length (empty: kNamePiece). A message without a text
// field is left as it is.
inline void PutLongText(google::protobuf::Message& m, fuzzinput::Input& in, std::size_t limit) {
    std::vector<TextField> fields;
    TextFields(m, fields);
    const std::size_t pick = (std::size_t{in.Byte()} << 8) | in.Byte();
    const std::uint8_t n = in.Byte();
    std::string_view piece = in.Payload();
    if (piece.empty()) piece = kNamePiece;
    if (fields.empty()) return;
    const TextField& t = fields[pick % fields.size()];
    SetText(t, {});
    const std::size_t rest = m.ByteSizeLong() + 16;  // with the text's tag and length
    if (rest >= limit) return;
    std::size_t length = n == 255 ? limit - rest : std::min(std::size_t{1} << (n % 23), limit - rest);
    for (;;) {
        std::string text;
        text.reserve(length);
        while (text.size() < length) text.append(piece.substr(0, length - text.size()));
        SetText(t, std::move(text));
        const std::size_t size = m.ByteSizeLong();  // the lengths of the messages around it grow too
        if (size <= limit) return;
        length -= std::min(length, size - limit);
    }
}

// One server frame with a long text: a server message (1 byte picks it) and its payload, read
// as that message (a payload that does not parse reads as an empty one), then PutLongText.
inline void LongTextFrame(const Setup& s, fuzzinput::Input& in) {
    const std::uint16_t id = s.serverIds[in.Byte() % s.serverIds.size()];
    const std::string_view payload = in.Payload();
    const auto message = MessageTable::NewMessage(id);
    if (!message) return;
    if (!message->ParseFromArray(payload.data(), static_cast<int>(payload.size()))) message->Clear();
    PutLongText(*message, in, MessageFrame::kMaxPayload);
    MessageBuffer buf;
    buf.Assign(message->SerializeAsString());
    Network::OnSocket(id, buf);
}

template <class Page>
void Show(UIPage::ShowCallback callback = &Page::LoadFinish, std::any data = {}) {
    UIPage::ShowPage(Page::kPageName, std::move(callback), std::move(data));
}

// The farm object of a list, by a byte.
inline BaseModel* ModelOf(ModelCtrl::List list, std::uint8_t pick) {
    const auto& models = ModelCtrl::GetList(list);
    return models.empty() ? nullptr : models[pick % models.size()];
}

// Opens a screen the way the game opens it.
inline void OpenScreen(fuzzinput::Input& in) {
    const std::uint8_t which = in.Byte();
    const std::uint8_t arg = in.Byte();
    switch (which % 21) {
        case 0: ShopPanel::OpenShopPanel(); break;
        case 1: Show<OrderBoard>(); break;
        case 2: Show<ShipWaitWindow>(); break;
        case 3: Show<ShipLoadWindow>(); break;
        case 4: Show<ShipRankWindow>(); break;
        case 5: Show<RoadsideStallWindow>(); break;
        case 6: Show<TelephoneBoothWindow>(); break;
        case 7: Show<MailBoxWindow>(); break;
        case 8: FriendBookWindow::Show(); break;
        case 9: Show<CommunityWindow>(); break;
        case 10: ChatPanel::ShowChatPanel(); break;
        case 11: Show<StorageWindow>(&StorageWindow::LoadFinish, std::any(1 + arg % 2)); break;
        case 12: FriendPanel::ShowFriendPanel(); break;
        case 13: Show<PlayerInfoWindow>(); break;
        case 14:
            if (auto* npc = dynamic_cast<NpcModel*>(ModelOf(ModelCtrl::List::Npc, arg)))
                Show<NpcBuyWindow>(&NpcBuyWindow::LoadFinish, std::any(npc));
            break;
        case 15: Show<DonateWindow>(); break;
        case 16:
            if (BaseModel* land = ModelOf(ModelCtrl::List::Wasteland, arg))
                Show<WastelandOpenWindow>(&WastelandOpenWindow::LoadFinish, std::any(land->id));
            break;
        case 17: Show<TopUpWindow>(&TopUpWindow::LoadFinish, std::any(1 + arg % 2)); break;
        case 18: Show<GoodsUpWindow>(&GoodsUpWindow::LoadFinish, std::any(static_cast<std::int64_t>(1 + arg % 6))); break;
        case 19: CommonUtils::VisitOtherFarm(arg % 2 ? 20001 : in.Value()); break;
        default: CommonUtils::VisitOtherFarm(0); break;  // home
    }
}

// A player action: a tap on a farm object, a click on a live button, or closing everything.
inline void Act(fuzzinput::Input& in) {
    const std::uint8_t which = in.Byte();
    const std::uint8_t pick = in.Byte();
    switch (which % 3) {
        case 0: {
            static constexpr ModelCtrl::List kTapped[] = {
                ModelCtrl::List::SceneBuilding, ModelCtrl::List::Habitat, ModelCtrl::List::CropTree,
                ModelCtrl::List::Animal,        ModelCtrl::List::Mill,    ModelCtrl::List::FruitTree,
                ModelCtrl::List::Obstacle,      ModelCtrl::List::Decorate, ModelCtrl::List::Wasteland,
                ModelCtrl::List::Npc};
            BaseModel* model = ModelOf(kTapped[(which / 3) % std::size(kTapped)], pick);
            if (!model) break;
            Gesture g;
            g.position = MainScene::GetScreenPosByMapPos(model->AnchoredPos());
            g.startPosition = g.position;
            g.touchCount = 1;
            TouchManager::Deliver(GestureEvent::TouchStart, g);
            TouchManager::Deliver(GestureEvent::SimpleTap, g);
            TouchManager::Deliver(GestureEvent::TouchUp, g);
            break;
        }
        case 1: {
            const std::vector<Button*> buttons = LiveButtons();
            if (!buttons.empty()) buttons[pick % buttons.size()]->Click();
            break;
        }
        default: CloseEverything(); break;
    }
}

}  // namespace wholeclient
