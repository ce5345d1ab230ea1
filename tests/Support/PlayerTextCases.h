#pragma once
// Other players' names that hold markup, for the screens that show them: each must come out
// on screen as it stands, never shaping the text around it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/SceneGraph.h"

namespace PlayerTextCases {

inline constexpr std::array<std::string_view, 6> kMarkupNames = {
    "<color=red>x</color>", "<b>", "<size=99>", "a</noparse><i>b", "<<i>>", "{1}",
};

// What the player sees of a node's text ("<no text>" without one).
inline std::string Shown(const SceneObject* node) {
    const Text* t = node ? node->GetComponent<Text>() : nullptr;
    return t ? t->ShownText() : "<no text>";
}

// The node shows `name` as it stands: whole, or (a name fitted to its width) its first
// characters and "...".
inline ::testing::AssertionResult ShowsName(const SceneObject* node, std::string_view name) {
    const std::string shown = Shown(node);
    if (shown == name) return ::testing::AssertionSuccess();
    constexpr std::string_view kCut = "...";
    if (shown.size() > kCut.size() && shown.ends_with(kCut) &&
        name.starts_with(std::string_view(shown).substr(0, shown.size() - kCut.size())))
        return ::testing::AssertionSuccess() << "fitted: " << shown;
    return ::testing::AssertionFailure() << "shows \"" << shown << "\" for \"" << name << "\"";
}

}  // namespace PlayerTextCases
