/*
 * Shows roadside adverts as a newspaper whose leaves curl under the finger. LoadFinish binds the
 * nodes once and starts the delayed opening, which sets up the geometry and turns one leaf. After
 * that, the drag handlers turn screen points into book points, prepare a leaf and pose it, and
 * ReleasePage lets it finish or fall back through a short tween. The file-wide state m is shared
 * by every step; its opening, drag, animating and closing flags keep the steps from overlapping.
 * Closing remembers the spread and the time, which decide how the next opening starts.
 */
#include "View/MailBoxWindow.h"

#include <algorithm>
#include <cmath>

#include "Common/functions.h"
#include "Controller/DataCtrl.h"
#include "Controller/SoundCtrl.h"
#include "Controller/TimerCtrl.h"
#include "Controller/UIRoot.h"
#include "Data/ItemInfo.h"
#include "Data/RoadsideShopInfo.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "User/UserInfo.h"
#include "Utils/CommonUtils.h"
#include "View/DialogPanel.h"
#include "View/PageNodes.h"
#include "View/TopUpWindow.h"
#include "platform/AppEnvironment.h"
#include "platform/CoroutineRunner.h"
#include "platform/GestureService.h"
#include "platform/SceneGraph.h"
#include "platform/TouchManager.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

namespace {

using std::int64_t;
using FlipMode = MailBoxWindow::FlipMode;

constexpr std::string_view kIdle = "idel";
constexpr std::string_view kSound = "sound_newspaper";
constexpr int64_t kDiamond = 10001;
constexpr int64_t kForgetVisited = 120;  // seconds closed after which the marks go and adverts are looked up
constexpr int64_t kBackToStart = 300;    // seconds closed after which the book opens on spread 2
constexpr float kDesignWidth = 1334, kDesignHeight = 750;
constexpr double kReleaseTime = 0.2, kReleaseStepWait = 0.004, kReleaseEndWait = 0.025;
// The opening turn is drawn in 30 poses with 0.75 / 30 = 0.025 s between them.
constexpr int kOpeningFrames = 30;
constexpr double kOpeningTime = 0.75;
constexpr float kPi = 3.14159265358979f;

float Deg(float radians) { return radians * 180 / kPi; }
float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }

// A page panel: its node and its three widgets, kept by reference since entries are renamed.
struct Panel {
    ObjectRef node, title, top, bottom;
};

// One state for the run, outside the page object. Coroutines are started with &m as their owner
// and read it after each wait, so their position and flags have to live here and not in locals of
// the caller.
struct State {
    bool bound = false, opening = false, closing = false;
    PageNodes::PopupCount count;
    int registered = 0;  // the gesture registration (once for the run)
    // p names the open spread by its right-hand page: p = 4 shows pages 3 and 4, and p = 0 is the
    // closed book with the cover on the right. It changes in steps of 2. saved is the spread at
    // the last close; while it is not 0, the opening turn carries the cover on its leaf.
    int p = 0, saved = 0;
    // 0 means the window has not been closed yet; DelayStart then treats it as closed for long
    // enough to start from the cover.
    int64_t closeTime = 0;
    int64_t refreshPrice = 0;
    std::vector<std::string> visited;
    // Copies of the adverts that passed FilterData. Pages address them by position, so replacing
    // this list changes what each page number shows.
    std::vector<AdshopItem> shown;

    // the turn
    MailBoxWindow::Geometry geo;
    MailBoxWindow::DragArea area;
    FlipMode dir = FlipMode::RightToLeft;
    // follow is the raw requested point, from which the tween goes on; corner is the same point
    // after ConstrainCorner, and is what ReleasePage judges.
    Vec2 follow, corner;
    // pageDragged means a leaf has been prepared and still needs settling; drag means only that a
    // finger is down on the book. At either end of the book a drag can run without a prepared
    // leaf.
    bool drag = false, pageDragged = false, animating = false, soundArmed = true;
    std::optional<Vec2> dragStart;
    int stepCounter = 0;
    // Holds the id of DelayStart first and of StartPlay afterwards, so stopping it cancels the
    // opening at whichever stage it has reached.
    CoroutineRunner::CoroutineId openingRoutine = 0;

    ObjectRef book, left, right, leftNext, rightNext, turnClip, nextClip, flipPos, content, cover, refreshText;
    Panel leftPanel, rightPanel, leftNextPanel, rightNextPanel;
};
State m;

MailBoxWindow* PageOf() { return UIPage::FindPage<MailBoxWindow>(MailBoxWindow::kPageName); }
bool Built() {
    const MailBoxWindow* page = PageOf();
    return page && page->rootObject && m.bound;
}
std::string Str(std::string_view key) { return StringConfig::GetStringByKey(key); }
// In each of these states the nodes are borrowed by a turn, and UpdateSprites would pull panels
// off the leaf. The turn's end calls UpdateSprites itself.
bool TurnUnderWay() { return m.opening || m.pageDragged || m.animating; }

std::string ItemName(int64_t id) {
    const ConfigRecord* rec = DataCtrl::GetDataInfoById(id);
    return rec && !rec->name.empty() ? Str(rec->name) : std::string();
}

// ---- scene helpers -------------------------------------------------------------------------

void MoveUnder(const ObjectRef& node, SceneObject* parent) {
    // Keeps the world placement, so a node can change parents in the middle of a turn without
    // jumping on screen.
    if (SceneObject* n = node.Get(); n && parent) n->SetParent(parent, true);
}
void MoveUnder(const ObjectRef& node, const ObjectRef& parent) { MoveUnder(node, parent.Get()); }
void SetShown(const ObjectRef& node, bool on) { PageNodes::SetActive(node.Get(), on); }
void SetWorldRotation(SceneObject* n, float degrees) {
    if (!n) return;
    // The parent's turn has to be taken off: under a clip turned by -45, a wanted world angle of
    // -90 becomes a local angle of -45.
    const float parent = n->Parent() ? n->Parent()->WorldRotationZ() : 0.0f;
    n->SetLocalEulerAngles({0, 0, degrees - parent});
}
// Places `n` where `at` is on screen, without rotation.
void PlaceAt(const ObjectRef& node, const ObjectRef& at) {
    SceneObject* n = node.Get();
    const SceneObject* a = at.Get();
    if (!n || !a) return;
    n->SetWorldPosition(a->WorldPosition());
    SetWorldRotation(n, 0);
}
void FirstChild(const ObjectRef& node) {
    if (SceneObject* n = node.Get()) n->SetAsFirstSibling();
}
void SetPivot(const ObjectRef& node, Vec2 pivot) {
    if (SceneObject* n = node.Get()) n->SetPivot(pivot);
}
// A clip's pose: pivot point at `at` in the book, turned by `degrees`.
void PoseClip(const ObjectRef& node, float degrees, Vec2 at) {
    SceneObject* n = node.Get();
    if (!n) return;
    n->SetLocalEulerAngles({0, 0, degrees});
    n->SetAnchoredPosition(at);
}

// ---- drawing -------------------------------------------------------------------------------

void SetItem(SceneObject* entry, const AdshopItem* ad, const std::string& ending) {
    if (!entry) return;
    PageNodes::SetActive(entry->Find("Idel"), ad == nullptr);
    PageNodes::SetActive(entry->Find("Info"), ad != nullptr);
    if (!ad) {
        entry->SetName(std::string(kIdle));
        return;
    }
    // The name is both the click's data and the key of the visited mark: seller 7001 as the fifth
    // advert becomes "7001_5top". SellerOf reads the part before the underscore. As the position
    // is part of the key, the same seller elsewhere in the paper is not marked.
    std::string name = std::to_string(ad->ubase.uid) + "_" + ending;
    const bool visited = std::find(m.visited.begin(), m.visited.end(), name) != m.visited.end();
    entry->SetName(std::move(name));
    PageNodes::SetActive(entry->Find("Info/Mask"), visited);
    if (SceneObject* n = entry->Find("Info/Name"))
        UserInfo::GetUserName(n->GetComponent<Text>(), ad->ubase.farmname, n->RectSize().x);
    PageNodes::SetText(entry->Find("Info/Level"), std::to_string(ad->ubase.level));
    PageNodes::SetText(entry->Find("Info/ItemName"), ItemName(ad->itemid));
    PageNodes::SetText(entry->Find("Info/Amount"), std::to_string(ad->amount) + "X");
    PageNodes::SetText(entry->Find("Info/Price"), std::to_string(ad->price * ad->amount));
    PageNodes::SetIcon(entry->Find("Info/ItemIcon"), ad->itemid);
    PageNodes::SetIcon(entry->Find("Info/Head"), ad->ubase.iconid);
    PageNodes::SetActive(entry->Find("Info/Prompt"), ad->needhelp != 0);
}

void FillPanel(const Panel& panel, int n) {
    const std::size_t c = m.shown.size();
    // Page n holds adverts 2n - 1 and 2n, counted from 1. With 7 adverts, page 4 gets advert 7 at
    // the top and an idle entry below it; page 5 gets two idle entries.
    const std::size_t top = 2 * static_cast<std::size_t>(n) - 1, bottom = top + 1;
    const AdshopItem* topAd = top <= c ? &m.shown[top - 1] : nullptr;
    const AdshopItem* bottomAd = topAd && bottom <= c ? &m.shown[bottom - 1] : nullptr;
    SetItem(panel.top.Get(), topAd, std::to_string(top) + "top");
    SetItem(panel.bottom.Get(), bottomAd, std::to_string(bottom) + "bottom");
    PageNodes::SetText(panel.title.Get(), std::to_string(n));
}

// Moves a panel under `parent` (keeping its place on screen), fills it with page n (n > 0 and
// not the cover) and centres it there.
void SetPanel(const ObjectRef& node, const Panel* panel, const ObjectRef& parent, int n) {
    SceneObject* obj = node.Get();
    if (!obj) return;
    MoveUnder(node, parent);
    if (n > 0 && panel) FillPanel(*panel, n);
    obj->SetAnchoredPosition({0, 0});
    obj->SetLocalScale(Vec3::One());
    obj->SetLocalEulerAngles({});
}
void SetPanel(const Panel& panel, const ObjectRef& parent, int n) { SetPanel(panel.node, &panel, parent, n); }
void SetCover(const ObjectRef& parent) { SetPanel(m.cover, nullptr, parent, 0); }
void PutAway(const Panel& panel) { SetPanel(panel, m.content, 0); }

// Rebuilds the shown list in the paper's order. Skipped adverts leave no gap, since pages count
// positions in the filtered list. Without a paper the list ends up empty and the pages draw idle
// entries.
void FilterData() {
    m.shown.clear();
    const AdshopData* paper = UserInfo::GetAdshopdata();
    if (!paper) return;
    for (const auto& ad : paper->adshopitems)
        if (ad && ItemInfo::UnlockLevel(ad->itemid).first) m.shown.push_back(*ad);
}

// The book at rest for p.
void UpdateSprites() {
    // The left side shows page p - 1 and the right side page p. At p = 0 there is no left page,
    // and at the last spread no right page; the panel of a hidden side is parked under the content
    // node.
    const int p = m.p;
    if (p > 0 && p <= MailBoxWindow::kLastSpread) {
        SetShown(m.leftNext, true);
        SetPanel(m.leftNextPanel, m.leftNext, p - 1);
        const SceneObject* cover = m.cover.Get();
        // After the turn from 0 to 2 the cover still hangs under the leaf, which later turns need
        // for an ordinary page.
        if (p == 2 && cover && cover->Parent() != m.content.Get()) SetCover(m.content);
    } else {
        PutAway(m.leftNextPanel);
        SetShown(m.leftNext, false);
    }
    if (p >= 0 && p < MailBoxWindow::kLastSpread) {
        SetShown(m.rightNext, true);
        if (p == 0)
            SetCover(m.rightNext);
        else
            SetPanel(m.rightNextPanel, m.rightNext, p);
    } else {
        PutAway(m.rightNextPanel);
        SetShown(m.rightNext, false);
    }
}

// ---- the curl ------------------------------------------------------------------------------

// The flap's corner at C: the marker placed at C in the book, then read under the turn clip.
void PlaceFlap(const ObjectRef& flap, Vec2 C) {
    // C is given in the book's coordinates, but the flap lives under a clip that is itself moved
    // and turned. The marker does the conversion: it is placed under the book, carried over to the
    // clip, and its world position is then copied.
    SceneObject* marker = m.flipPos.Get();
    if (!marker) return;
    MoveUnder(m.flipPos, m.book);
    marker->SetAnchoredPosition(C);
    MoveUnder(m.flipPos, m.turnClip);
    if (SceneObject* f = flap.Get()) f->SetWorldPosition(marker->WorldPosition());
}

void UpdateBookRTLToPoint(Vec2 point) {
    m.dir = FlipMode::RightToLeft;
    m.follow = point;
    // The two flat pages go back under the book before the clips are posed; otherwise the clips'
    // movement would carry them along. They return to their clips at the end, keeping their place
    // on screen. The flap may stay under its clip, as its world position and rotation are set
    // afresh after the clip has moved.
    MoveUnder(m.left, m.book);
    MoveUnder(m.right, m.turnClip);
    MoveUnder(m.rightNext, m.book);
    const Vec2 C = MailBoxWindow::ConstrainCorner(point, m.geo);
    m.corner = C;
    auto [g, t1] = MailBoxWindow::FoldOf(C, m.geo.R, m.geo);
    // Keeps the clip's turn continuous in sign with the corner above or below the bottom edge. In
    // a 1000 x 600 book a corner at (400, -250) gives about -116.6, so the clip turns by -26.6; a
    // corner at (400, -350) gives 116.6, which becomes -63.4 and turns the clip by 26.6.
    if (g >= -90) g -= 180;
    SetPivot(m.turnClip, {1, 0.35f});
    PoseClip(m.turnClip, g + 90, t1);
    PlaceFlap(m.right, C);
    SetWorldRotation(m.right.Get(), Deg(std::atan2(t1.y - C.y, t1.x - C.x)));
    PoseClip(m.nextClip, g + 90, t1);
    MoveUnder(m.rightNext, m.nextClip);
    MoveUnder(m.left, m.turnClip);
    // Puts the flat front face behind the flap, which is its sibling under the turn clip.
    FirstChild(m.left);
}

// The mirror image of UpdateBookRTLToPoint: left is now the flap and right the flat face, and the
// fold is taken against the left corner L.
void UpdateBookLTRToPoint(Vec2 point) {
    m.dir = FlipMode::LeftToRight;
    m.follow = point;
    MoveUnder(m.left, m.turnClip);
    MoveUnder(m.right, m.book);
    MoveUnder(m.leftNext, m.book);
    const Vec2 C = MailBoxWindow::ConstrainCorner(point, m.geo);
    m.corner = C;
    auto [g, t1] = MailBoxWindow::FoldOf(C, m.geo.L, m.geo);
    // Mirrors the forward case: in a 1000 x 600 book a corner at (-300, -100) gives -45, which
    // becomes 135, so the clip turns by 45 where the forward turn has -45.
    if (g < 0) g += 180;
    PoseClip(m.turnClip, g - 90, t1);
    PlaceFlap(m.left, C);
    SetWorldRotation(m.left.Get(), Deg(std::atan2(t1.y - C.y, t1.x - C.x)) - 180);
    PoseClip(m.nextClip, g - 90, t1);
    MoveUnder(m.leftNext, m.nextClip);
    MoveUnder(m.right, m.turnClip);
    FirstChild(m.right);
}

void UpdateCurl(Vec2 point) {
    if (m.dir == FlipMode::RightToLeft)
        UpdateBookRTLToPoint(point);
    else
        UpdateBookLTRToPoint(point);
}

// Prepares a forward turn: the leaf lies on the right page, its back shows page p + 1 and the
// page underneath p + 2.
void DragRightPageToPoint(Vec2 point) {
    const int p = m.p;
    // Returning before pageDragged is set leaves ReleasePage nothing to settle, so Flip cannot
    // take p past the last spread. The same holds for p <= 0 in the backward turn.
    if (p >= MailBoxWindow::kLastSpread) return;
    m.pageDragged = true;
    m.follow = point;
    SetPivot(m.nextClip, {0, 0.12f});
    SetPivot(m.turnClip, {1, 0.35f});

    SetShown(m.left, true);
    SetPivot(m.left, {0, 0});
    PlaceAt(m.left, m.rightNext);
    FirstChild(m.left);
    // left is the face that lay on the right page: at p = 4 it shows page 4, its back page 5, and
    // page 6 lies underneath. When reopening on a saved spread it shows the cover instead and the
    // left side is hidden, so the book looks closed before it opens.
    if (p == 0 || m.saved != 0) {
        SetCover(m.left);
        SetShown(m.leftNext, false);
    } else {
        SetPanel(m.leftPanel, m.left, p);
    }
    SetShown(m.right, true);
    PlaceAt(m.right, m.rightNext);
    if (p < MailBoxWindow::kLastPage)
        SetPanel(m.rightPanel, m.right, p + 1);
    else
        PutAway(m.rightPanel);
    // A turn onto the last spread uncovers no right page, which matches how UpdateSprites draws
    // that spread at rest.
    if (p < MailBoxWindow::kLastSpread - 2) {
        SetPanel(m.rightNextPanel, m.rightNext, p + 2);
    } else {
        PutAway(m.rightNextPanel);
        SetShown(m.rightNext, false);
    }
    FirstChild(m.leftNext);
    UpdateBookRTLToPoint(m.follow);
}

// Prepares a backward turn: the leaf lies on the left page, its back shows page p - 2 (the
// cover at p = 2) and the page underneath p - 3.
void DragLeftPageToPoint(Vec2 point) {
    const int p = m.p;
    if (p <= 0) return;
    m.pageDragged = true;
    m.follow = point;
    SetPivot(m.nextClip, {1, 0.12f});
    SetPivot(m.turnClip, {0, 0.35f});

    SetShown(m.right, true);
    PlaceAt(m.right, m.leftNext);
    SetPanel(m.rightPanel, m.right, p - 1);
    FirstChild(m.right);
    SetShown(m.left, true);
    // In a backward turn left is the flap that PlaceFlap puts at the corner, so its pivot is its
    // bottom right; in a forward turn it is the flat face and pivots at the bottom left.
    SetPivot(m.left, {1, 0});
    PlaceAt(m.left, m.leftNext);
    if (p == 2)
        SetCover(m.left);
    else
        SetPanel(m.leftPanel, m.left, p - 2);
    // At p = 4 the leaf carries pages 3 and 2 and page 1 lies underneath; at p = 2 it carries page
    // 1 and the cover, with nothing underneath.
    if (p >= 3) {
        SetPanel(m.leftNextPanel, m.leftNext, p - 3);
    } else {
        PutAway(m.leftNextPanel);
        SetShown(m.leftNext, false);
    }
    FirstChild(m.rightNext);
    UpdateBookLTRToPoint(m.follow);
}

void HideLeaf() {
    SetShown(m.left, false);
    SetShown(m.right, false);
}

// Commits a finished turn. The four nodes have to leave the clips before UpdateSprites fills them,
// or the resting pages would keep hanging under a turned clip.
void Flip() {
    m.p += m.dir == FlipMode::RightToLeft ? 2 : -2;
    for (const ObjectRef* n : {&m.leftNext, &m.left, &m.right, &m.rightNext}) MoveUnder(*n, m.book);
    HideLeaf();
    UpdateSprites();
}

// Moves the corner seven eighths of the way to `target` in seven steps, then runs `then`.
void TweenTo(Vec2 target, std::function<void()> then) {
    // 0.2 / 0.025 gives 8 steps, and the loop stops at a count of 1, so 7 of them are drawn. From
    // x = -200 to -500 each step is -37.5, ending at -462.5; the callback then snaps the book to
    // rest. Steps are added to m.follow, which each UpdateCurl overwrites with the new point.
    const int steps = static_cast<int>(kReleaseTime / kReleaseEndWait);
    if (m.stepCounter <= 0) m.stepCounter = steps;
    const Vec2 step = (target - m.follow) * (1.0f / static_cast<float>(steps));
    CoroutineRunner::Start(&m, [step, then = std::move(then)]() -> Coroutine {
        while (m.stepCounter > 1) {
            UpdateCurl(m.follow + step);
            --m.stepCounter;
            co_await WaitSeconds(kReleaseStepWait);
        }
        co_await WaitSeconds(kReleaseEndWait);
        // Runs while animating is still set, so no drag can begin until the nodes are back at
        // rest.
        then();
        m.stepCounter = 0;
        m.animating = false;
    });
}

void TweenForward() {
    TweenTo(m.dir == FlipMode::RightToLeft ? m.geo.L : m.geo.R, [] {
        Flip();
        m.opening = false;
    });
}

// Leaves p as it is: the leaf returns to the corner it came from, and UpdateSprites draws the same
// spread again.
void TweenBack() {
    const bool forward = m.dir == FlipMode::RightToLeft;
    TweenTo(forward ? m.geo.R : m.geo.L, [forward] {
        UpdateSprites();
        if (forward) {
            MoveUnder(m.rightNext, m.book);
            MoveUnder(m.right, m.book);
        } else {
            MoveUnder(m.leftNext, m.book);
            MoveUnder(m.left, m.book);
        }
        HideLeaf();
        m.pageDragged = false;
    });
}

// Called when the finger lifts, when a close is asked for during a drag, and at the end of the
// opening. Clearing pageDragged first makes a second call for the same leaf do nothing.
void ReleasePage() {
    if (!m.pageDragged) return;
    m.pageDragged = false;
    if (m.animating) return;
    m.animating = true;
    if (MailBoxWindow::FallsBack(m.corner, m.dir, m.geo))
        TweenBack();
    else
        TweenForward();
}

void SetUpGeometry() {
    SceneObject* book = m.book.Get();
    if (!book) return;
    const Vec2 size = book->RectSize();
    m.geo = MailBoxWindow::Geometry::Of(size);
    // A 1000 x 600 book gets a turn clip of 1000 x 1600 and a next-page clip of 500 x 900.
    if (SceneObject* c = m.turnClip.Get()) c->SetSizeDelta({2 * m.geo.w, m.geo.H + 2 * m.geo.w});
    if (SceneObject* c = m.nextClip.Get()) c->SetSizeDelta({m.geo.w, m.geo.H + 0.6f * m.geo.w});
    const auto& env = AppEnvironment::Get();
    // Measured at each opening, so a changed screen size takes effect the next time the window is
    // shown.
    m.area = MailBoxWindow::DragAreaOf(size, {static_cast<float>(env.screenWidth), static_cast<float>(env.screenHeight)});
}

std::optional<Vec2> ToBook(Vec2 screen) {
    const SceneObject* book = m.book.Get();
    if (!book || !UIRoot::IsBuilt() || !UIRoot::Instance().uiCamera) return std::nullopt;
    const Camera* cam = UIRoot::Instance().uiCamera->GetComponent<Camera>();
    return cam ? cam->ScreenPointToLocalPointInRectangle(*book, screen) : std::nullopt;
}

// The opening turn: the cover (or the saved spread's left page) turns over along a parabola.
Coroutine StartPlay() {
    co_await WaitSeconds(0.3);
    SoundCtrl::PlayMusic(kSound);
    if (m.p >= MailBoxWindow::kLastSpread) {
        m.opening = false;  // nothing to turn; the window must not stay locked
        co_return;
    }
    const double frame = kOpeningTime / kOpeningFrames;
    const MailBoxWindow::Geometry& geo = m.geo;
    // In a 1000 x 600 book xl is 450, h is 270 and dx is 30. The corner starts at (450, -270),
    // passes (0, 0) over the binding and is last drawn at x = -420.
    const float xc = (geo.R.x + geo.L.x) / 2;
    const float xl = 0.9f * (geo.R.x - geo.L.x) / 2;
    const float h = 0.9f * std::abs(geo.R.y);
    const float dx = 2 * xl / kOpeningFrames;
    float x = xc + xl;
    DragRightPageToPoint({x, -h});
    for (int i = 0; i < kOpeningFrames; ++i) {
        const float u = (x - xc) / xl;
        UpdateBookRTLToPoint({x, -h * u * u});
        co_await WaitSeconds(frame);
        x -= dx;
    }
    // The last pose is far enough left for FallsBack to say no, so TweenForward runs, and its
    // callback is what clears opening.
    ReleasePage();
    // Only now may saved be cleared: DragRightPageToPoint reads it to put the cover on the leaf.
    // Left set, it would put the cover on every later forward turn too.
    m.saved = 0;
    // UpdateSprites fetches the cover back only at p = 2, so an opening on a later spread has to
    // return it here.
    if (SceneObject* cover = m.cover.Get(); cover && m.content.Get()) cover->SetParent(m.content.Get(), false);
}

Coroutine DelayStart() {
    co_await WaitSeconds(0.275);
    SetUpGeometry();
    HideLeaf();
    const int64_t now = TimerCtrl::GetCurTime();
    const int64_t closedFor = m.closeTime == 0 ? kBackToStart : now - m.closeTime;
    // Done before UpdateSprites, so that the entries it fills carry no old marks.
    if (closedFor >= kBackToStart) m.visited.clear();
    FilterData();
    UpdateSprites();
    SetShown(m.leftNext, false);
    PutAway(m.leftNextPanel);
    PutAway(m.rightNextPanel);
    if (closedFor >= kForgetVisited) {
        m.visited.clear();
        // Asks with 0; the refresh that costs diamonds sends 1.
        Network::LookupDailydataReq(0);
    }
    if (closedFor >= kBackToStart) {
        m.p = 0;
        m.saved = 0;
    } else if (m.saved != 0) {
        // Steps back one spread so that the opening turn lands on the saved one: closed on 6 and
        // reopened after 60 s, the book starts at 4 and turns to 6. A book closed on the cover has
        // saved = 0, stays at p = 0 and opens on 2.
        m.p = m.saved - 2;
    }
    if (SceneObject* book = m.book.Get()) {
        book->SetActive(true);
        PageNodes::ScaleIn(book);
    }
    for (const ObjectRef* n : {&m.leftNext, &m.rightNext, &m.left, &m.right})
        if (SceneObject* o = n->Get()) o->SetLocalScale(Vec3::One());
    m.openingRoutine = CoroutineRunner::Start(&m, StartPlay());
}

// Runs when the closing animation has ended. TweenBack returns nodes from the clips and redraws
// the spread for the next show. It does not change p, so saved can be taken at once without
// waiting for the tween.
void HideObj() {
    m.animating = true;  // the settling runs as a release animation
    TweenBack();
    if (MailBoxWindow* page = PageOf(); page && page->rootObject) page->rootObject->SetActive(false);
    m.saved = m.p;
    m.closing = false;
    m.count.Close();
}

Panel FindPanel(SceneObject* content, std::string_view name) {
    Panel panel;
    SceneObject* node = PageNodes::Find(content, name, MailBoxWindow::kPageName);
    panel.node = ObjectRef(node);
    panel.title = ObjectRef(PageNodes::Find(node, "Title/Text", MailBoxWindow::kPageName));
    panel.top = ObjectRef(PageNodes::Find(node, "Top", MailBoxWindow::kPageName));
    panel.bottom = ObjectRef(PageNodes::Find(node, "Bottom", MailBoxWindow::kPageName));
    // The handler receives the entry itself and reads its name at the time of the click, so one
    // binding serves whatever advert the entry shows later.
    for (SceneObject* entry : {panel.top.Get(), panel.bottom.Get()})
        UiFuncUtil::AddUIButtonOnclick(entry, [](SceneObject& e) { MailBoxWindow::ClickItem(e); });
    return panel;
}

// Must run before the first fill: SetItem renames "Top" and "Bottom", and a later search for those
// names would miss them.
void Bind(UIPage& page) {
    SceneObject* book = PageNodes::Find(page, "Book");
    auto find = [&](std::string_view path) { return ObjectRef(PageNodes::Find(book, path, MailBoxWindow::kPageName)); };
    m.book = ObjectRef(book);
    m.left = find("Left");
    m.right = find("Right");
    m.leftNext = find("LeftNext");
    m.rightNext = find("RightNext");
    m.turnClip = find("TurnPageClip");
    m.nextClip = find("NextPageClip");
    m.flipPos = find("FlipPosition");
    m.content = find("Content");
    m.cover = find("Content/FirstPanel");
    SceneObject* content = m.content.Get();
    m.leftPanel = FindPanel(content, "LeftPanel");
    m.rightPanel = FindPanel(content, "RightPanel");
    m.leftNextPanel = FindPanel(content, "LeftNextPanel");
    m.rightNextPanel = FindPanel(content, "RightNextPanel");
    PageNodes::BindClick(PageNodes::Find(page, "CloseButton"), [] { MailBoxWindow::HidePanel(); });
    PageNodes::BindClick(PageNodes::Find(page, "RefreshButton"), [] { MailBoxWindow::ClickRefreshData(); });
    m.refreshPrice = MailBoxWindow::RefreshPrice();
    PageNodes::SetText(PageNodes::Find(page, "RefreshButton/Text"), std::to_string(m.refreshPrice));
}

void RegisterGestures() {
    // The listeners are added once and stay on while the window is hidden; On_DragStart and
    // On_Drag therefore check IsActive themselves.
    if (m.registered > 0) return;
    ++m.registered;
    GestureHandlers h;
    h.On_DragStart = &MailBoxWindow::On_DragStart;
    h.On_Drag = &MailBoxWindow::On_Drag;
    h.On_DragEnd = &MailBoxWindow::On_DragEnd;
    TouchManager::DefineModule(std::string(MailBoxWindow::kPageName), std::move(h));
    TouchManager::addTouchEventListener(MailBoxWindow::kPageName);
    TouchManager::add2FingersEventListener(MailBoxWindow::kPageName);
}

}  // namespace

MailBoxWindow::MailBoxWindow()
    : UIPage("UIView/popup", "popup_common", "MailBoxWindow", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}

std::unique_ptr<MailBoxWindow> MailBoxWindow::New() { return std::make_unique<MailBoxWindow>(); }

bool MailBoxWindow::IsActive() {
    const MailBoxWindow* page = PageOf();
    return page && page->rootObject && page->rootObject->ActiveSelf();
}

void MailBoxWindow::LoadFinish(UIPage& page) {
    if (!page.rootObject) return;
    m.count.Open();
    if (!m.bound) {
        m.bound = true;
        Bind(page);
    }
    RegisterGestures();
    m.opening = true;
    page.rootObject->SetActive(true);
    // The book stays hidden until DelayStart has measured it and chosen the spread.
    SetShown(m.book, false);
    CoroutineRunner::Stop(m.openingRoutine);  // a show while opening starts the opening again
    m.openingRoutine = CoroutineRunner::Start(&m, DelayStart());
}

// Marks are dropped because their keys contain positions in the old list. During a turn only the
// list is replaced; the pages at rest are redrawn when the turn ends.
void MailBoxWindow::UpdateData() {
    m.visited.clear();
    FilterData();
    if (Built() && !TurnUnderWay()) UpdateSprites();
}

void MailBoxWindow::ClickItem(SceneObject& entry) {
    if (m.closing || m.opening) return;
    const std::string name = entry.Name();
    // Idle entries name no seller, so they are left out before SellerOf would cause a warning.
    if (name == kIdle) return;
    const std::optional<int64_t> uid = SellerOf(name);
    if (!uid) {
        logWarn("MailBoxWindow: the entry \"" + name + "\" names no seller");
        return;
    }
    HidePanel();
    // Only records the visit; the mask appears when the entry is next filled.
    m.visited.push_back(name);
    CommonUtils::VisitOtherFarmRoadsideStall(*uid);
}

void MailBoxWindow::ClickRefreshData() {
    if (m.drag || m.animating || m.closing || m.opening) return;
    // Captured by value, so the price in the dialog is the one checked and deducted on
    // confirmation. The diamond count, in contrast, is read when the player confirms.
    const int64_t price = m.refreshPrice;
    DialogData d;
    d.type = 2;
    d.title = Str("mailbook_refresh_title");
    d.content = StringConfig::ReplaceAll(Str("mailbook_refresh_msg"), "{0}", std::to_string(price));
    d.submitCB = [price] {
        // The server would refuse the refresh; the local count, which stops at 0, would stay
        // below its own.
        if (UserInfo::GetDiamondCount() < price) {
            UIPage::ShowPage(TopUpWindow::kPageName, &TopUpWindow::LoadFinish, TopUpWindow::kDiamondTab);
            return;
        }
        Network::LookupDailydataReq(1);
        CommonUtils::DeductionConsume(ConsumeList{{kDiamond, price}});
    };
    DialogPanel::Show(std::move(d));
}

// During a drag a close request only releases the leaf, and the window stays open. It is ignored
// while the book opens, a leaf settles or a close is already running, since HideObj starts a tween
// of its own on the same nodes.
void MailBoxWindow::HidePanel() {
    if (m.opening) return;
    if (m.drag) {
        ReleasePage();
        return;
    }
    if (m.animating || m.pageDragged || m.closing || !m.count.Counted()) return;
    m.closing = true;
    m.dragStart.reset();
    m.closeTime = TimerCtrl::GetCurTime();
    PageNodes::ScaleOut(m.book.Get(), [] { HideObj(); });
}

// ---- gestures ------------------------------------------------------------------------------

void MailBoxWindow::On_DragStart(const Gesture& gesture) {
    if (m.animating || m.drag || m.opening || m.closing || !IsActive()) return;
    for (const Panel* panel : {&m.leftPanel, &m.rightPanel, &m.leftNextPanel, &m.rightNextPanel})
        for (const ObjectRef* entry : {&panel->top, &panel->bottom})
            if (SceneObject* e = entry->Get())
                if (auto* button = e->GetComponent<UIButton>()) button->ButtonRest();
    const Vec2 pos = gesture.position;
    if (!m.area.Contains(pos)) return;
    if (!m.dragStart) {
        m.dragStart = pos;
        // The half of the book where the drag starts decides the direction: the right half turns
        // forward, the left half backward.
        m.dir = pos.x >= m.area.centreX ? FlipMode::RightToLeft : FlipMode::LeftToRight;
    } else {
        m.dir = m.dragStart->x - pos.x > 0 ? FlipMode::LeftToRight : FlipMode::RightToLeft;
    }
    m.drag = true;
}

void MailBoxWindow::On_Drag(const Gesture& gesture) {
    // A running release animation owns the leaf until it ends.
    if (!IsActive() || m.opening || !m.drag || m.animating) return;
    // Plays the sound once per drag, although this handler runs for each movement; On_DragEnd arms
    // it again.
    if (m.soundArmed) {
        m.soundArmed = false;
        SoundCtrl::PlayMusic(kSound);
    }
    const std::optional<Vec2> point = ToBook(gesture.position);
    if (!point) return;
    // The leaf is prepared again at each movement, with the same p, so the panels always match the
    // current list and spread.
    if (m.dir == FlipMode::RightToLeft)
        DragRightPageToPoint(*point);
    else
        DragLeftPageToPoint(*point);
}

// Does not ask whether the window is active, so a drag cut short by hiding still clears its flags
// and cannot block the next one.
void MailBoxWindow::On_DragEnd(const Gesture&) {
    if (!m.drag) return;
    m.soundArmed = true;
    ReleasePage();
    m.dragStart.reset();
    m.drag = false;
}

// ---- geometry ------------------------------------------------------------------------------

MailBoxWindow::Geometry MailBoxWindow::Geometry::Of(Vec2 bookSize) {
    // The origin is the book's centre. For 1000 x 600, the binding runs from S (0, -300) to T (0,
    // 300), the outer bottom corners are R (500, -300) and L (-500, -300), radius1 is 500 and
    // radius2, the page's diagonal, about 781.
    Geometry g;
    g.w = bookSize.x / 2;
    g.H = bookSize.y;
    g.S = {0, -g.H / 2};
    g.T = {0, g.H / 2};
    g.R = {g.w, -g.H / 2};
    g.L = {-g.w, -g.H / 2};
    g.radius1 = Distance(g.S, g.R);
    g.radius2 = std::sqrt(g.w * g.w + g.H * g.H);
    return g;
}

Vec2 MailBoxWindow::ConstrainCorner(Vec2 f, const Geometry& geo) {
    Vec2 c = f;
    // A page corner cannot be farther from the foot of the binding than the page is wide: in a
    // 1000 x 600 book (600, -300) is pulled in to (500, -300). This also keeps the fold on the
    // turning page's side of the binding.
    if (Distance(f, geo.S) >= geo.radius1) {
        const float a = std::atan2(f.y - geo.S.y, f.x - geo.S.x);
        c = geo.S + Vec2{std::cos(a), std::sin(a)} * geo.radius1;
    }
    // Nor can it be farther from the top of the binding than the page's diagonal. This test takes
    // the result of the first one, so the order matters.
    if (Distance(c, geo.T) > geo.radius2) {
        const float a = std::atan2(c.y - geo.T.y, c.x - geo.T.x);
        c = geo.T + Vec2{std::cos(a), std::sin(a)} * geo.radius2;
    }
    return c;
}

MailBoxWindow::Fold MailBoxWindow::FoldOf(Vec2 C, Vec2 K, const Geometry& geo) {
    // The fold is the perpendicular bisector of C and K, and t1 is where it meets the bottom edge.
    // With K = (500, -300) and C = (300, -100), t0 is (400, -200) and x1 is 400 - 100 = 300, so t1
    // is (300, -300), 200 away from both points. The angle from t0 to t1 is -135.
    const Vec2 t0 = (C + K) * 0.5f;
    const float dy = K.y - t0.y, dx = K.x - t0.x;
    const float b = std::atan2(dy, dx);
    float x1 = t0.x - dy * std::tan(b);
    // With the corner straight above K, tan b is unbounded: the fold is held a few page
    // widths out, on K's side of the binding.
    const float reach = kFoldReach * geo.w;
    if (K.x < geo.S.x)
        x1 = std::clamp(std::isfinite(x1) ? x1 : geo.S.x - reach, geo.S.x - reach, geo.S.x);
    else
        x1 = std::clamp(std::isfinite(x1) ? x1 : geo.S.x + reach, geo.S.x, geo.S.x + reach);
    const Vec2 t1{x1, geo.S.y};
    return {Deg(std::atan2(t1.y - t0.y, t1.x - t0.x)), t1};
}

bool MailBoxWindow::FallsBack(Vec2 C, FlipMode mode, const Geometry& geo) {
    const float dL = Distance(C, geo.L), dR = Distance(C, geo.R);
    // The leaf falls back while its distance to the starting corner is under 0.4 of the distance
    // to the other one. Along the bottom edge of a book 1000 wide, that is a move of less than
    // about 286.
    return mode == FlipMode::RightToLeft ? dR < 0.4f * dL : 0.4f * dR > dL;
}

MailBoxWindow::DragArea MailBoxWindow::DragAreaOf(Vec2 bookSize, Vec2 screen) {
    // Scales the book from design units to pixels: on a 2668 x 1500 screen both factors are 2, so
    // a 1000 x 600 book covers x 334 to 2334 and y 150 to 1350, with its centre at x = 1334.
    const float sx = screen.x / kDesignWidth, sy = screen.y / kDesignHeight;
    const float wp = bookSize.x * sx, hp = bookSize.y * sy;
    DragArea a;
    a.left = (screen.x - wp) / 2;
    a.right = a.left + wp;
    a.bottom = (screen.y - hp) / 2;
    a.top = a.bottom + hp;
    a.centreX = a.left + wp / 2;
    return a;
}

std::optional<int64_t> MailBoxWindow::SellerOf(std::string_view name) {
    const std::size_t cut = name.find('_');
    // "7001_5top" gives 7001. A name without an underscore, with nothing before it, or with a
    // number that is not positive gives no seller.
    if (cut == std::string_view::npos || cut == 0) return std::nullopt;
    const std::optional<int64_t> uid = PageNodes::WholeNumber(name.substr(0, cut));
    if (!uid || *uid <= 0) return std::nullopt;
    return uid;
}

int64_t MailBoxWindow::RefreshPrice() {
    const KeyValueRecord& r = RoadsideShopInfo::GetInfoByKey("adrefreshcost");
    const std::string text = r.value ? r.value->AsText() : std::string();
    if (const std::optional<int64_t> price = RoadsideShopInfo::PriceField(text)) return *price;
    logWarn("MailBoxWindow: \"adrefreshcost\" (\"" + text + "\") has no price as its second field; the price is 0");
    // With a price of 0 the diamond check in ClickRefreshData does not stop the refresh, and the
    // deduction is 0.
    return 0;
}

// ---- state ---------------------------------------------------------------------------------

int MailBoxWindow::CurrentPage() { return m.p; }
int MailBoxWindow::SavedPage() { return m.saved; }
bool MailBoxWindow::Opening() { return m.opening; }
bool MailBoxWindow::DragInProgress() { return m.drag; }
bool MailBoxWindow::PageDragged() { return m.pageDragged; }
bool MailBoxWindow::Animating() { return m.animating; }
MailBoxWindow::FlipMode MailBoxWindow::Direction() { return m.dir; }
Vec2 MailBoxWindow::Corner() { return m.corner; }
const MailBoxWindow::Geometry& MailBoxWindow::BookGeometry() { return m.geo; }
const MailBoxWindow::DragArea& MailBoxWindow::Area() { return m.area; }
const std::vector<AdshopItem>& MailBoxWindow::ShownList() { return m.shown; }
const std::vector<std::string>& MailBoxWindow::Visited() { return m.visited; }
