/*
 * Keeps a list of running tweens and moves them step by step with the host loop. To and FromTo
 * feed Add, which appends an entry and registers OnPass as the pump; Advance then works through
 * delay, start value, easing and finish. Ending a tween only marks it dead, and SweepIfIdle
 * removes it once no pass and no user code is running. Pointers and indexes therefore stay valid
 * while setters, getters and callbacks start or kill tweens; m_depth, m_inPump and m_dirty carry
 * that rule.
 */
#include "platform/TweenService.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/HostLoop.h"
#include "platform/TakeOut.h"

namespace TweenService {
namespace {

struct Entry {
    TweenId id = 0;
    TweenTarget target;
    Floats start{};
    Floats end{};
    bool hasStart = false;
    double duration = 0;
    double delayLeft = 0;
    // Counts from the end of the delay, not from the call that started the tween.
    double elapsed = 0;
    TweenOptions options;
    std::uint64_t startFrame = 0;  // the pass it was started in; it first moves on the next
    bool dead = false;
    bool paused = false;
};

// Sorted by id; boxed so an entry stays put while its setter or callback starts tweens.
std::vector<std::unique_ptr<Entry>> m_tweens;
// Ids begin at 1 because 0 reports that nothing was started.
TweenId m_nextId = 1;
// Entries not marked dead; m_tweens may be longer until the next sweep.
std::size_t m_live = 0;
int m_depth = 0;  // user code (setter, getter, callback) running
bool m_inPump = false;
bool m_dirty = false;
HostLoop::PumpId m_pump = 0;

// Absorbs rounding in summed steps: ten passes of 0.1 add up to just under 1 and still finish a
// tween of one second.
constexpr double kTimeSlack = 1e-9;
constexpr float kBack = 1.70158f;

// Can return an entry that is dead but not yet swept, so callers test that themselves.
Entry* Find(TweenId id) {
    auto it = std::lower_bound(m_tweens.begin(), m_tweens.end(), id,
                               [](const std::unique_ptr<Entry>& e, TweenId v) { return e->id < v; });
    return (it != m_tweens.end() && (*it)->id == id) ? it->get() : nullptr;
}

void SweepIfIdle() {
    if (!m_dirty || m_depth > 0 || m_inPump) return;
    // Cleared before the entries are destroyed: a kill made by their captures sets it again and
    // sweeps in a nested call.
    m_dirty = false;
    // The targets and callbacks are destroyed once the list is whole: their captures may kill
    // other tweens.
    auto doomed = TakeOut::Where(m_tweens, [](const std::unique_ptr<Entry>& e) { return e->dead; });
}

// A target that says it is gone (a destroyed scene object).
bool Gone(const Entry* e) { return e->target.alive && !e->target.alive(); }

// The early return keeps m_live from being lowered twice for one tween.
void MarkDead(Entry* e) {
    if (e->dead) return;
    e->dead = true;
    --m_live;
    m_dirty = true;
}

Floats Read(Entry* e) {
    // Without a getter the start equals the end, so the value sits at the end for the whole
    // duration.
    if (!e->target.get) return e->end;
    ++m_depth;
    Floats v = e->target.get();
    --m_depth;
    return v;
}

void Apply(Entry* e, const Floats& v) {
    ++m_depth;
    e->target.set(v);
    --m_depth;
}

void ApplyAt(Entry* e, float p) {
    const float k = Evaluate(e->options.ease, p);
    // Floats beyond the target's count keep the end value. With OutQuad at p 0.5, k is 0.75, so 10
    // to 20 gives 17.5.
    Floats v = e->end;
    for (int i = 0; i < e->target.count; ++i) v[i] = e->start[i] + (e->end[i] - e->start[i]) * k;
    Apply(e, v);
}

// Ends a tween at its end value and runs its callback (moved out: the entry may be swept
// while the callback runs).
void Finish(Entry* e) {
    // Dead before user code runs: a Kill of its own id from the setter or callback returns false
    // and cannot complete it twice.
    MarkDead(e);
    Apply(e, e->end);
    if (auto cb = std::move(e->options.onComplete)) {
        ++m_depth;
        cb();
        --m_depth;
    }
}

void Advance(Entry* e, double dt) {
    if (Gone(e)) {  // stops without touching anything
        MarkDead(e);
        return;
    }
    if (e->delayLeft > 0) {
        e->delayLeft -= dt;
        if (e->delayLeft > kTimeSlack) return;
        // Time past the delay goes into the movement: a delay of 0.25 with passes of 0.1 ends in
        // the third, leaving 0.05 to move by.
        dt = std::max(0.0, -e->delayLeft);
        e->delayLeft = 0;
        if (!e->hasStart) e->start = Read(e);
        e->hasStart = true;
        if (e->dead) return;  // the getter killed it
    }
    e->elapsed += dt;
    // Ends a zero duration here, before the divisions below.
    if (e->duration <= 0) return Finish(e);
    if (!e->options.yoyo) {
        if (e->elapsed + kTimeSlack >= e->duration) return Finish(e);
        return ApplyAt(e, static_cast<float>(e->elapsed / e->duration));
    }
    // Back and forth: even legs run start to end, odd legs play the same curve backwards.
    const double legs = std::floor((e->elapsed + kTimeSlack) / e->duration);
    double p = std::clamp((e->elapsed - legs * e->duration) / e->duration, 0.0, 1.0);
    if (static_cast<std::uint64_t>(legs) % 2 == 1) p = 1.0 - p;
    ApplyAt(e, static_cast<float>(p));
}

void OnPass(double dt) {
    m_inPump = true;
    // Tweens started during this pass (in an earlier phase, or by a callback of this one)
    // first move on the next.
    const std::uint64_t frame = HostLoop::Frame();
    // The count is fixed and entries are reached by index because a callback may append and move
    // the vector's storage; m_inPump holds back sweeps that would shift the indexes.
    const std::size_t n = m_tweens.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry* e = m_tweens[i].get();
        if (!e->dead && !e->paused && e->startFrame != frame) Advance(e, dt);
    }
    m_inPump = false;
    SweepIfIdle();
}

void EnsurePump() {
    // Registers again if the host loop no longer knows the pump, and otherwise keeps the one it
    // has.
    if (!m_pump || !HostLoop::HasPump(m_pump)) m_pump = HostLoop::AddPump(HostLoop::Phase::Tweens, OnPass);
}

TweenId Add(TweenTarget target, const Floats* start, Floats end, double duration, TweenOptions options) {
    if (!target.set) return 0;
    EnsurePump();
    // Keeps later indexing inside the four floats.
    target.count = std::clamp(target.count, 1, 4);
    auto entry = std::make_unique<Entry>();
    Entry* e = entry.get();
    // The setter or getter run below may kill the tween, which then is swept before we return.
    const TweenId id = m_nextId++;
    e->id = id;
    e->startFrame = HostLoop::Frame();
    e->target = std::move(target);
    e->end = end;
    e->duration = std::max(0.0, duration);
    e->delayLeft = std::max(0.0, options.delay);
    e->options = std::move(options);
    if (start) {
        e->start = *start;
        e->hasStart = true;
    }
    // No user code runs between taking the id and this push, so the list stays sorted as Find
    // requires.
    m_tweens.push_back(std::move(entry));
    ++m_live;
    // A kill from the setter or getter only marks the entry, as m_depth is raised, so e stays
    // valid until the sweep below.
    if (e->delayLeft <= 0) {
        if (e->hasStart) Apply(e, e->start);
        else e->start = Read(e);
        e->hasStart = true;
    }
    SweepIfIdle();
    return id;
}

// A null property matches every property of the key. The loop only marks, and no user code runs
// before the sweep, so the iteration is stable.
std::size_t KillWhere(const void* key, const Property* property) {
    std::size_t killed = 0;
    for (auto& t : m_tweens) {
        if (t->dead || t->target.key != key || (property && t->target.property != *property)) continue;
        MarkDead(t.get());
        ++killed;
    }
    SweepIfIdle();
    return killed;
}

}  // namespace

// OnPass skips paused entries, so a remaining delay freezes as well. Those already paused are not
// counted again.
std::size_t PauseTarget(const void* key) {
    std::size_t paused = 0;
    for (auto& t : m_tweens) {
        if (t->dead || t->paused || t->target.key != key) continue;
        t->paused = true;
        ++paused;
    }
    return paused;
}

bool IsPaused(TweenId id) {
    const Entry* e = Find(id);
    return e && !e->dead && e->paused;
}

// The back curves leave the range: InBack at 0.5 gives about -0.088, so a setter has to accept
// values beyond start and end.
float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            const float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
        case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
        case Ease::OutBack: {
            const float u = t - 1;
            return u * u * ((kBack + 1) * u + kBack) + 1;
        }
        case Ease::InOutBack: {
            const float s = kBack * 1.525f;
            float u = t * 2;
            if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
            u -= 2;
            return 0.5f * (u * u * ((s + 1) * u + s) + 2);
        }
        // Returns exactly 1 at the end instead of a rounded sine.
        case Ease::OutSine: return t >= 1 ? 1.0f : std::sin(t * 1.57079632679f);
    }
    return t;
}

// The address is the key, so KillTarget(values) ends these tweens. No alive test is set: the
// memory has to outlive the tween, or that kill has to come first.
TweenTarget FloatsAt(float* values, int count, Property property) {
    count = std::clamp(count, 1, 4);
    TweenTarget t;
    t.key = values;
    t.property = property;
    t.count = count;
    t.get = [values, count] {
        Floats v{};
        std::copy_n(values, count, v.begin());
        return v;
    };
    t.set = [values, count](const Floats& v) { std::copy_n(v.begin(), count, values); };
    return t;
}

TweenId To(TweenTarget target, Floats end, double duration, TweenOptions options) {
    return Add(std::move(target), nullptr, end, duration, std::move(options));
}

TweenId To(TweenTarget target, Floats end, double duration, Ease ease, std::function<void()> onComplete) {
    TweenOptions options;
    options.ease = ease;
    options.onComplete = std::move(onComplete);
    return Add(std::move(target), nullptr, end, duration, std::move(options));
}

TweenId FromTo(TweenTarget target, Floats start, Floats end, double duration, TweenOptions options) {
    return Add(std::move(target), &start, end, duration, std::move(options));
}

bool Kill(TweenId id, bool complete) {
    Entry* e = Find(id);
    if (!e || e->dead) return false;
    // Completing also works during a delay or a pause, as Finish goes straight to the end value.
    if (complete && !e->options.yoyo) {
        Finish(e);
    } else {
        MarkDead(e);
    }
    SweepIfIdle();
    return true;
}

std::size_t KillTarget(const void* key) { return KillWhere(key, nullptr); }
std::size_t KillTarget(const void* key, Property property) { return KillWhere(key, &property); }

void KillAll() {
    for (auto& t : m_tweens) MarkDead(t.get());
    SweepIfIdle();
}

bool IsPlaying(TweenId id) {
    const Entry* e = Find(id);
    return e && !e->dead;
}

bool IsTweening(const void* key) {
    return std::any_of(m_tweens.begin(), m_tweens.end(), [key](const std::unique_ptr<Entry>& e) {
        // Asks the target too, so a new object at a reused address does not seem to be tweening
        // before the next pass retires the old entry.
        return !e->dead && e->target.key == key && !Gone(e.get());
    });
}

std::size_t Count() { return m_live; }

void Reset() {
    // Held until return, so captures are destroyed after the state is cleared. m_nextId keeps
    // counting, so an old id does not match a later tween.
    auto doomed = TakeOut::All(m_tweens);
    m_live = 0;
    m_dirty = false;
    if (m_pump) HostLoop::RemovePump(m_pump);
    m_pump = 0;
}

}  // namespace TweenService
