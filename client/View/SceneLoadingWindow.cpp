/*
 * Runs a progress screen in two stages: a show fills the bar to half while the tip reads
 * "connecting", then ShowLoadingTips sends it on to full. CloseWindow waits for the full bar
 * before it hides the page and runs the follow-up step. A refused look-up reply closes the page
 * early and drops that step. The slider's value is the shared state: the icon's position and the
 * decision to close are both read from it.
 */
#include "View/SceneLoadingWindow.h"

#include "Common/farm_pb.h"
#include "Common/functions.h"
#include "Data/StringConfig.h"
#include "Logic/Network.h"
#include "platform/MessageBuffer.h"
#include "View/PageNodes.h"
#include "platform/SceneTweens.h"

namespace {

// The bar rests at this value until ShowLoadingTips, so a close requested earlier keeps waiting.
constexpr float kConnectingFill = 0.5f;
constexpr double kFillSeconds = 0.5;
constexpr double kFollowSeconds = 0.01;
// Slightly under 1, so a bar that stops a rounding error short of full still counts as full.
constexpr float kClosedAt = 0.99f;
constexpr double kCloseStepSeconds = 0.1;

}  // namespace

SceneLoadingWindow::SceneLoadingWindow()
    : UIPage("UIView/popup", "sceneLoadingWindow", "SceneLoadingWindow", UIType::PopUp, UIMode::DoNothing,
             UICollider::None) {}

std::unique_ptr<SceneLoadingWindow> SceneLoadingWindow::New() { return std::make_unique<SceneLoadingWindow>(); }

void SceneLoadingWindow::Show(SceneLoadingData data) {
    if (!UIPage::IsClassKnown(kPageName)) UIPage::RegisterClass<SceneLoadingWindow>(kPageName);
    UIPage::ShowPage(kPageName, &SceneLoadingWindow::LoadFinish, std::move(data));
}

// Gives the page only once OnShow has bound its widgets, so the static entry points do nothing
// before the first show. A hidden page is still returned; IsUp also checks that it is open.
SceneLoadingWindow* SceneLoadingWindow::Shown() {
    auto* self = UIPage::FindPage<SceneLoadingWindow>(kPageName);
    return self && self->m_everShown ? self : nullptr;
}

bool SceneLoadingWindow::IsUp() {
    const SceneLoadingWindow* self = Shown();
    return self && self->IsOpen();
}

float SceneLoadingWindow::BarValue() const {
    SceneObject* slider = m_slider.Get();
    Slider* s = slider ? slider->GetComponent<Slider>() : nullptr;
    return s ? s->Value() : 0.0f;
}

void SceneLoadingWindow::LoadFinish(UIPage& page) {
    if (auto* self = dynamic_cast<SceneLoadingWindow*>(&page)) self->OnShow();
}

void SceneLoadingWindow::OnShow() {
    if (!rootObject) return;
    rootObject->SetActive(true);
    rootObject->SetAsLastSibling();
    // Widgets are looked up and the bar measured on the first show only; later shows reuse both.
    if (!m_everShown) {
        m_everShown = true;
        SceneObject* progress = PageNodes::Find(*this, "LoadProgress");
        m_tips = ObjectRef(PageNodes::Find(progress, "Tips", assetname));
        m_slider = ObjectRef(PageNodes::Find(progress, "Slider", assetname));
        m_icon = ObjectRef(PageNodes::Find(progress, "Icon", assetname));
        if (SceneObject* slider = m_slider.Get()) m_barWidth = slider->RectSize().x;
    }
    if (SceneObject* icon = m_icon.Get()) icon->SetAnchoredPosition(Vec2{0, 0});
    PageNodes::SetText(m_tips.Get(), StringConfig::GetStringByKey("connecting"));
    if (SceneObject* slider = m_slider.Get()) {
        // A tween left from an earlier show would go on moving the bar after the reset to 0.
        TweenService::KillTarget(slider);
        if (Slider* s = slider->GetComponent<Slider>()) s->SetValue(0);
        SceneTweens::SliderValue(*slider, kConnectingFill, kFillSeconds);
    }
    // Subscribed before cb runs, so a reply to a request cb sends is heard. Hide ends the
    // subscription, and the next show renews it.
    if (!m_lookupReplies.Active())
        m_lookupReplies = EventHub::Subscription(Network::MessageEventName(farm_pb::cmdLookupOtherdataRsp),
                                                 [this](const EventArgs& args) { OnLookupReply(args); });
    const auto* data = std::any_cast<SceneLoadingData>(&m_data);
    if (data && data->cb) {
        // Called through a copy, because a nested show replaces m_data and with it the stored
        // function.
        auto cb = data->cb;  // it may show the screen again
        cb(data->uid);
    }
    StartFollower();
}

void SceneLoadingWindow::StartFollower() {
    if (m_follower.Running()) return;
    m_follower = CoroutineRunner::ScopedCoroutine(CoroutineRunner::Start(this, [this]() -> Coroutine {
        for (;;) {
            FollowIcon();
            co_await WaitSeconds(kFollowSeconds);
        }
    }));
}

void SceneLoadingWindow::StopFollower() { m_follower.Reset(); }

// Places the icon at the bar's filled end: with a width of 400 and a value of 0.5, x is 200.
void SceneLoadingWindow::FollowIcon() {
    if (SceneObject* icon = m_icon.Get()) icon->SetAnchoredPosition(Vec2{m_barWidth * BarValue(), 0});
}

void SceneLoadingWindow::ShowLoadingTips() {
    SceneLoadingWindow* self = Shown();
    if (!self) return;  // the first farm build after login runs without the screen
    PageNodes::SetText(self->m_tips.Get(), StringConfig::GetStringByKey("loading"));
    if (SceneObject* slider = self->m_slider.Get()) {
        // The first tween may still be running towards 0.5; the new one continues from wherever
        // the bar stands.
        TweenService::KillTarget(slider);
        SceneTweens::SliderValue(*slider, 1.0f, kFillSeconds);
    }
}

void SceneLoadingWindow::CloseWindow() {
    SceneLoadingWindow* self = Shown();
    if (!self) return;
    // A bar already full, as a finished close leaves it, hides the page without running callBack;
    // only the waiting path below runs it.
    if (self->BarValue() >= kClosedAt) {
        self->Hide();
        return;
    }
    if (self->m_closeWait.Running()) return;  // a close is already waiting for the bar
    self->m_closeWait = CoroutineRunner::ScopedCoroutine(CoroutineRunner::Start(self, [self]() -> Coroutine {
        while (self->BarValue() < kClosedAt) co_await WaitSeconds(kCloseStepSeconds);
        // The bar may be at 0.99 here, so the follower stops first and the icon is then set to the
        // full width.
        self->StopFollower();
        if (SceneObject* icon = self->m_icon.Get()) icon->SetAnchoredPosition(Vec2{self->m_barWidth, 0});
        self->Hide();
        // The page data of the latest show.
        const auto* data = std::any_cast<SceneLoadingData>(&self->m_data);
        if (data && data->callBack) {
            // Copied for the same reason as cb in OnShow: the step may show the screen again.
            auto callBack = data->callBack;
            callBack();
        }
    }));
}

void SceneLoadingWindow::CloseOnFailure() {
    SceneLoadingWindow* self = Shown();
    if (!self || !self->IsOpen()) return;
    // A close still waiting would otherwise hide the page again and run callBack once a later show
    // filled the bar.
    self->m_closeWait.Reset();
    self->Hide();
    // The step after the close belongs to the visit that failed: a later rebuild, which finds
    // the bar short of full and so waits for it, must not run it.
    if (auto* data = std::any_cast<SceneLoadingData>(&self->m_data)) data->callBack = nullptr;
}

void SceneLoadingWindow::Hide() {
    StopFollower();
    m_lookupReplies.Reset();
    // The slider keeps the value it had reached, which CloseWindow reads even while the page is
    // hidden.
    if (SceneObject* slider = m_slider.Get()) TweenService::KillTarget(slider);
    if (rootObject) rootObject->SetActive(false);
}

void SceneLoadingWindow::OnLookupReply(const EventArgs& args) {
    MessageBuffer* buf = EventHub::Arg<MessageBuffer*>(args, 0, nullptr);
    if (!buf) return;
    // The whole payload, whatever the reply's own handler has read of it already.
    farm_pb::LookupOtherdataRsp rsp;
    const std::string_view bytes = buf->Bytes();
    // An unreadable payload is ignored and the screen stays up.
    if (!rsp.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return;
    // A result of 0 changes nothing here; the screen then stays until CloseWindow.
    if (rsp.result() != 0) {
        logWarn("SceneLoadingWindow: farm look-up failed (" + std::to_string(rsp.result()) + "); closing");
        CloseOnFailure();
    }
}
