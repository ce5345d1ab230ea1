/*
 * Gives each test fresh runtime services over the repository's assets, and lets it look at and
 * click the UI by node path. The lookups all go through Node and accept a missing node, so a test
 * can ask about a page that is not up.
 */
#include "Support/PopupFixture.h"

#include "Controller/UIRoot.h"
#include "platform/AssetLoader.h"
#include "platform/CoroutineRunner.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"
#include "platform/TweenService.h"

void PopupFixture::SetUp() {
    // The loop keeps running across tests: the asset loader keeps its pump through a Reset.
    AssetLoader::Reset();
    AssetLoader::SetRoot(FARM_SOURCE_DIR "/assets");
    AssetLoader::SetDebug(false);
    PlatformLog::StartCapture();
}

// The UI root, coroutines and tweens may refer to scene nodes, so they go before the scene graph.
// Log capture stops last and still covers the resets.
void PopupFixture::TearDown() {
    UIRoot::Reset();
    CoroutineRunner::Reset();
    TweenService::Reset();
    SceneGraph::Reset();
    AssetLoader::Reset();
    PlatformLog::StopCapture();
}

void PopupFixture::Advance(double seconds) { HostLoop::AdvanceSeconds(seconds); }

SceneObject* PopupFixture::Node(std::string_view path) {
    if (!UIRoot::IsBuilt()) return nullptr;
    return UIRoot::Instance().root ? UIRoot::Instance().root->Find(std::string("UICamera/") + std::string(path))
                                   : nullptr;
}

bool PopupFixture::Shown(std::string_view path) {
    SceneObject* n = Node(path);
    return n && n->ActiveInHierarchy();
}

// A missing node and a node without a Text both give "<no text>", which keeps them apart from a
// text that is empty.
std::string PopupFixture::TextOf(std::string_view path) {
    SceneObject* n = Node(path);
    Text* t = n ? n->GetComponent<Text>() : nullptr;
    return t ? t->text : std::string("<no text>");
}

bool PopupFixture::Click(std::string_view path) {
    SceneObject* n = Node(path);
    Button* b = n ? n->GetComponent<Button>() : nullptr;
    return b && b->Click();
}
