/*
 * Keeps the demo player's community and the communities that search can find, in one map keyed by
 * id, with m_ownId naming the player's entry or 0 for none. Answer takes a command, changes or
 * reads that map and fills the matching sub-reply; its return value tells the caller whether a
 * change notice is due. AddNotice stores scripted applications and invitations, and Notice applies
 * a removal pushed from outside. Leaving goes through Leave, so that the map and m_ownId change
 * together.
 */
#include "CommunityState.h"

#include <algorithm>
#include <ctime>
#include <string>

namespace TestServer {

namespace {

using I32 = std::int32_t;
// Ids and times are counted in 64 bits here, while the message setters are given 32-bit values;
// larger values are cut to their low 32 bits.
constexpr I32 N(std::int64_t v) {
    return static_cast<I32>(v);
}
constexpr int kMissing = 300;  // "error_community_missing"

farm_pb::community Listed(std::int64_t id, const std::string& name, int jointype) {
    farm_pb::community c;
    auto* b = c.mutable_base();
    b->set_id(N(id));
    b->set_name(name);
    b->set_desc("A loopback community");
    // The join type shows in the last hex digit: type 1 gives 0x112012 and type 3 gives 0x112014.
    b->set_badge(0x112011 + jointype);  // background 1, colour 1, style 2, symbol 1, colour 1 + type
    b->set_language(jointype == 3 ? 0 : jointype);
    b->set_jointype(jointype);
    b->set_levellimit(5);
    auto* leader = c.add_members();
    auto* u = leader->mutable_ubase();
    // Derived from the community id, so the leaders differ: community 501 is led by user 20501.
    u->set_uid(N(20000 + id));
    u->set_level(12);
    u->set_farmname("Leader of " + name);
    leader->set_type(8);
    return c;
}

// The sum is divided as integers, so levels 12 and 7 give 19 / 2 = 9. An empty community gives 0
// instead of a division by zero.
int FarmLevelAverage(const farm_pb::community& c) {
    if (c.members().empty()) return 0;
    int sum = 0;
    for (const auto& m : c.members()) sum += m.ubase().level();
    return sum / c.members_size();
}

}  // namespace

CommunityState::CommunityState() {
    m_all[501] = Listed(501, "Green Valley", 1);
    m_all[502] = Listed(502, "Sunflower Club", 2);
    m_all[503] = Listed(503, "Quiet Meadow", 3);
}

// Null when the player is in no community. The pointer goes into m_all and stays valid while other
// entries are added, but not after Leave has erased the entry.
farm_pb::community* CommunityState::Own() {
    auto it = m_all.find(m_ownId);
    return it == m_all.end() ? nullptr : &it->second;
}

// Removes the member with this uid and clears m_ownId, which happens even when no community was
// found. A community whose last member goes is erased too, so search and look-up no longer find
// it.
void CommunityState::Leave(std::int64_t uid) {
    farm_pb::community* c = Own();
    if (c) {
        auto* members = c->mutable_members();
        members->erase(
            std::remove_if(members->begin(), members->end(),
                           [&](const farm_pb::community_member& m) { return m.ubase().uid() == uid; }),
            members->end());
        if (members->empty()) m_all.erase(m_ownId);
    }
    m_ownId = 0;
}

bool CommunityState::Answer(const farm_pb::CommunityReq& req, farm_pb::CommunityRsp& rsp,
                            const farm_pb::userbase& self, const std::function<std::int64_t()>& newId) {
    // Looked up once for all commands. After a call to Leave this pointer may dangle, so the cases
    // that leave do not use it again.
    farm_pb::community* own = Own();
    switch (req.cmd()) {
        // The player's own community comes first. Without one the stored invitations are sent, and
        // with none of those the load reply stays unset.
        case 1:
            if (own)
                *rsp.mutable_loadrsp() = *own;
            else if (m_invitations.events_size() > 0)
                *rsp.mutable_loadrsp() = m_invitations;
            return false;
        case 2: {
            // The player is in one community at a time, so founding a new one ends the old
            // membership first.
            if (own) Leave(self.uid());
            const std::int64_t id = newId();
            farm_pb::community c;
            auto* b = c.mutable_base();
            const auto& q = req.createreq();
            b->set_id(N(id));
            b->set_name(q.name());
            b->set_desc(q.desc());
            b->set_badge(q.badge());
            b->set_language(q.language());
            b->set_jointype(q.jointype());
            b->set_levellimit(q.levellimit());
            auto* m = c.add_members();
            *m->mutable_ubase() = self;
            // The founder gets type 8, as the leaders of the listed communities have; a player who
            // joins gets type 1.
            m->set_type(8);
            m_all[id] = c;
            m_ownId = id;
            *rsp.mutable_creatersp() = c;
            return true;
        }
        case 3: {
            auto it = m_all.find(req.joinreq().id());
            if (it == m_all.end()) {
                rsp.set_result(kMissing);
                return false;
            }
            // An application (join type 2) waits for a member: nothing changes yet.
            if (it->second.base().jointype() != 1 || m_ownId != 0) return false;
            // Reached for an open community and a player in none. The member is added to the
            // stored entry itself, so the next load shows it.
            auto* m = it->second.add_members();
            *m->mutable_ubase() = self;
            m->set_type(1);
            m_ownId = it->first;
            return true;
        }
        case 9:
        case 13:
            if (!own) {
                rsp.set_result(kMissing);
                return false;
            }
            // A member of that uid changes; any other uid changes nothing.
            for (int i = 0; i < own->members_size(); ++i) {
                auto* m = own->mutable_members(i);
                if (req.cmd() == 13 && m->ubase().uid() == req.appointreq().uid()) {
                    m->set_type(req.appointreq().type());
                    return true;
                }
                if (req.cmd() == 9 && m->ubase().uid() == req.kickreq().uid()) {
                    // The later members move down one index here, so the loop must end with this
                    // removal.
                    own->mutable_members()->DeleteSubrange(i, 1);
                    return true;
                }
            }
            return false;
        case 10:
            if (!own) return false;
            Leave(self.uid());
            return true;
        case 14: {
            const std::string& text = req.searchreq().nameorid();
            for (const auto& [id, c] : m_all) {
                // Empty text lists every community. Other text must be a part of the name, in the
                // same case, or the whole id: "Club" finds 502 and "503" finds 503, but "50" finds
                // none of the three by id.
                if (!text.empty() && c.base().name().find(text) == std::string::npos &&
                    std::to_string(id) != text)
                    continue;
                auto* e = rsp.add_searchrsp();
                const auto& b = c.base();
                e->set_id(b.id());
                e->set_name(b.name());
                e->set_desc(b.desc());
                e->set_badge(b.badge());
                e->set_language(b.language());
                e->set_jointype(b.jointype());
                e->set_levellimit(b.levellimit());
                e->set_farmlevelaverage(FarmLevelAverage(c));
                e->set_members(c.members_size());
            }
            return false;
        }
        case 20: {
            auto it = m_all.find(req.lookupreq().id());
            if (it == m_all.end())
                rsp.set_result(kMissing);
            else
                *rsp.mutable_lookuprsp() = it->second;
            return false;
        }
        case 12: {
            // A community message is an event of kind 11 by its writer.
            if (!own) {
                rsp.set_result(kMissing);
                return false;
            }
            auto* e = own->add_events();
            e->set_id(N(newId()));
            e->set_uid(self.uid());
            e->set_event_type(11);
            e->set_event_time(N(std::time(nullptr)));
            e->set_event_datastr(req.chatmsgreq().msg());
            return true;
        }
        case 21: {
            if (!own) {
                rsp.set_result(kMissing);
                return false;
            }
            // The name and the members stay as they are; the other base fields are overwritten
            // from the request, including those it left unset.
            auto* b = own->mutable_base();
            const auto& q = req.editreq();
            b->set_desc(q.desc());
            b->set_badge(q.badge());
            b->set_language(q.language());
            b->set_jointype(q.jointype());
            b->set_levellimit(q.levellimit());
            return true;
        }
        default:
            return false;
    }
}

bool CommunityState::AddNotice(std::int64_t kind, std::int64_t uid, std::int64_t communityId, std::int64_t now,
                               const std::function<std::int64_t()>& newId) {
    // Kind 2 goes to the player's community, which may be missing, and kind 3 to the invitations.
    // Any other kind has no target and uses up no id.
    farm_pb::community* target = kind == 2 ? Own() : kind == 3 ? &m_invitations : nullptr;
    if (!target) return false;
    auto* e = target->add_events();
    e->set_id(N(newId()));
    e->set_uid(N(uid));
    e->set_event_type(N(kind));
    e->set_event_time(N(now));
    // The event carries just a uid, so the user's base data is added beside it. An invitation also
    // names the inviter's community there; an application has 0.
    auto* u = target->add_ubases();
    u->set_uid(N(uid));
    u->set_level(6);
    u->set_farmname("Farm " + std::to_string(uid));
    u->set_communityid(N(kind == 3 ? communityId : 0));
    return true;
}

void CommunityState::Notice(const farm_pb::CommunityEvent& push, std::int64_t selfUid) {
    const auto& e = push.event();
    // Events 8 and 9 end a membership, but they count here just when they are about the player;
    // such an event about another member leaves the community as it is.
    if ((e.event_type() == 8 || e.event_type() == 9) && e.uid() == selfUid) Leave(selfUid);
}

}  // namespace TestServer
