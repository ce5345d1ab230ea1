// A soak of the reconnect against farm-testserver on 127.0.0.1: 100 dropped connections at
// random moments of a seeded run (FARM_SOAK_SEED picks the seed; the seed is printed). Each drop
// falls in one of these moments:
//   - during the loading bar of the first login (the first drop of the run);
//   - before the login reply of a reconnect (the server holds that reply back);
//   - during the farm reload that ends a reconnect (the look-up reply held back);
//   - during play, with requests in flight (their replies held back);
//   - during a visit to another farm, while it loads or once it is shown.
// After each drop the test confirms the reconnect dialog as a player would, as often as it
// comes back, and then checks that the client is on its own farm again, that its mirror of the
// player equals the server's record (level, currencies, backpack, objects) and that no request
// reached the server twice.
#include <chrono>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "Common/farm_pb.h"
#include "Support/LoginRoadFixture.h"
#include "User/PlayerFixture.h"
#include "Utils/CommonUtils.h"
#include "View/SceneLoadingWindow.h"

namespace {

using Phase = LoginWindow::Phase;

constexpr int kDrops = 100;
constexpr std::int64_t kOwnUid = 100001;
constexpr std::int64_t kFriendUid = 100002;

// A reply held back outlives the drop that follows it: the drop comes within kMomentMs, and
// the connection the reply was for is gone when its time comes.
constexpr int kHeldMs = 1000;
constexpr int kMomentMs = 80;

enum class Moment { LoadingBar, BeforeLoginReply, FarmReload, Play, RequestsInFlight, FarmVisit };

const char* NameOf(Moment m) {
    switch (m) {
        case Moment::LoadingBar: return "during the loading bar";
        case Moment::BeforeLoginReply: return "before the login reply";
        case Moment::FarmReload: return "during the farm reload";
        case Moment::Play: return "during play";
        case Moment::RequestsInFlight: return "during play with requests in flight";
        case Moment::FarmVisit: return "during a farm visit";
    }
    return "?";
}

unsigned SeedOfRun() {
    if (const char* s = std::getenv("FARM_SOAK_SEED")) return static_cast<unsigned>(std::stoul(s));
    return std::random_device{}();
}

class ReconnectSoak : public LoginRoadFixture {
protected:
    void SetUp() override {
        LoginRoadFixture::SetUp();
        std::string error;
        auto demo = PlayerFixture::LoadDemoPlayer(FARM_DEFAULT_ASSETS_DIR, &error);
        ASSERT_TRUE(demo) << error;
        record = std::move(*demo);
        ASSERT_EQ(record.base().uid(), kOwnUid);
        seed = SeedOfRun();
        rng.seed(seed);
        std::cout << "[soak] seed " << seed << " (FARM_SOAK_SEED=" << seed << " repeats this run)" << std::endl;
        RecordProperty("seed", std::to_string(seed));
    }

    // Real time passes while the client runs frames (a frame every 0.3 ms or so).
    void RunFor(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) RunFrames(1);
    }
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    void Drop(Moment m) {
        ++drops;
        ++tally[m];
        moment = m;
        server->Control("drop");
    }
    void Hold(int replyId, int ms) { server->Control("reply?id=" + std::to_string(replyId) + "&delay_ms=" + std::to_string(ms)); }

    // The player's own farm on screen, the road online, no loading screen left.
    static bool Home() {
        const auto* loading = UIPage::FindPage("SceneLoadingWindow");
        const bool covered = loading && loading->rootObject && loading->rootObject->ActiveSelf();
        const auto shown = UserInfo::GetCurUserData();
        return LoginWindow::CurrentPhase() == Phase::Online && !LoginWindow::IsReconnecting() && !covered && shown &&
               shown->userbase.uid == kOwnUid && UserInfo::IsHomeFarm();
    }

    // Confirms the dialog as often as it comes back until the own farm has been loaded again.
    bool Recover(const UserDataPtr& before) {
        for (int confirms = 0; confirms < 4; ++confirms) {
            if (!ConfirmDialog()) return false;
            ++dialogsConfirmed;
            if (RunUntil([&] { return Home() && UserInfo::GetCurUserData() != before; }, 2.0)) return true;
            // A step of the attempt was lost: the watchdog brings the dialog back after 10 s of
            // the game's clock (300 frames).
            if (!RunUntil([] { return LoginWindow::CurrentPhase() == Phase::Dialog; }, 5.0)) return false;
        }
        return false;
    }

    // The drops that need a reconnect under way first: a drop during play, then the moment.
    void DropDuringReconnect(Moment m, int heldReply, const std::function<bool()>& reached) {
        Hold(heldReply, kHeldMs);
        Drop(Moment::Play);
        ASSERT_TRUE(ConfirmDialog()) << "the dialog after the first drop";
        ASSERT_TRUE(RunUntil(reached, 3.0)) << "the reconnect never reached the held reply";
        RunFor(Between(0, kMomentMs));
        Drop(m);
        Hold(heldReply, 0);
    }

    void RequestsInFlight() {
        const int replies[] = {farm_pb::cmdPlantCropsRsp, farm_pb::cmdHarvestCropsRsp, farm_pb::cmdRotateHabitatRsp,
                               farm_pb::cmdLookupDailydataRsp};
        for (int id : replies) Hold(id, kHeldMs);
        for (int n = Between(1, 4); n > 0; --n) {
            const auto& building = record.farmdata().buildings(Between(0, record.farmdata().buildings_size() - 1));
            const std::int64_t obj = building.base().objid();
            switch (Between(0, 3)) {
                case 0: Network::PlantCropsReq(UserInfo::GetOpIndex(), obj, 2201001); ++asked[farm_pb::cmdPlantCropsReq]; break;
                case 1: Network::HarvestCropsReq(UserInfo::GetOpIndex(), obj); ++asked[farm_pb::cmdHarvestCropsReq]; break;
                case 2: Network::RotateHabitatReq(UserInfo::GetOpIndex(), obj); ++asked[farm_pb::cmdRotateHabitatReq]; break;
                default: Network::LookupDailydataReq(0); ++asked[farm_pb::cmdLookupDailydataReq]; break;
            }
            RunFor(Between(0, 10));
        }
        RunFor(Between(0, kMomentMs));
        Drop(Moment::RequestsInFlight);
        for (int id : replies) Hold(id, 0);
    }

    // While the other farm loads, or once it is on screen.
    void FarmVisit() {
        const bool loading = Between(0, 1) == 0;
        if (loading) Hold(farm_pb::cmdLookupOtherdataRsp, kHeldMs);
        CommonUtils::VisitOtherFarm(kFriendUid);
        ++visits;
        if (!loading) {
            ASSERT_TRUE(RunUntil([] {
                const auto shown = UserInfo::GetCurUserData();
                return shown && shown->userbase.uid == kFriendUid;
            }, 3.0)) << "the other farm never showed";
        }
        RunFor(Between(0, kMomentMs));
        Drop(Moment::FarmVisit);
        Hold(farm_pb::cmdLookupOtherdataRsp, 0);
    }

    // The client's last log lines, for a failure.
    static std::string LogTail() {
        const auto& lines = PlatformLog::Captured();
        std::string out;
        for (std::size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i) out += lines[i].text + "\n";
        return out;
    }

    // The mirror of the own player against the server's record.
    void ExpectMirrorEqualsRecord() {
        const UserDataPtr own = UserInfo::GetUserData();
        ASSERT_TRUE(own);
        EXPECT_EQ(UserInfo::GetLevel(), record.base().level());
        std::map<std::int64_t, std::int64_t> want, got;
        for (const auto& it : record.backpack().backpack()) want[it.itemid()] += it.amount();
        for (const auto& it : own->backpack) got[it->itemId] += it->amount;
        EXPECT_EQ(got, want) << "the backpack";
        EXPECT_EQ(UserInfo::GetDiamondCount(), want[10001]);
        EXPECT_EQ(UserInfo::GetGoldCount(), want[10002]);
        EXPECT_EQ(UserInfo::GetExpCount(), want[10003]);
        using Object = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::size_t>;
        std::vector<Object> wantObjects, gotObjects;
        for (const auto& b : record.farmdata().buildings())
            wantObjects.emplace_back(b.base().objid(), b.base().buildingid(), b.x(), b.y(), b.buildings_size());
        for (const auto& b : own->farmdata.buildings)
            gotObjects.emplace_back(b->base.objId, b->base.buildingId, b->x, b->y, b->parasites.size());
        EXPECT_EQ(gotObjects, wantObjects) << "the objects of the farm";
    }

    // No request reached the server twice: no more of each kind than the test made, no
    // operation index twice, and the road's own requests once per connection.
    void ExpectNoRequestTwice() {
        std::set<std::pair<int, std::string>> indexed;
        std::set<std::tuple<long, int, std::string>> road;
        std::map<int, int> got;
        for (const auto& f : server->Frames()) {
            ++got[f.id];
            if (f.id == farm_pb::cmdLoginReq || f.id == farm_pb::cmdLookupOtherdataReq) {
                EXPECT_TRUE(road.emplace(f.conn, f.id, f.json).second) << "twice on one connection: " << f.name << " " << f.json;
            } else if (f.json.find("\"index\"") != std::string::npos) {
                EXPECT_TRUE(indexed.emplace(f.id, f.json).second) << "sent twice: " << f.name << " " << f.json;
            }
        }
        for (const auto& [id, n] : asked) EXPECT_LE(got[id], n) << "request " << id;
    }

    farm_pb::userdata record;
    unsigned seed = 0;
    std::mt19937 rng;
    int drops = 0;
    int visits = 0;
    Moment moment = Moment::LoadingBar;
    std::map<int, int> asked;  // requests the test made, by id
    std::map<Moment, int> tally;
    int dialogsConfirmed = 0;
};

TEST_F(ReconnectSoak, AHundredDropsAtRandomMomentsEachEndOnTheOwnFarmWithTheServersRecord) {
    const auto started = std::chrono::steady_clock::now();
    StartClient();
    ASSERT_TRUE(ReachLoading());
    RunFrames(Between(1, LoginWindow::kLoadingFrames - 1));
    UserDataPtr before = UserInfo::GetCurUserData();
    Drop(Moment::LoadingBar);

    while (true) {
        std::ostringstream where;
        where << "seed " << seed << ", drop " << drops << " of " << kDrops << ", " << NameOf(moment);
        SCOPED_TRACE(where.str());
        ASSERT_TRUE(Recover(before)) << "the client did not get back to its own farm; phase "
                                     << static_cast<int>(LoginWindow::CurrentPhase()) << "\n" << LogTail();
        ExpectMirrorEqualsRecord();
        if (HasFailure() || drops >= kDrops) break;

        RunFor(Between(0, 20));
        before = UserInfo::GetCurUserData();
        switch (Between(0, 3)) {
            case 0:
                DropDuringReconnect(Moment::BeforeLoginReply, farm_pb::cmdLoginRsp,
                                    [] { return LoginWindow::CurrentPhase() == Phase::LoggingIn; });
                break;
            case 1:
                DropDuringReconnect(Moment::FarmReload, farm_pb::cmdLookupOtherdataRsp, [] {
                    const auto* loading = UIPage::FindPage("SceneLoadingWindow");
                    return LoginWindow::CurrentPhase() == Phase::Online && loading && loading->rootObject &&
                           loading->rootObject->ActiveSelf();
                });
                break;
            case 2: RequestsInFlight(); break;
            default: FarmVisit(); break;
        }
        if (HasFatalFailure()) return;
    }
    ExpectNoRequestTwice();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "[soak] " << drops << " drops (";
    for (const auto& [m, n] : tally) std::cout << n << " " << NameOf(m) << "; ";
    std::cout << "), " << dialogsConfirmed << " dialogs confirmed, " << visits << " visits, " << server->Frames().size()
              << " frames at the server, in " << seconds << " s" << std::endl;
}

}  // namespace
