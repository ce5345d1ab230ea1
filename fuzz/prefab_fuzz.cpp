// Fuzzes the prefab documents: the input is one prefab file. It is instantiated twice under a
// scene root (the second from the cached template), cloned, read back the ways the client
// reads a scene (dump, draw order, a touch, layout), then destroyed with its root.
//
// Checked: a valid prefab always gives an instance; every instance is a tree (each child's
// parent is the node that holds it, no node met twice); the refs a prefab names by path point
// into their own copy; after the destroy nothing of it resolves and the scene is empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/AssetLoader.h"
#include "platform/HostLoop.h"
#include "platform/PlatformLog.h"
#include "platform/SceneGraph.h"

namespace {

[[noreturn]] void Fail(const std::string& why) {
    PlatformLog::Write(PlatformLog::Level::Error, "prefab_fuzz: " + why);
    std::abort();
}

// Walks the subtree: a tree whose parent links agree, each node once. Collects the ids.
void Walk(const SceneObject& node, std::unordered_set<std::uint64_t>& seen, std::vector<std::uint64_t>& ids) {
    if (!seen.insert(node.Id()).second) Fail("a node is met twice");
    ids.push_back(node.Id());
    if (SceneGraph::Resolve(node.Id()) != &node) Fail("a node does not resolve to itself");
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        const SceneObject* child = node.Child(i);
        if (!child || child->Parent() != &node) Fail("a child's parent is not the node holding it");
        if (child->SiblingIndex() != static_cast<int>(i)) Fail("a child's sibling index is wrong");
        Walk(*child, seen, ids);
    }
}

// A ref of a component in the instance must lead into the instance (or nowhere).
void CheckRef(const ObjectRef& ref, const SceneObject& instance) {
    if (ref.id == 0) return;
    const SceneObject* target = ref.Get();
    if (target && !target->IsChildOf(instance)) Fail("a ref leads out of its instance");
}

void CheckRefs(const SceneObject& node, const SceneObject& instance) {
    if (const Canvas* c = node.GetComponent<Canvas>()) {
        CheckRef(c->renderCamera, instance);
        (void)c->RenderCamera();
    }
    if (const ScrollView* s = node.GetComponent<ScrollView>()) CheckRef(s->content, instance);
    for (std::size_t i = 0; i < node.ChildCount(); ++i) CheckRefs(*node.Child(i), instance);
}

std::vector<std::uint64_t> CheckInstance(const SceneObject& instance, const SceneObject& parent) {
    if (instance.Parent() != &parent) Fail("the instance is not under its parent");
    std::unordered_set<std::uint64_t> seen;
    std::vector<std::uint64_t> ids;
    Walk(instance, seen, ids);
    CheckRefs(instance, instance);
    return ids;
}

// What the client reads of objects on screen: positions, rectangles, draw order, a touch.
void ReadBack(SceneObject& node) {
    (void)node.WorldPosition();
    (void)node.LossyScale();
    (void)node.ActiveInHierarchy();
    (void)node.Path();
    if (node.HasRect()) {
        (void)node.RectSize();
        (void)node.OffsetMin();
        (void)node.OffsetMax();
    }
    if (const Text* t = node.GetComponent<Text>()) (void)t->PreferredWidth();
    (void)SceneGraph::SortingOrderOf(node);
    for (std::size_t i = 0; i < node.ChildCount(); ++i) ReadBack(*node.Child(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        PlatformLog::SetEcho(std::getenv("PREFAB_FUZZ_LOG") != nullptr);
        return true;
    }();
    (void)quiet;

    AssetLoader::Asset asset;
    asset.name = "Fuzzed";
    asset.bundle = "fuzz";
    asset.kind = AssetLoader::AssetKind::Prefab;
    asset.bytes = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);

    const bool valid = SceneGraph::ParsePrefab(*asset.bytes, "fuzz/Fuzzed") != nullptr;
    SceneObject& root = SceneGraph::Create("SceneRoot");
    SceneObject* first = SceneGraph::Instantiate(asset, &root);
    SceneObject* second = SceneGraph::Instantiate(asset, &root);
    if (valid != (first != nullptr) || valid != (second != nullptr)) Fail("a valid prefab gave no instance, or the reverse");

    std::vector<std::uint64_t> ids;
    if (first) {
        if (first->Name() != "Fuzzed") Fail("the instance is not named after its asset");
        ids = CheckInstance(*first, root);
        const auto more = CheckInstance(*second, root);
        if (more.size() != ids.size()) Fail("two instances of one prefab differ in size");
        ids.insert(ids.end(), more.begin(), more.end());
        SceneObject& copy = SceneGraph::Clone(*first, &root);
        const auto copied = CheckInstance(copy, root);
        if (copied.size() != more.size()) Fail("a clone differs in size");
        ids.insert(ids.end(), copied.begin(), copied.end());

        ReadBack(root);
        (void)SceneGraph::Dump(root);
        (void)SceneGraph::DrawOrder();
        (void)SceneGraph::RaycastUI(Vec2{10, 10});
        (void)SceneGraph::CompareDrawOrder(*first, copy);
        // A part of the instance moved, then destroyed before its whole.
        if (first->ChildCount() > 0) {
            SceneObject* child = first->Child(first->ChildCount() - 1);
            child->SetParent(second, true);
            SceneGraph::Destroy(child);
        }
    }

    SceneGraph::Destroy(&root);
    for (std::uint64_t id : ids)
        if (SceneGraph::Resolve(id)) Fail("a destroyed object still resolves");
    HostLoop::StepFrames(1);  // the end of the pass frees what was destroyed
    SceneGraph::CollectDestroyed();
    if (SceneGraph::RootCount() != 0) Fail("the scene is not empty after the destroy");
    SceneGraph::Reset();  // the cached template goes with the input
    return 0;
}
