/*
 * Runs a loopback game server for tests: an HTTP side that verifies accounts and takes control
 * commands, and a TCP side that speaks the framed game messages. Verification hands out a token
 * and the game address; a login with that token gets the player's record, and later requests are
 * answered by message id. Control commands change the knobs that bend these answers, or push
 * frames to open connections. The game state belongs to the thread running the asio loop, and HTTP
 * threads reach it by posting work there and waiting. Run loads the record, opens both ports, then
 * serves until its time ends or a stop is asked.
 */
#include "GameServer.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>
#include <httplib.h>

#include <asio.hpp>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "Common/farm_pb.h"
#include "Common/MessageTable.h"
#include "CommunityState.h"
#include "ReplyContent.h"
#include "User/PlayerFixture.h"
#include "platform/MessageBuffer.h"
#include "platform/PlatformLog.h"

namespace TestServer {

namespace {

namespace pb = google::protobuf;
using asio::ip::tcp;

// Shared by Stop and the running server, which polls it. It is atomic because it may be set from
// outside the game thread.
std::atomic<bool> g_stopRequested{false};
constexpr std::size_t kMaxBodyBytes = 64 * 1024;

// One line per call: control characters of outside text (an account name) are escaped.
void Log(const std::string& text) {
    std::fprintf(stderr, "[farm-testserver] %s\n", PlatformLog::Escape(text).c_str());
    std::fflush(stderr);
}

// --- the schema by message id ------------------------------------------------------------------

std::string ClassName(int id) {
    // The range is checked before the cast, as 65537 would otherwise wrap to id 1 and find the
    // wrong class.
    const auto* info = id >= 0 && id <= 0xffff ? MessageTable::Find(static_cast<std::uint16_t>(id)) : nullptr;
    return info ? std::string(info->className) : std::string();
}

// Null for an id outside 16 bits, so callers test the result before they parse or fill it.
std::unique_ptr<pb::Message> NewMessage(int id) {
    if (id < 0 || id > 0xffff) return nullptr;
    return MessageTable::NewMessage(static_cast<std::uint16_t>(id));
}

// The reply class of a request (0: none).
int ReplyIdFor(int requestId) {
    // The table's reply id counts for requests alone; a push or a reply sent by a client gives 0
    // and is left unanswered.
    const auto* info = MessageTable::Find(static_cast<std::uint16_t>(requestId));
    return info && info->kind == MessageTable::MessageKind::Request ? info->replyId : 0;
}

std::string ToJson(const pb::Message& m) {
    std::string out;
    pb::util::JsonPrintOptions opt;
    // Keeps the field names as the schema spells them; the printer would otherwise turn them into
    // lowerCamelCase, and tests reading the frame list would see other names.
    opt.preserve_proto_field_names = true;
    (void)pb::util::MessageToJsonString(m, &out, opt);
    return out;
}

// Reads an integer field by name, so that one piece of code serves many message classes. A
// missing, repeated, unset or non-integer field gives 0; `found` tells such a case from a real
// value.
std::int64_t GetInt(const pb::Message& m, const std::string& field, bool* found = nullptr) {
    const auto* f = m.GetDescriptor()->FindFieldByName(field);
    if (found) *found = false;
    if (!f || f->is_repeated() || !m.GetReflection()->HasField(m, f)) return 0;
    const auto* r = m.GetReflection();
    if (found) *found = true;
    switch (f->cpp_type()) {
        case pb::FieldDescriptor::CPPTYPE_INT32: return r->GetInt32(m, f);
        case pb::FieldDescriptor::CPPTYPE_UINT32: return r->GetUInt32(m, f);
        case pb::FieldDescriptor::CPPTYPE_INT64: return r->GetInt64(m, f);
        case pb::FieldDescriptor::CPPTYPE_UINT64: return static_cast<std::int64_t>(r->GetUInt64(m, f));
        default: if (found) *found = false; return 0;
    }
}

// Writes an integer field by name, narrowing the value to the field's width. False when the
// message has no single integer field of that name, which lets callers try several names or ignore
// the result.
bool SetInt(pb::Message& m, const std::string& field, std::int64_t value) {
    const auto* f = m.GetDescriptor()->FindFieldByName(field);
    if (!f || f->is_repeated()) return false;
    const auto* r = m.GetReflection();
    switch (f->cpp_type()) {
        case pb::FieldDescriptor::CPPTYPE_INT32: r->SetInt32(&m, f, static_cast<std::int32_t>(value)); return true;
        case pb::FieldDescriptor::CPPTYPE_UINT32: r->SetUInt32(&m, f, static_cast<std::uint32_t>(value)); return true;
        case pb::FieldDescriptor::CPPTYPE_INT64: r->SetInt64(&m, f, value); return true;
        case pb::FieldDescriptor::CPPTYPE_UINT64: r->SetUInt64(&m, f, static_cast<std::uint64_t>(value)); return true;
        default: return false;
    }
}

// Asks whether the class declares the field, not whether this message has it set.
bool HasField(const pb::Message& m, const std::string& field) {
    return m.GetDescriptor()->FindFieldByName(field) != nullptr;
}

// Turns digit pairs into bytes: "0a1F" gives 0x0A and 0x1F. An odd length or a bad digit clears
// `ok` and ends the loop, and the text returned is then incomplete, so callers must check `ok`
// first. Empty input is valid and gives no bytes.
std::string FromHex(const std::string& hex, bool* ok) {
    std::string out;
    *ok = hex.size() % 2 == 0;
    for (std::size_t i = 0; *ok && i + 1 < hex.size(); i += 2) {
        auto nib = [&](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            *ok = false;
            return 0;
        };
        out.push_back(static_cast<char>(nib(hex[i]) * 16 + nib(hex[i + 1])));
    }
    return out;
}

bool SameSecret(const std::string& a, const std::string& b) {
    // The differences are gathered over the whole of `a` with no early exit, so the time taken
    // does not tell where the first wrong character is. A length mismatch sets a bit that nothing
    // clears. The index wraps within `b`, which keeps it in range when `b` is shorter.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i % (b.size() ? b.size() : 1)]);
    return diff == 0;
}

// --- the demo farm -----------------------------------------------------------------------------

farm_pb::userdata BuiltInFarm() {
    // Used when no fixture was named and the default one cannot be loaded, so that a login still
    // has a player to show: a few base fields, three kinds of item and one tutorial node.
    farm_pb::userdata u;
    auto* base = u.mutable_base();
    base->set_uid(10086);
    base->set_level(7);
    base->set_iconid(3);
    base->set_farmname("Sunny Acres");
    auto* bp = u.mutable_backpack();
    bp->set_level(1);
    const std::pair<int, int> items[] = {{10001, 35}, {10002, 1250}, {10003, 480}};
    for (auto [id, n] : items) {
        auto* it = bp->add_backpack();
        it->set_itemid(id);
        it->set_amount(n);
    }
    auto* tut = u.mutable_tutorialdata()->add_nodes();
    tut->set_id(1);
    tut->set_index(99);
    return u;
}

// --- the server --------------------------------------------------------------------------------

struct Knobs {
    // The scripted behaviour, whose defaults mean a normal answer. The mode is looked at before
    // the credential, so a scripted failure reaches any readable request.
    std::string verifyMode;  // "", "empty", "garbage", "http500"
    // Replaces the success of a correct account; a wrong credential still gives 101.
    int verifyResult = 0;
    std::string shost;       // overrides the game address in the verification reply
    int verifyDelayMs = 0;
    int loginResult = 0;
    int dropAfterLogin = 0;  // the next n logins are followed by a close of their connection
    // When true a token is erased by the login that succeeds with it, so a second login needs a
    // new verification. When false it can be used again.
    bool singleUseTokens = true;
    // This map, the delays and the swallow set are keyed by the id of the reply, not of the
    // request. An entry of 0 counts too: it forces the result to 0.
    std::map<int, int> resultById;
    std::map<int, int> delayById;
    std::set<int> swallow;
    std::optional<long> friendShelves;  // the shelf count of a friend's stall, as the record says
};

// One frame as it came in, kept for the frames control. A frame with an unknown id or an
// unreadable payload is listed as well, so a test can see what the client sent.
struct Received {
    std::uint64_t seq;
    std::uint64_t conn;
    int id;
    std::string name;
    std::string json;  // empty when the payload did not parse
    bool parsed;
};

class Server;

// One game connection. Its pending reads and writes hold a shared pointer to it, while the server
// keeps a weak one, so it goes away once it is closed and its last handler has run. At most one
// read and one write are under way at a time.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(Server& server, tcp::socket socket, std::uint64_t id)
        : m_server(server), m_socket(std::move(socket)), m_id(id) {}
    void Start() { ReadMore(); }
    void Send(std::string bytes);
    void Close();
    std::uint64_t Id() const { return m_id; }
    bool Open() const { return m_socket.is_open(); }

private:
    void ReadMore();
    void WriteMore();
    Server& m_server;
    tcp::socket m_socket;
    std::uint64_t m_id;
    FrameReader m_reader;
    std::array<char, 16384> m_buf{};
    // Encoded frames in sending order. The front one is the buffer of the write under way and must
    // stay in place until that write completes.
    std::deque<std::string> m_out;
    bool m_writing = false;
};

// Owns both listeners and the state they share. Sockets, record, knobs and counters are used on
// the thread that runs m_io, so they need no lock; HTTP handlers go through OnGameThread.
class Server {
public:
    explicit Server(const Options& o) : m_opt(o), m_acceptor(m_io), m_lifetime(m_io), m_rng(std::random_device{}()) {}

    int Run();
    void Shutdown();

    void OnFrame(const std::shared_ptr<Session>& s, std::uint16_t id, const std::string& payload);
    void OnClosed(std::uint64_t id) { m_sessions.erase(id); }

    asio::io_context& Io() { return m_io; }
    bool Quiet() const { return m_opt.quiet; }

private:
    // Runs fn on the game thread and waits for its answer (from the HTTP threads); nothing when
    // the server is stopping or the game thread does not answer within 5 s.
    template <typename Fn>
    auto OnGameThread(Fn fn) -> std::optional<decltype(fn())> {
        using R = decltype(fn());
        if (m_stopping) return std::nullopt;
        // Shared by the posted handler and the waiter. After a timeout the task can still run,
        // when the waiter has already gone, so fn must own copies of what it needs from the
        // request.
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
        auto fut = task->get_future();
        asio::post(m_io, [task] { (*task)(); });
        // Waits in steps of 50 ms, 100 at most, instead of once for 5 s. A stopped loop no longer
        // runs the posted task, and the short steps let the HTTP thread notice the stop soon.
        for (int waited = 0; waited < 5000; waited += 50) {
            if (fut.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready) return fut.get();
            if (m_stopping) return std::nullopt;
        }
        return std::nullopt;
    }

    bool OpenAcceptor(std::string& error);
    bool WritePortFile();
    void Accept();
    void SetupHttp();
    void HandleVerify(const httplib::Request& req, httplib::Response& res);
    void Reply(const std::shared_ptr<Session>& s, int id, const pb::Message& msg);
    void SendNow(const std::shared_ptr<Session>& s, int id, const std::string& payload);
    void Broadcast(const std::string& bytes);
    std::string NewToken();
    std::string Control(const std::string& what, const httplib::Params& p, const std::string& body, int& status);

    Options m_opt;
    // Declared before the acceptor and the timer, which are constructed from it and must be
    // destroyed before it.
    asio::io_context m_io;
    tcp::acceptor m_acceptor;
    asio::steady_timer m_lifetime;
    httplib::Server m_http;
    std::thread m_httpThread;
    int m_gamePort = 0;
    int m_httpPort = 0;
    std::mt19937_64 m_rng;

    // The player as served. Tutorial progress and the community id are written back here, so a
    // later login sees them; the ship lives in m_ship and is copied over the record's at each
    // login.
    farm_pb::userdata m_record;
    FruitTrees m_fruitTrees;  // what the demo player's trees still bear
    Buyers m_buyers;          // the demo player's visiting buyers
    OwnShip m_ship;           // the demo player's ship
    // Built anew for each use, so the time and the base data are current. The trees, buyers and
    // ship are passed by address: what a reply changes there lasts for the next request.
    ReplyContext Context() {
        ReplyContext ctx{[this] { return m_nextObjId++; }, static_cast<std::int64_t>(std::time(nullptr)),
                         m_record.base().uid(), &m_fruitTrees, &m_buyers};
        ctx.ship = &m_ship;
        ctx.ownBase = m_record.base();
        return ctx;
    }
    Knobs m_knobs;
    std::map<std::string, std::string> m_tokens;  // token -> account
    // Weak, so an entry does not keep a connection alive. Session::Close erases its entry, so code
    // that closes sessions must not be iterating this map at the time.
    std::map<std::uint64_t, std::weak_ptr<Session>> m_sessions;
    std::uint64_t m_nextSession = 1;
    std::vector<Received> m_received;
    std::uint64_t m_nextSeq = 1;
    // One counter for placed objects, communities and events, so that no two of them get the same
    // id in a run.
    std::int64_t m_nextObjId = 900001;

    // The player's community: answers the community commands and tells of each change.
    bool AnswerCommunity(const pb::Message& req, pb::Message& reply);
    void StoreTutorialNode(const farm_pb::tutorialnode& node);
    void TellCommunityChange(const std::shared_ptr<Session>& s);
    CommunityState m_community;

    int m_verifies = 0;
    int m_logins = 0;
    int m_accepted = 0;
    // Follows the acceptor: true while it is closed by the refuse control. It keeps a repeated on
    // or off from closing or opening twice.
    bool m_refusing = false;
    std::atomic<bool> m_stopping{false};  // set on the game thread, read by the HTTP threads
};

void Session::ReadMore() {
    // The handler's copy keeps the session, and with it m_buf, alive until the read completes. The
    // next read starts after the buffer has been fed to the reader, so the two do not overlap.
    auto self = shared_from_this();
    m_socket.async_read_some(asio::buffer(m_buf), [this, self](std::error_code ec, std::size_t n) {
        if (ec) {
            Close();
            return;
        }
        m_reader.Feed(m_buf.data(), n);
        // One read can hold several frames or a part of one, so frames are taken until the reader
        // has no whole one left. The open check drops the rest when handling a frame closed the
        // connection.
        while (m_socket.is_open()) {
            auto f = m_reader.Next();
            if (!f) break;
            m_server.OnFrame(self, f->id, std::string(f->payload));
        }
        if (m_reader.Failed()) {
            Log("connection " + std::to_string(m_id) + ": broken frame, closing");
            Close();
            return;
        }
        if (m_socket.is_open()) ReadMore();
    });
}

void Session::Send(std::string bytes) {
    if (!m_socket.is_open()) return;
    m_out.push_back(std::move(bytes));
    // With a write under way the frame just waits in the queue; the completion handler goes on to
    // it. Two writes at once could mix their bytes.
    if (!m_writing) WriteMore();
}

void Session::WriteMore() {
    if (m_out.empty() || !m_socket.is_open()) {
        m_writing = false;
        return;
    }
    m_writing = true;
    auto self = shared_from_this();
    // The buffer points into the front string without a copy. Adding to the end of a deque leaves
    // references to its elements valid, so Send may queue more frames meanwhile.
    asio::async_write(m_socket, asio::buffer(m_out.front()), [this, self](std::error_code ec, std::size_t) {
        // A close while this write was under way left the frame it wrote for it to free.
        if (ec || !m_socket.is_open()) {
            m_writing = false;
            m_out.clear();
            Close();
            return;
        }
        m_out.pop_front();
        WriteMore();
    });
}

void Session::Close() {
    // A second call does nothing, which matters because a close makes the pending read and write
    // fail, and their handlers call Close again.
    if (!m_socket.is_open()) return;
    std::error_code ec;
    m_socket.shutdown(tcp::socket::shutdown_both, ec);
    m_socket.close(ec);
    // A write under way still reads the front frame; its completion clears the queue.
    if (!m_writing) m_out.clear();
    m_server.OnClosed(m_id);
}

std::string Server::NewToken() {
    static const char* hex = "0123456789abcdef";
    std::string t;
    // Each digit takes the low 4 bits of one random number, giving a token of 32 hex digits.
    for (int i = 0; i < 32; ++i) t.push_back(hex[m_rng() & 15]);
    return t;
}

// Used at the start and again when refusing ends. Each step runs if those before it succeeded; on
// failure the acceptor is closed, so that a later call can open it afresh.
bool Server::OpenAcceptor(std::string& error) {
    std::error_code ec;
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(m_gamePort));
    m_acceptor.open(ep.protocol(), ec);
    // Lets the port be bound again while earlier connections on it are still winding down, as
    // after a refusal or a quick restart.
    if (!ec) m_acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) m_acceptor.bind(ep, ec);
    if (!ec) m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = ec.message();
        std::error_code ignore;
        m_acceptor.close(ignore);
        return false;
    }
    // With port 0 the system picks a free one. Storing the real number lets the verification reply
    // and the port file name it, and a reopened acceptor gets the same port as before.
    m_gamePort = m_acceptor.local_endpoint().port();
    Accept();
    return true;
}

// Takes one connection and then asks for the next. An error ends this chain, so opening the
// acceptor again has to start a new one.
void Server::Accept() {
    m_acceptor.async_accept([this](std::error_code ec, tcp::socket socket) {
        if (ec) return;  // the acceptor was closed (refusing or stopping)
        const std::uint64_t id = m_nextSession++;
        ++m_accepted;
        auto s = std::make_shared<Session>(*this, std::move(socket), id);
        m_sessions[id] = s;
        Log("connection " + std::to_string(id) + " opened");
        s->Start();
        Accept();
    });
}

void Server::SendNow(const std::shared_ptr<Session>& s, int id, const std::string& payload) {
    if (s) s->Send(MessageFrame::Encode(static_cast<std::uint16_t>(id), payload));
}

// The way out for replies, where a scripted swallow or delay applies. Pushes go through SendNow or
// Broadcast and are affected by neither.
void Server::Reply(const std::shared_ptr<Session>& s, int id, const pb::Message& msg) {
    if (m_knobs.swallow.count(id)) return;
    std::string payload = msg.SerializeAsString();
    auto delay = m_knobs.delayById.find(id);
    if (delay != m_knobs.delayById.end() && delay->second > 0) {
        // The handler holds the timer, which would otherwise be destroyed and cancelled on return.
        // The session is held weakly: if it is gone by then, SendNow gets null and sends nothing.
        // The payload was serialized before the wait, so later changes do not show in it.
        auto timer = std::make_shared<asio::steady_timer>(m_io, std::chrono::milliseconds(delay->second));
        std::weak_ptr<Session> weak = s;
        timer->async_wait([this, timer, weak, id, payload](std::error_code ec) {
            if (!ec) SendNow(weak.lock(), id, payload);
        });
        return;
    }
    SendNow(s, id, payload);
}

// Takes bytes as they go on the wire, so framing is up to the caller; the raw control relies on
// this to send bytes without a frame.
void Server::Broadcast(const std::string& bytes) {
    for (auto& [id, weak] : m_sessions)
        if (auto s = weak.lock()) s->Send(bytes);
}

// Records the frame, then answers it. Tutorial updates and logins have their own branches; other
// requests get a reply built in layers: echoed fields, FillReply's content, then the scripted
// values, which win because they come last. The community and the world chat act after that, and
// only on a result of 0.
void Server::OnFrame(const std::shared_ptr<Session>& s, std::uint16_t id, const std::string& payload) {
    auto msg = NewMessage(id);
    const bool parsed = msg && msg->ParseFromString(payload);
    Received rec{m_nextSeq++, s->Id(), id, msg ? ClassName(id) : std::string(), parsed ? ToJson(*msg) : std::string(), parsed};
    if (!m_opt.quiet)
        Log("connection " + std::to_string(s->Id()) + " sent " + std::to_string(id) + " " +
            (rec.name.empty() ? "(unknown id)" : rec.name) + (parsed ? "" : " (unreadable)"));
    m_received.push_back(std::move(rec));
    if (!parsed) return;

    if (id == farm_pb::cmdUpdateTutorialdataReq) {
        // The guide's progress goes into the record served, so the next login resumes there.
        StoreTutorialNode(static_cast<const farm_pb::UpdateTutorialdataReq&>(*msg).node());
        return;
    }
    if (id == farm_pb::cmdLoginReq) {
        const auto& req = static_cast<const farm_pb::LoginReq&>(*msg);
        farm_pb::LoginRsp rsp;
        // An empty or unknown token gives 102 before a scripted result is looked at. A scripted
        // failure leaves the token in place, so the client can try again with it once the knob is
        // cleared.
        auto tok = m_tokens.find(req.token());
        if (req.token().empty() || tok == m_tokens.end()) {
            rsp.set_result(102);
        } else if (m_knobs.loginResult != 0) {
            rsp.set_result(m_knobs.loginResult);
        } else {
            rsp.set_result(0);
            rsp.set_timestamp(static_cast<std::int32_t>(std::time(nullptr)));
            *rsp.mutable_userdata() = m_record;
            *rsp.mutable_userdata()->mutable_boatorderdata() = m_ship.ship;
            ++m_logins;
            if (m_knobs.singleUseTokens) m_tokens.erase(tok);
        }
        Log("login on connection " + std::to_string(s->Id()) + ": result " + std::to_string(rsp.result()));
        Reply(s, farm_pb::cmdLoginRsp, rsp);
        // Failed logins do not use up the count. The 200 ms wait gives the reply time to reach the
        // client before its connection is closed.
        if (rsp.result() == 0 && m_knobs.dropAfterLogin > 0) {
            --m_knobs.dropAfterLogin;
            std::weak_ptr<Session> weak = s;
            auto timer = std::make_shared<asio::steady_timer>(m_io, std::chrono::milliseconds(200));
            timer->async_wait([timer, weak](std::error_code) {
                if (auto live = weak.lock()) {
                    Log("dropping connection " + std::to_string(live->Id()) + " after the login, as scripted");
                    live->Close();
                }
            });
        }
        return;
    }

    const int replyId = ReplyIdFor(id);
    if (replyId == 0) return;  // requests without a reply (1, 2)
    auto reply = NewMessage(replyId);
    if (!reply) return;

    // User 0 and the player's own uid mean the served record. Any other user gets a made-up base,
    // such as "Farm 42" at level 3 for uid 42, which FillReply then works on.
    if (id == farm_pb::cmdLookupOtherdataReq) {
        const std::int64_t uid = GetInt(*msg, "uid");
        auto& rsp = static_cast<farm_pb::LookupOtherdataRsp&>(*reply);
        if (uid == 0 || uid == m_record.base().uid()) {
            *rsp.mutable_data() = m_record;
            *rsp.mutable_data()->mutable_boatorderdata() = m_ship.ship;
        } else {
            auto* base = rsp.mutable_data()->mutable_base();
            base->set_uid(static_cast<std::int32_t>(uid));
            base->set_level(3);
            base->set_farmname("Farm " + std::to_string(uid));
        }
        rsp.set_timestamp(static_cast<std::int32_t>(std::time(nullptr)));
    }
    // A request that names an index gets it back, plus a new object id in the first of three
    // differently spelled fields that the reply has. The counter moves on only when such a field
    // took the id.
    bool hasIndex = false;
    const std::int64_t index = GetInt(*msg, "index", &hasIndex);
    if (hasIndex) {
        SetInt(*reply, "index", index);
        for (const char* f : {"objId", "objid", "id"})
            if (HasField(*reply, f) && SetInt(*reply, f, m_nextObjId)) {
                ++m_nextObjId;
                break;
            }
    }
    // Runs after the index and the object id are set, so it can see or replace them.
    FillReply(id, *msg, *reply, Context());
    // Set after FillReply, so the scripted count replaces the one built there. The player's own
    // farm keeps its count.
    if (id == farm_pb::cmdLookupOtherdataReq && m_knobs.friendShelves) {
        auto& data = *static_cast<farm_pb::LookupOtherdataRsp&>(*reply).mutable_data();
        if (data.base().uid() != m_record.base().uid())
            data.mutable_farmdata()->mutable_roadsideshop()->set_shelves(static_cast<std::int32_t>(*m_knobs.friendShelves));
    }
    bool hasCmd = false;
    const std::int64_t cmd = GetInt(*msg, "cmd", &hasCmd);
    // The command is echoed so the client can match the reply; for the social operation the reply
    // carries the request's number plus one, so 3 is answered by 4.
    if (hasCmd) SetInt(*reply, "cmd", id == farm_pb::cmdSocialOpReq ? cmd + 1 : cmd);
    auto scripted = m_knobs.resultById.find(replyId);
    if (HasField(*reply, "result") && scripted != m_knobs.resultById.end()) SetInt(*reply, "result", scripted->second);
    // The order of these tests matters: with a scripted failure already in the reply,
    // AnswerCommunity is not called and the community stays unchanged.
    const bool communityChanged = id == farm_pb::cmdCommunityReq && GetInt(*reply, "result") == 0 &&
                                  AnswerCommunity(*msg, *reply);
    Reply(s, replyId, *reply);
    // After the reply, so that without a scripted delay the client has its answer before the
    // notice.
    if (communityChanged) TellCommunityChange(s);
    if (id == farm_pb::cmdSpeakReq && GetInt(*reply, "result") == 0) {
        // The world hears the message; the speaker adds its own on the reply.
        const auto& speak = static_cast<const farm_pb::SpeakReq&>(*msg);
        farm_pb::SpeakEvent push;
        auto* m = push.mutable_message();
        *m->mutable_speaker() = m_record.base();
        m->set_audience(speak.audience());
        m->set_speaktime(static_cast<std::int32_t>(std::time(nullptr)));
        m->set_content(speak.content());
        // Encoded once for all listeners. The speaker's session is skipped, or its message would
        // show twice.
        const std::string frame = MessageFrame::Encode(farm_pb::cmdSpeakEvent, push.SerializeAsString());
        for (auto& [sid, weak] : m_sessions)
            if (auto other = weak.lock(); other && other != s) other->Send(frame);
    }
}

void Server::StoreTutorialNode(const farm_pb::tutorialnode& node) {
    auto* nodes = m_record.mutable_tutorialdata()->mutable_nodes();
    // A node already known gets just its new index; a new one is added whole. This keeps one entry
    // per node id, given that the record started so.
    for (auto& stored : *nodes)
        if (stored.id() == node.id()) {
            stored.set_index(node.index());
            return;
        }
    *nodes->Add() = node;
}

// --- the player's community ---------------------------------------------------------------------

bool Server::AnswerCommunity(const pb::Message& req, pb::Message& reply) {
    // The casts hold because OnFrame calls this for a community request alone, whose reply class
    // comes from the same table. Community ids are drawn from the shared object counter.
    const bool changed = m_community.Answer(static_cast<const farm_pb::CommunityReq&>(req),
                                            static_cast<farm_pb::CommunityRsp&>(reply), m_record.base(),
                                            [this] { return m_nextObjId++; });
    // The player's record names the community, for the next login and the own farm's look-up.
    m_record.mutable_base()->set_communityid(static_cast<std::int32_t>(m_community.OwnId()));
    return changed;
}

// Sends a type 10 event about the player to the connection that made the change. It goes through
// SendNow, so scripted reply settings do not touch it.
void Server::TellCommunityChange(const std::shared_ptr<Session>& s) {
    farm_pb::CommunityEvent push;
    auto* e = push.mutable_event();
    e->set_id(static_cast<std::int32_t>(m_nextObjId++));
    e->set_uid(m_record.base().uid());
    e->set_event_type(10);
    e->set_event_time(static_cast<std::int32_t>(std::time(nullptr)));
    SendNow(s, farm_pb::cmdCommunityEvent, push.SerializeAsString());
}

// Runs on an HTTP thread. The decision is made on the game thread, where the knobs and tokens
// live; the scripted delay is then slept here, so the game connections are served meanwhile.
void Server::HandleVerify(const httplib::Request& req, httplib::Response& res) {
    struct Decision {
        int status = 200;
        std::string body;
        int delayMs = 0;
        bool ok = false;
    };
    // Copied into the task, which may still run after this handler has given up and the request is
    // gone.
    const std::string bodyIn = req.body;
    std::optional<Decision> decided = OnGameThread([this, bodyIn]() -> Decision {
        Decision out;
        // Counted before the checks, so unreadable, refused and scripted attempts show in the
        // state as well.
        ++m_verifies;
        out.delayMs = m_knobs.verifyDelayMs;
        farm_pb::VerifyAcctReq vr;
        if (!vr.ParseFromString(bodyIn)) {
            Log("verification: unreadable request");
            out.status = 400;
            return out;
        }
        if (m_knobs.verifyMode == "http500") {
            out.status = 500;
            return out;
        }
        if (m_knobs.verifyMode == "empty") return out;
        if (m_knobs.verifyMode == "garbage") {
            out.body = std::string("\xff\xff\xff\xff\x0f", 5);
            return out;
        }
        farm_pb::VerifyAcctRsp rsp;
        // The account name can be anything but empty; the credential is the same for every
        // account.
        if (vr.acct().empty() || !SameSecret(vr.pass(), m_opt.credential)) {
            Log("verification refused for account '" + vr.acct() + "'");
            rsp.set_result(101);
        } else if (m_knobs.verifyResult != 0) {
            rsp.set_result(m_knobs.verifyResult);
        } else {
            const std::string token = NewToken();
            // The token is known before the reply leaves, so a client that logs in at once finds
            // it accepted.
            m_tokens[token] = vr.acct();
            rsp.set_result(0);
            rsp.set_token(token);
            rsp.set_shost(m_knobs.shost.empty() ? "127.0.0.1:" + std::to_string(m_gamePort) : m_knobs.shost);
            Log("verification of account '" + vr.acct() + "' succeeded; game server " + rsp.shost());
            out.ok = true;
        }
        out.body = rsp.SerializeAsString();
        return out;
    });
    if (!decided) {
        // Stopping, or the game thread is stuck: an unfinished verification is an error, never an
        // empty success.
        res.status = 503;
        return;
    }
    const Decision& d = *decided;
    // A scripted delay, cut short when the server stops.
    for (int slept = 0; slept < std::min(d.delayMs, 60000) && !m_stopping; slept += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (m_stopping) {
        res.status = 503;
        return;
    }
    res.status = d.status;
    res.set_content(d.body, "application/x-protobuf");
}

// Carries out one control command on the game thread and returns the text of the answer. `status`
// starts from the caller's value and becomes 200 once the parameters have passed; a branch that
// refuses sets its own.
std::string Server::Control(const std::string& what, const httplib::Params& p, const std::string& body, int& status) {
    auto param = [&](const char* k, const std::string& fallback = {}) {
        auto it = p.find(k);
        return it == p.end() ? fallback : it->second;
    };
    // Values are read whole, and checked before any endpoint acts on them.
    auto whole = [](const std::string& v) -> std::optional<long> {
        // The end check refuses "12x", which from_chars alone would read as 12. Empty text and
        // numbers too big for a long are refused too, while "-5" is read as a number.
        long n = 0;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
        return n;
    };
    // Checked for all parameters before a branch runs, so a request with one bad value changes
    // nothing. Names not listed here pass, and the branches that read them check them.
    for (const auto& [k, v] : p) {
        const bool flag = k == "on" || k == "single_use" || k == "swallow";
        const bool number =
            k == "since" || k == "result" || k == "delay_ms" || k == "id" || k == "count" || k == "shelves";
        if ((flag && v != "0" && v != "1") || (number && !whole(v))) {
            status = 400;
            return "bad value " + k + "=" + v + ": expected " + (flag ? "0 or 1" : "a whole number") + "\n";
        }
    }
    // A missing parameter reads as empty text, which is not a number and so gives the fallback.
    // The listed names were checked above, so for them the fallback means absent, not malformed.
    auto num = [&](const char* k, long fallback) { return whole(param(k)).value_or(fallback); };
    status = 200;
    if (what == "state") {
        int open = 0;
        for (auto& [id, w] : m_sessions)
            if (auto s = w.lock(); s && s->Open()) ++open;
        return "connections=" + std::to_string(open) + " accepted=" + std::to_string(m_accepted) +
               " verifies=" + std::to_string(m_verifies) + " logins=" + std::to_string(m_logins) +
               " refusing=" + std::to_string(m_refusing ? 1 : 0) + "\n";
    }
    if (what == "frames") {
        // Sequence numbers start at 1, so 0 lists everything. A test passes the last number it
        // saw: with five frames received, since=3 gives 4 and 5.
        const long since = num("since", 0);
        std::string out;
        for (const auto& r : m_received) {
            if (static_cast<long>(r.seq) <= since) continue;
            out += std::to_string(r.seq) + "\t" + std::to_string(r.conn) + "\t" + std::to_string(r.id) + "\t" +
                   (r.name.empty() ? "-" : r.name) + "\t" + (r.parsed ? r.json : "-") + "\n";
        }
        return out;
    }
    if (what == "reset") {
        // Forgets the knobs alone. The record, tokens, community, counters and a refusal of
        // connections stay as they are.
        m_knobs = Knobs{};
        return "ok\n";
    }
    if (what == "verify") {
        // The mode is checked before a knob is touched, so a bad one leaves the earlier script in
        // force.
        if (const std::string mode = param("mode");
            !mode.empty() && mode != "ok" && mode != "empty" && mode != "garbage" && mode != "http500") {
            status = 400;
            return "bad value mode=" + mode + ": expected ok, empty, garbage or http500\n";
        }
        m_knobs.verifyMode = param("mode");
        if (m_knobs.verifyMode == "ok") m_knobs.verifyMode.clear();
        // Each call sets all four verification knobs, so a parameter left out goes back to its
        // default; a call with none restores normal verification.
        m_knobs.verifyResult = static_cast<int>(num("result", 0));
        m_knobs.shost = param("shost");
        m_knobs.verifyDelayMs = static_cast<int>(num("delay_ms", 0));
        return "ok\n";
    }
    if (what == "login") {
        // A missing result clears the scripted one, while the token rule changes only when it is
        // named.
        m_knobs.loginResult = static_cast<int>(num("result", 0));
        if (p.count("single_use")) m_knobs.singleUseTokens = num("single_use", 1) != 0;
        return "ok\n";
    }
    if (what == "reply") {
        const int id = static_cast<int>(num("id", 0));
        // Just the settings named change, so calls for the same reply id add up. For the login
        // reply only the delay and the swallowing take effect, as its result comes from the login
        // knob.
        if (p.count("result")) m_knobs.resultById[id] = static_cast<int>(num("result", 0));
        if (p.count("delay_ms")) m_knobs.delayById[id] = static_cast<int>(num("delay_ms", 0));
        if (p.count("swallow")) {
            if (num("swallow", 1)) m_knobs.swallow.insert(id);
            else m_knobs.swallow.erase(id);
        }
        return "ok\n";
    }
    if (what == "friend-stall") {
        // No value differs from 0 here: without it the stall keeps the count FillReply gave, while
        // shelves=0 sets an empty row.
        if (p.count("shelves")) m_knobs.friendShelves = num("shelves", 0);
        else m_knobs.friendShelves.reset();
        return "ok\n";
    }
    if (what == "drop") {
        // Gathered first, because Close erases entries from m_sessions and would upset a loop over
        // it.
        std::vector<std::shared_ptr<Session>> live;
        for (auto& [id, w] : m_sessions)
            if (auto s = w.lock()) live.push_back(s);
        for (auto& s : live) s->Close();
        Log("dropped " + std::to_string(live.size()) + " connection(s), as told");
        return "dropped=" + std::to_string(live.size()) + "\n";
    }
    if (what == "drop-after-login") {
        m_knobs.dropAfterLogin = static_cast<int>(num("count", 1));
        return "ok\n";
    }
    if (what == "refuse") {
        const bool on = num("on", 1) != 0;
        // Closing the acceptor turns away new connections; those already open go on.
        if (on && !m_refusing) {
            std::error_code ec;
            m_acceptor.close(ec);
            m_refusing = true;
        } else if (!on && m_refusing) {
            std::string error;
            // If the port cannot be had again, m_refusing stays true and the same call can be
            // repeated.
            if (!OpenAcceptor(error)) {
                status = 500;
                return "cannot listen again: " + error + "\n";
            }
            m_refusing = false;
        }
        Log(std::string("refusing connections: ") + (m_refusing ? "yes" : "no"));
        return "ok\n";
    }
    if (what == "send") {
        // A frame to every open connection: id plus a payload given as hex, or as the JSON of the
        // id's message class in the request body.
        const int id = static_cast<int>(num("id", -1));
        if (id < 0 || id > 0xffff) {
            status = 400;
            return "bad id\n";
        }
        std::string payload;
        // The hex payload wins when both are given. With neither, the frame goes out with an empty
        // payload.
        if (p.count("hex")) {
            bool ok = false;
            payload = FromHex(param("hex"), &ok);
            if (!ok) {
                status = 400;
                return "bad hex\n";
            }
        } else if (!body.empty()) {
            auto msg = NewMessage(id);
            if (!msg || !pb::util::JsonStringToMessage(body, msg.get()).ok()) {
                status = 400;
                return "bad message\n";
            }
            payload = msg->SerializeAsString();
            // A community notice also changes the player's membership here, so that the next load
            // agrees with what the client was told. This happens for the JSON form only; a hex
            // payload is sent without being read.
            if (id == farm_pb::cmdCommunityEvent) {
                m_community.Notice(static_cast<const farm_pb::CommunityEvent&>(*msg), m_record.base().uid());
                m_record.mutable_base()->set_communityid(static_cast<std::int32_t>(m_community.OwnId()));
            }
        }
        Broadcast(MessageFrame::Encode(static_cast<std::uint16_t>(id), payload));
        return "ok\n";
    }
    if (what == "community-event") {
        // An application to the player's community, or an invitation for a player in none,
        // followed by the community notice that makes the client load it.
        const auto kind = whole(param("type")), uid = whole(param("uid"));
        const auto community = whole(param("community", "0"));
        // The entry is stored before the notice goes out, so a client that loads its community on
        // the notice finds it there. A missing type or uid reads as no number and is refused.
        if (!kind || !uid || !community ||
            !m_community.AddNotice(*kind, *uid, *community, static_cast<std::int64_t>(std::time(nullptr)),
                                   [this] { return m_nextObjId++; })) {
            status = 400;
            return "expected type=2 (in a community) or 3, uid=N[&community=N]\n";
        }
        farm_pb::CommunityEvent push;
        auto* e = push.mutable_event();
        e->set_id(static_cast<std::int32_t>(m_nextObjId++));
        e->set_uid(static_cast<std::int32_t>(*uid));
        e->set_event_type(static_cast<std::int32_t>(*kind));
        e->set_event_time(static_cast<std::int32_t>(std::time(nullptr)));
        Broadcast(MessageFrame::Encode(farm_pb::cmdCommunityEvent, push.SerializeAsString()));
        return "ok\n";
    }
    if (what == "push") {
        // A built-in sample of one of the pushes to every open connection.
        const int id = static_cast<int>(num("id", -1));
        auto msg = id >= 0 && id <= 0xffff ? NewMessage(id) : nullptr;
        // A known message id is not enough: SamplePush must also have a sample for it, else
        // nothing is sent.
        if (!msg || !SamplePush(id, *msg, Context())) {
            status = 400;
            return "not a push id\n";
        }
        Broadcast(MessageFrame::Encode(static_cast<std::uint16_t>(id), msg->SerializeAsString()));
        return "ok\n";
    }
    if (what == "raw") {
        bool ok = false;
        std::string bytes = FromHex(param("hex"), &ok);
        if (!ok) {
            status = 400;
            return "bad hex\n";
        }
        Broadcast(bytes);
        return "ok\n";
    }
    if (what == "quit") {
        // Posted rather than called, so this command's answer is ready for the waiting HTTP thread
        // before the loop is stopped.
        asio::post(m_io, [this] { Shutdown(); });
        return "ok\n";
    }
    status = 404;
    return "unknown control\n";
}

void Server::SetupHttp() {
    // One request per connection: a stop never waits for an idle kept-alive client. Bodies are
    // small protocol buffers or JSON pushes: nothing larger is read.
    m_http.set_keep_alive_max_count(1);
    m_http.set_payload_max_length(kMaxBodyBytes);
    m_http.Post("/login", [this](const httplib::Request& req, httplib::Response& res) { HandleVerify(req, res); });
    // One handler for GET and POST; the command name is the part of the path caught by the
    // pattern.
    auto control = [this](const httplib::Request& req, httplib::Response& res) {
        const std::string what = req.matches[1];
        const httplib::Params params = req.params;
        const std::string body = req.body;
        struct Out {
            int status = 503;
            std::string text = "server busy\n";
        };
        // The lambda takes its own copies, as it may run after the wait has ended. No answer in
        // time leaves the preset 503 and "server busy".
        Out out = OnGameThread([this, what, params, body]() -> Out {
            Out o;
            o.text = Control(what, params, body, o.status);
            return o;
        }).value_or(Out{});
        res.status = out.status;
        res.set_content(out.text, "text/plain");
    };
    m_http.Get(R"(/control/([a-z\-]+))", control);
    m_http.Post(R"(/control/([a-z\-]+))", control);
}

// Returns 0 after a normal stop and 2 when the server could not start. Nothing is served until
// both ports are bound, and the port file is written after that, so the ports in it are the real
// ones.
int Server::Run() {
    // The demo player: the given file, else the one of the source tree's assets, else a small
    // built-in farm.
    const std::string fixture = !m_opt.fixture.empty()
                                    ? m_opt.fixture
                                    : std::string(FARM_DEFAULT_ASSETS_DIR "/") + std::string(PlayerFixture::kDemoPlayerFile);
    std::string error;
    // A fixture named in the options must load, since a test that asked for it would otherwise run
    // on other data. A missing default one is replaced by the built-in farm.
    if (auto record = PlayerFixture::Load(fixture, &error)) {
        m_record = std::move(*record);
    } else if (!m_opt.fixture.empty()) {
        Log("fixture: " + error);
        return 2;
    } else {
        Log("no demo player record (" + error + "); serving a small built-in farm");
        m_record = BuiltInFarm();
    }
    // The trees and the ship start from the record, so both must be set up after it is loaded and
    // before a request can come in.
    m_fruitTrees.Seed(m_record.farmdata());
    SeedShip(m_ship, m_record.boatorderdata(), Context());
    // A port file of an earlier run must not announce this one before it listens.
    if (!m_opt.portFile.empty()) std::remove(m_opt.portFile.c_str());
    m_gamePort = m_opt.gamePort;
    if (!OpenAcceptor(error)) {
        Log("cannot listen on 127.0.0.1:" + std::to_string(m_opt.gamePort) + ": " + error);
        return 2;
    }
    SetupHttp();
    // Port 0 lets the system choose. A failed fixed port is turned into -1, so that one test below
    // covers both ways.
    m_httpPort = m_opt.httpPort == 0 ? m_http.bind_to_any_port("127.0.0.1") : (m_http.bind_to_port("127.0.0.1", m_opt.httpPort) ? m_opt.httpPort : -1);
    if (m_httpPort <= 0) {
        Log("cannot listen on 127.0.0.1:" + std::to_string(m_opt.httpPort));
        return 2;
    }
    if (!m_opt.portFile.empty() && !WritePortFile()) {
        Log("cannot write the port file " + m_opt.portFile);
        return 2;
    }
    // A thread can be joined but not joined with a time limit. The promise, set when the HTTP loop
    // ends, gives the stop something it can wait on for a limited time.
    auto httpDone = std::make_shared<std::promise<void>>();
    std::future<void> httpStopped = httpDone->get_future();
    m_httpThread = std::thread([this, httpDone] {
        m_http.listen_after_bind();
        httpDone->set_value();
    });

    // The lifetime is kept between 0.1 s and one day: 0 becomes 100 ms, and 100000 becomes 86400.
    const double seconds = std::clamp(m_opt.seconds, 0.1, 86400.0);
    m_lifetime.expires_after(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    m_lifetime.async_wait([this](std::error_code ec) {
        if (!ec) {
            Log("lifetime over, stopping");
            Shutdown();
        }
    });
    // The stop flag of a signal handler is polled on the game thread.
    auto poll = std::make_shared<asio::steady_timer>(m_io);
    // Each wait ends by starting the next, so the flag is looked at about every 50 ms. The
    // function refers to itself by reference, so it must outlive the loop; it does, as m_io.run()
    // is called in the same scope.
    std::function<void()> watch = [this, poll, &watch] {
        poll->expires_after(std::chrono::milliseconds(50));
        poll->async_wait([this, &watch](std::error_code ec) {
            if (ec) return;
            if (g_stopRequested) {
                Log("stop requested");
                Shutdown();
                return;
            }
            watch();
        });
    };
    watch();

    Log("listening: verification http://127.0.0.1:" + std::to_string(m_httpPort) + "/login, game 127.0.0.1:" +
        std::to_string(m_gamePort) + ", for " + std::to_string(static_cast<long>(seconds)) + " s");
    // The calling thread is the game thread from here on, until Shutdown stops the loop.
    m_io.run();
    m_http.stop();
    if (!m_opt.portFile.empty()) std::remove(m_opt.portFile.c_str());
    // A client that is slow to send or read its request keeps its HTTP thread busy; it does not
    // keep the server beyond its time.
    if (httpStopped.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        Log("an HTTP exchange is still open; stopped without it");
        // Joining could block for as long as the client likes, and destroying a thread that was
        // not joined would end the program with an error. Leaving at once skips destructors, so
        // the port file is removed before this point.
        std::_Exit(0);
    }
    m_httpThread.join();
    Log("stopped");
    return 0;
}

bool Server::WritePortFile() {
    // Written under another name and then renamed, so a test that waits for the port file does not
    // read half a line. The inner block closes the stream before the rename.
    const std::string tmp = m_opt.portFile + ".tmp";
    {
        std::ofstream pf(tmp);
        pf << "http=" << m_httpPort << " game=" << m_gamePort << "\n";
        // The flush brings out a write error, such as a full disk, while the unfinished file can
        // still be removed.
        if (!pf.flush()) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    return std::rename(tmp.c_str(), m_opt.portFile.c_str()) == 0;
}

// Runs on the game thread. The flag is set first, so waiting HTTP threads give up; then the timer,
// the acceptor and the sessions are closed, and the loop is stopped last.
void Server::Shutdown() {
    m_stopping = true;
    std::error_code ec;
    m_lifetime.cancel();
    m_acceptor.close(ec);
    // Loops over a copy, because each Close erases its entry from m_sessions.
    for (auto& [id, w] : std::map<std::uint64_t, std::weak_ptr<Session>>(m_sessions))
        if (auto s = w.lock()) s->Close();
    m_http.stop();
    m_io.stop();
}

}  // namespace

int Run(const Options& options) {
    Server server(options);
    return server.Run();
}

// Sets the flag and nothing more, since the sockets and timers belong to the game thread. The poll
// in Server::Run sees it and shuts down from there.
void Stop() { g_stopRequested = true; }

const char* ControlHelp() {
    // This text is kept by hand beside Server::Control: a command or parameter added there has to
    // be added here too.
    return "Control endpoints (GET or POST on the verification port):\n"
           "  /control/state                      connections, verifications, logins\n"
           "  /control/frames?since=N             frames received: seq, connection, id, class, JSON\n"
           "  /control/reset                      forget every scripted behaviour\n"
           "  /control/verify?result=N|mode=empty|garbage|http500|ok[&shost=H:P][&delay_ms=N]\n"
           "  /control/login?result=N[&single_use=0|1]\n"
           "  /control/reply?id=N[&result=R][&delay_ms=N][&swallow=0|1]   by reply id\n"
           "  /control/friend-stall[?shelves=N]   the shelf count of a friend's stall (none: as built)\n"
           "  /control/drop                       close every open connection now\n"
           "  /control/drop-after-login?count=N   close the connection after the next N logins\n"
           "  /control/refuse?on=1|0              stop or resume accepting connections\n"
           "  /control/send?id=N[&hex=PAYLOAD]    a frame to every connection (body: the JSON message)\n"
           "  /control/push?id=N                  a sample of push N (253, 262, 277, 297, 318, 329, 334, 341, 352, 353)\n"
           "  /control/community-event?type=2|3&uid=N[&community=N]   an application or an invitation\n"
           "  /control/raw?hex=BYTES              raw bytes to every connection\n"
           "  /control/quit                       stop the server\n"
           "A value that is not what the endpoint reads is refused with status 400 and the reason.\n";
}

}  // namespace TestServer
