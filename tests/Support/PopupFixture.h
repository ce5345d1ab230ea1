#pragma once
// A fixture for the shared pop-ups: the assets tree of the repository (the real prefabs), the
// asynchronous loader, the manual clock, and every runtime service started afresh.
#include <gtest/gtest.h>

#include <string_view>

class SceneObject;

class PopupFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs passes of the loop until the given seconds of loop time have gone by.
    static void Advance(double seconds);
    // A node by path ("PopUpRoot/DialogPanel/Panel") from the UI root, or null.
    static SceneObject* Node(std::string_view path);
    static bool Shown(std::string_view path);  // active in the hierarchy
    static std::string TextOf(std::string_view path);
    // Clicks the node's button; false when there was nothing to click.
    static bool Click(std::string_view path);
};
