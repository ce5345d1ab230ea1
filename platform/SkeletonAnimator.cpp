/*
 * Keeps the animation state of a skeleton as data: numbered tracks, each with a current entry and
 * a queue, plus a tint and a set of hidden slots. SetAnimation and AddAnimation fill a track, and
 * Complete moves it on to the next queued entry. Nothing here advances time, so a track changes
 * only through these calls.
 */
#include "platform/SkeletonAnimator.h"

#include <cstdio>

#include "platform/HostLoop.h"

namespace {
int m_delayFrames = 1;


}  // namespace

// m_firstSeen is left out, so a clone counts its own delay in HasState.
SkeletonAnimator::SkeletonAnimator(const SkeletonAnimator& o)
    : ComponentOf<SkeletonAnimator>(o), freeze(o.freeze), color(o.color), m_tracks(o.m_tracks),
      m_hiddenSlots(o.m_hiddenSlots) {}

void SkeletonAnimator::FromProps(SceneObject& o, const SceneGraph::ComponentProps& p) {
    auto& s = o.AddComponent<SkeletonAnimator>();
    s.freeze = p.Bool("freeze").value_or(false);
    auto c = p.Numbers("color");
    // Fewer than three numbers leave the default colour; a missing fourth means opaque, so [1,
    // 0.5, 0] gives (1, 0.5, 0, 1).
    if (c.size() >= 3)
        s.color = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                   c.size() > 3 ? static_cast<float>(c[3]) : 1.0f};
    if (auto anim = p.String("animation"); anim && !anim->empty())
        s.SetAnimation(0, *anim, p.Bool("loop").value_or(true));
}

void SkeletonAnimator::SetStateDelayFrames(int frames) { m_delayFrames = frames < 0 ? 0 : frames; }

// The delay counts from the first query made while the object is active, not from its creation.
// With a delay of 1 and a first query in frame 10, the answer is false in frame 10 and true from
// frame 11. A delay of 0 skips even the owner and activity checks.
bool SkeletonAnimator::HasState() const {
    if (m_delayFrames == 0) return true;
    const SceneObject* o = Owner();
    if (!o || !o->ActiveInHierarchy()) return false;
    if (!m_firstSeen) m_firstSeen = HostLoop::Frame();
    return HostLoop::Frame() >= *m_firstSeen + static_cast<std::uint64_t>(m_delayFrames);
}

void SkeletonAnimator::SetAnimation(int track, std::string animation, bool loop) {
    Track& t = m_tracks[track];
    t.queue.clear();
    t.current = TrackEntry{std::move(animation), loop, 0};
}

// On an idle track the entry becomes current at once; its delay is stored but not waited for here.
void SkeletonAnimator::AddAnimation(int track, std::string animation, bool loop, float delay) {
    Track& t = m_tracks[track];
    TrackEntry e{std::move(animation), loop, delay};
    if (!t.current)
        t.current = std::move(e);
    else
        t.queue.push_back(std::move(e));
}

void SkeletonAnimator::ClearTracks() { m_tracks.clear(); }
void SkeletonAnimator::ClearTrack(int track) { m_tracks.erase(track); }

void SkeletonAnimator::Complete(int track) {
    auto it = m_tracks.find(track);
    // A looping entry does not complete, so whatever is queued behind it stays there.
    if (it == m_tracks.end() || !it->second.current || it->second.current->loop) return;
    Track& t = it->second;
    if (t.queue.empty()) {
        t.current.reset();
    } else {
        t.current = std::move(t.queue.front());
        // The front entry was moved from, so it must be removed before the queue is read again.
        t.queue.pop_front();
    }
}

const TrackEntry* SkeletonAnimator::Current(int track) const {
    auto it = m_tracks.find(track);
    return it == m_tracks.end() || !it->second.current ? nullptr : &*it->second.current;
}

std::vector<TrackEntry> SkeletonAnimator::Queue(int track) const {
    auto it = m_tracks.find(track);
    if (it == m_tracks.end()) return {};
    return {it->second.queue.begin(), it->second.queue.end()};
}

void SkeletonAnimator::SetSlotVisible(const std::string& slot, bool visible) {
    if (visible)
        m_hiddenSlots.erase(slot);
    else
        m_hiddenSlots[slot] = true;
}

// Only presence in the map counts, so a slot name never mentioned is visible.
bool SkeletonAnimator::SlotVisible(const std::string& slot) const { return !m_hiddenSlots.count(slot); }

void SkeletonAnimator::Describe(std::string& out) const {
    if (freeze) out += " frozen";
    for (auto& [track, t] : m_tracks) {
        if (!t.current) continue;
        out += " " + std::to_string(track) + "=" + t.current->animation + (t.current->loop ? "(loop)" : "");
        for (auto& q : t.queue) out += "+" + q.animation;
    }
    if (!(color == Color::White())) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " tint=(%g,%g,%g,%g)", color.r, color.g, color.b, color.a);
        out += buf;
    }
}
