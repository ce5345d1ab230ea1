/*
 * Null-tolerant steps over scene nodes: a page looks a node up by path and hands the result
 * straight to a setter, tween or binder, which does nothing for null, so one missing prefab node
 * costs a log entry and its own effect. Text templates pass through one shared fill, with escaping
 * chosen by the caller. Lists grow by cloning their first child and shrink by hiding rows. Apart
 * from each PopupCount's own flag nothing is remembered here; state lives in the nodes, the tween
 * service and the farm scene's counter.
 */
#include "View/PageNodes.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "Common/functions.h"
#include "Controller/IconCtrl.h"
#include "Controller/UIPage.h"
#include "Controller/UIRoot.h"
#include "View/MainScene.h"
#include "platform/SceneGraph.h"
#include "platform/SceneTweens.h"
#include "platform/UiFuncUtil.h"
#include "platform/UiWidgets.h"

namespace PageNodes {

// A null parent takes the same path as a missing child: logged, then null returned.
SceneObject* Find(const SceneObject* parent, std::string_view path, std::string_view pageName) {
    SceneObject* node = parent ? parent->Find(path) : nullptr;
    if (!node) logError(std::string(pageName) + ": node \"" + std::string(path) + "\" missing in the prefab");
    return node;
}

SceneObject* Find(const UIPage& page, std::string_view path) { return Find(page.rootObject, path, page.assetname); }

void SetText(SceneObject* node, std::string_view text) {
    if (!node) return;
    if (Text* t = node->GetComponent<Text>()) t->text = std::string(text);
}

void SetPlayerText(SceneObject* node, std::string_view text) {
    if (!node) return;
    if (Text* t = node->GetComponent<Text>()) t->SetPlainText(text);
}

namespace {

// The one-pass fill of FillText and FillPlayerText: each value escaped or as it stands.
std::string Fill(std::string_view text, std::initializer_list<std::string_view> values, bool escape) {
    // Traced: "{0}/{1}" with the values "a{1}" and "b" gives "a{1}/b", because only `text` is
    // scanned and never `out`.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '{') {
            // `k` stops after at most three digits, so `index` stays below 1000 and cannot
            // overflow; "{0001}" is left as literal text.
            std::size_t k = i + 1, index = 0;
            while (k < text.size() && k - i <= 3 && text[k] >= '0' && text[k] <= '9') index = index * 10 + (text[k++] - '0');
            // The first test rejects "{}", which has no digit and would otherwise pass as index 0.
            if (k > i + 1 && k < text.size() && text[k] == '}' && index < values.size()) {
                const std::string_view value = values.begin()[index];
                if (escape) out += Text::EscapeMarkup(value);
                else out += value;
                i = k + 1;
                continue;
            }
        }
        // An unmatched brace is copied alone and the scan resumes right behind it, so "{{0}" still
        // fills its inner placeholder.
        out += text[i++];
    }
    return out;
}

}  // namespace

std::string FillText(std::string_view text, std::initializer_list<std::string_view> values) {
    return Fill(text, values, false);
}

std::string FillPlayerText(std::string_view text, std::initializer_list<std::string_view> values) {
    return Fill(text, values, true);
}

void SetTextNaming(SceneObject* node, std::string_view text, std::initializer_list<std::string_view> values) {
    if (!node) return;
    if (Text* t = node->GetComponent<Text>()) t->SetRichText(FillPlayerText(text, values));
}

// from_chars takes no leading space or plus sign and reports a number beyond 64 bits as an error;
// comparing `end` with the text's end rejects trailing characters.
std::optional<std::int64_t> WholeNumber(std::string_view text) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<std::vector<std::int64_t>> NameNumbers(std::string_view name) {
    std::vector<std::int64_t> out;
    while (true) {
        const std::size_t cut = name.find('_');
        // Without a further '_' `cut` is npos and substr takes the whole rest. An empty part, as
        // in "12_" or "1__2", is no number and voids the entire result.
        const std::optional<std::int64_t> v = WholeNumber(name.substr(0, cut));
        if (!v) return std::nullopt;
        out.push_back(*v);
        if (cut == std::string_view::npos) return out;
        name.remove_prefix(cut + 1);
    }
}

void SetActive(SceneObject* node, bool on) {
    if (node) node->SetActive(on);
}

void SetSprite(SceneObject* node, std::string_view sprite) {
    if (!node) return;
    if (Image* img = node->GetComponent<Image>()) img->sprite = std::string(sprite);
}

void SetIcon(SceneObject* node, std::int64_t id) {
    const Sprite* s = IconCtrl::GetIconById(id);
    SetSprite(node, s ? s->name : std::string_view{});
}

std::string OwnNeedText(std::int64_t own, std::int64_t need) {
    const std::string owned = std::to_string(own);
    // The parentheses keep the need outside the choice: 3 of 5 gives a red 3 followed by "/5",
    // while 5 of 5 stays uncoloured.
    return (own >= need ? owned : "<color=#ff0000>" + owned + "</color>") + "/" + std::to_string(need);
}

void SetGrey(SceneObject* node, bool grey) {
    if (!node) return;
    if (Image* img = node->GetComponent<Image>())
        img->material = std::string(grey ? MainScene::GetGrayImgMaterial() : MainScene::GetDefaultImgMaterial());
}

Vec2 ScreenPoint(const SceneObject* node) {
    if (!node || !UIRoot::IsBuilt() || !UIRoot::Instance().uiCamera) return {};
    const Camera* cam = UIRoot::Instance().uiCamera->GetComponent<Camera>();
    if (!cam) return {};
    const Vec3 p = cam->WorldToScreenPoint(node->WorldPosition());
    return {p.x, p.y};
}

std::optional<ScreenRect> ScreenRectAt(const SceneObject* node, Vec2 anchoredPosition) {
    if (!node || !node->HasRect() || !UIRoot::IsBuilt() || !UIRoot::Instance().uiCamera) return std::nullopt;
    const Camera* cam = UIRoot::Instance().uiCamera->GetComponent<Camera>();
    if (!cam) return std::nullopt;
    // The rest of the way to the anchored position, in world space.
    const Vec2 d = anchoredPosition - node->AnchoredPosition();
    const SceneObject* parent = node->Parent();
    // Subtracting the transformed origin cancels the parent's position and leaves its rotation and
    // scale: under a parent scaled by 2, a remaining 10 units become 20 in world space.
    const Vec3 shift =
        parent ? parent->TransformPoint({d.x, d.y, 0}) - parent->TransformPoint({0, 0, 0}) : Vec3{d.x, d.y, 0};
    const Vec2 min = node->RectMin(), size = node->RectSize();
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 of `corner` picks left or right, bit 1 bottom or top, so 0 to 3 visit all four
        // corners.
        const Vec3 local{min.x + (corner & 1 ? size.x : 0), min.y + (corner & 2 ? size.y : 0), 0};
        const Vec3 s = cam->WorldToScreenPoint(node->TransformPoint(local) + shift);
        // Corner 0 seeds the bounds, the others widen them; all four are needed because a rotated
        // node's extremes can lie at any corner.
        x0 = corner ? std::min(x0, s.x) : s.x;
        x1 = corner ? std::max(x1, s.x) : s.x;
        y0 = corner ? std::min(y0, s.y) : s.y;
        y1 = corner ? std::max(y1, s.y) : s.y;
    }
    return ScreenRect{x0, y0, x1 - x0, y1 - y0};
}

void ScaleIn(SceneObject* node) {
    if (!node) return;
    // A closing still running must end first, or it would keep shrinking the node against this
    // opening.
    TweenService::KillTarget(node);
    node->SetLocalScale(Vec3{0, 0, 0});
    SceneTweens::Scale(*node, Vec3::One(), 0.3, TweenService::Ease::OutBack);
}

void ScaleOut(SceneObject* node, std::function<void()> done) {
    if (!node) {
        // A missing node must not swallow the callback, since the caller's closing continues
        // there.
        if (done) done();
        return;
    }
    TweenService::KillTarget(node);
    SceneTweens::Scale(*node, Vec3{0, 0, 0}, 0.3, TweenService::Ease::InBack, std::move(done));
}

void PopupCount::Open() {
    // The flag pairs each increase with one decrease; without it, showing an open page twice would
    // leave the shared counter raised after its close.
    if (m_counted) return;
    MainScene::IncreasePopWindowIndex();
    m_counted = true;
}

bool PopupCount::Close() {
    if (!m_counted) return false;
    MainScene::DecreasePopWindowIndex();
    m_counted = false;
    return true;
}

SceneObject& CopyRow(const SceneObject& templ, SceneObject* parent, bool atOrigin) {
    SceneObject& row = SceneGraph::Clone(templ, parent);
    row.SetLocalScale(Vec3::One());
    if (atOrigin) row.SetLocalPosition(Vec3{});
    return row;
}

// Growth relies on CopyRow appending: with only the template present, index 2 adds two copies and
// returns the second. Existing rows are reused as they are, including hidden ones, so the caller
// must refill and show them.
SceneObject* ListRow(SceneObject* list, std::size_t index, bool atOrigin) {
    if (!list || list->ChildCount() == 0) return nullptr;
    while (list->ChildCount() <= index) CopyRow(*list->Child(0), list, atOrigin);
    return list->Child(index);
}

void HideRowsFrom(SceneObject* list, std::size_t index) {
    if (!list) return;
    // Rows are hidden and not destroyed, so a later ListRow finds them again; index 0 hides the
    // template too.
    for (; index < list->ChildCount(); ++index) list->Child(index)->SetActive(false);
}

void BindClick(SceneObject* node, std::function<void()> onClick) {
    if (!node) return;
    UiFuncUtil::AddUIButtonOnclick(node, [fn = std::move(onClick)](SceneObject&) {
        if (fn) fn();
    });
}

void BindPress(SceneObject* node, std::function<void(SceneObject&)> onDown, std::function<void(SceneObject&)> onUp) {
    if (!node) return;
    auto& b = node->GetOrAddComponent<UIButton>();
    b.addPointerDown(std::move(onDown));
    b.addPointerRelease(std::move(onUp));
}

}  // namespace PageNodes
