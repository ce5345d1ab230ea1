#pragma once
// The banner toast and the dispatcher of the rising toasts.
//
// The banner is a one-line message on the tips layer: it slides up into place (from 60 units
// below, in 0.2 s) and hides 3 s after its latest show; a text arriving while it is up replaces
// the text, slides in again and restarts the 3 s. It is the error channel of the system: every
// failed server reply shows its text there. The rising toasts belong to the farm scene (at a
// map point) and to the HUD (over an interface element); `ShowToast` forwards to them.
//
// Page: folder "UIView", bundle "tips", asset "Toast", layer Tips; nodes: the root (it slides)
// and the text "Tips".
#include <memory>
#include <string>
#include <string_view>

#include "Controller/UIPage.h"
#include "platform/CoroutineRunner.h"
#include "platform/VectorMath.h"

// The kind of a rising toast.
enum class ToastKind { Scene = 1, Interface = 2 };

class Toast : public UIPage {
public:
    static constexpr std::string_view kPageName = "Toast";
    Toast();
    static std::unique_ptr<Toast> New();

    // Shows the banner with the text (also written to the information log). An empty text
    // shows an empty banner.
    static void ShowToastText(std::string_view text);
    // The banner text: the last text given to ShowToastText.
    static const std::string& BannerText();

    // A rising toast of the kind: Scene at a map point (the offset is not used), Interface at
    // an element's world position shifted by the offset in anchored units. Other kinds show
    // nothing.
    static void ShowToast(ToastKind kind, Vec3 position, std::string_view text, Vec2 offset = {});

    // Places and animates the banner on every show.
    void Refresh() override;

private:
    CoroutineRunner::ScopedCoroutine m_hide;
};
