#pragma once
// Skeletal animation of model prefabs, as a scene component whose state can be read back.
//
// Tracks hold a current animation and a queue. SetAnimation replaces a track's current entry
// and empties its queue; AddAnimation queues after the current entry (or becomes current on an
// empty track). Without animation data nothing advances by itself; Complete(track) finishes
// the current entry as the end of a one-shot clip would, and a looping entry never ends.
//
// The animation state of a skeleton that was just shown does not exist yet: HasState() turns
// true on the first loop pass after the one in which it was first asked while active (or at
// once with SetStateDelayFrames(0)). Callers wait frame by frame for it.
//
// In prefabs: {"type": "SkeletonAnimator", "animation": "idle", "loop": true, "freeze": false}.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/SceneGraph.h"

struct TrackEntry {
    std::string animation;
    bool loop = false;
    float delay = 0;
    bool operator==(const TrackEntry&) const = default;
};

class SkeletonAnimator : public ComponentOf<SkeletonAnimator> {
public:
    bool freeze = false;  // still: the pose holds, tracks are kept
    Color color;          // the tint

    SkeletonAnimator() = default;
    SkeletonAnimator(const SkeletonAnimator& o);  // a copy starts without a state
    static void FromProps(SceneObject& o, const SceneGraph::ComponentProps& p);
    std::string_view TypeName() const override { return "SkeletonAnimator"; }
    void Describe(std::string& out) const override;

    bool HasState() const;
    void SetAnimation(int track, std::string animation, bool loop);
    void AddAnimation(int track, std::string animation, bool loop, float delay = 0);
    void ClearTracks();
    void ClearTrack(int track);
    void Complete(int track);
    const TrackEntry* Current(int track) const;
    std::vector<TrackEntry> Queue(int track) const;

    // Attachment slots (fruits and the like): hidden or shown; the setup pose shows them all.
    void SetSlotVisible(const std::string& slot, bool visible);
    bool SlotVisible(const std::string& slot) const;
    void SetSlotsToSetupPose() { m_hiddenSlots.clear(); }

    static void SetStateDelayFrames(int frames);

private:
    struct Track {
        std::optional<TrackEntry> current;
        std::deque<TrackEntry> queue;
    };
    std::map<int, Track> m_tracks;
    std::map<std::string, bool> m_hiddenSlots;
    mutable std::optional<std::uint64_t> m_firstSeen;
};
