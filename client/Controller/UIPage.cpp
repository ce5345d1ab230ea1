#include "Controller/UIPage.h"

#include <map>

#include "Common/functions.h"
#include "Controller/ResCtrl.h"
#include "Controller/UIRoot.h"
#include "platform/SceneGraph.h"

namespace {

// Page class name -> the factory of its single instance: the screen modules loaded so far.
std::map<std::string, UIPage::Factory, std::less<>>& Classes() {
    static std::map<std::string, UIPage::Factory, std::less<>> classes;
    return classes;
}

}  // namespace

UIPage::UIPage(std::string foldername_, std::string bundlename_, std::string assetname_, UIType uiType_,
               UIMode mode_, UICollider collider_)
    : foldername(std::move(foldername_)),
      name(assetname_),
      uiType(uiType_),
      mode(mode_),
      collider(collider_),
      bundlename(std::move(bundlename_)),
      assetname(std::move(assetname_)) {}

UIPage::~UIPage() = default;

void UIPage::RegisterClass(std::string_view pageName, Factory factory) {
    Classes().insert_or_assign(std::string(pageName), std::move(factory));
}

bool UIPage::IsClassKnown(std::string_view pageName) { return Classes().contains(pageName); }

UIPage* UIPage::FindPage(std::string_view pageName) {
    if (!UIRoot::IsBuilt()) return nullptr;
    auto& pages = UIRoot::Instance().allPages;
    auto it = pages.find(pageName);
    return it == pages.end() ? nullptr : it->second.get();
}

void UIPage::ShowPage(std::string_view pageName, ShowCallback callback, std::any pageData) {
    auto& pages = UIRoot::Instance().allPages;
    auto it = pages.find(pageName);
    if (it == pages.end()) {
        auto cls = Classes().find(pageName);
        std::unique_ptr<UIPage> page;
        if (cls != Classes().end() && cls->second) page = cls->second();
        if (!page) {
            log("[UI] show page error with :" + std::string(pageName) + " maybe null instance.");
            return;
        }
        page->m_key = std::string(pageName);
        it = pages.emplace(std::string(pageName), std::move(page)).first;
    }
    UIPage& page = *it->second;
    page.m_data = std::move(pageData);
    page.isAsyncCalled = std::move(callback);
    page.Show();
}

void UIPage::Show() {
    if (isLoadingAsset) return;  // the pending load shows the page with the newest data and callback
    if (!rootObject) {
        isLoadingAsset = true;
        ResCtrl::LoadAsset(
            foldername, bundlename, assetname,
            [key = m_key](SceneObject* object, const std::any&) {
                // Look the page up again: the registry may have been dropped meanwhile.
                if (UIPage* page = FindPage(key)) page->OnPrefabArrived(object);
            },
            {},
            [key = m_key] {
                // A prefab that cannot be made: the page is not loading any more, so a later
                // show tries again instead of waiting for the run.
                if (UIPage* page = FindPage(key); page && !page->rootObject) page->isLoadingAsset = false;
            });
        return;
    }
    ShowDetail();
}

void UIPage::OnPrefabArrived(SceneObject* object) {
    if (!isLoadingAsset || rootObject) {
        // Not the load this page is waiting for (one started before the registry was rebuilt).
        if (object) SceneGraph::Destroy(object);
        return;
    }
    isLoadingAsset = false;
    if (!object) {
        logError("[UI] page prefab arrived without an object: " + assetname);
        return;
    }
    AnchorUIObject(object);
    hasPageBehaviour = true;
    object->SetName(name);
    Awake();
    ShowDetail();
}

void UIPage::AnchorUIObject(SceneObject* object) {
    if (!object) return;
    rootObject = object;
    transform = object;
    SceneObject* parent = UIRoot::Instance().LayerRoot(uiType);
    if (!parent) return;  // UIType::None: the object stays where it was created
    if (object->HasRect()) {
        Vec3 anchored = object->AnchoredPosition3D();
        Vec2 size = object->SizeDelta();
        Vec3 scale = object->LocalScale();
        object->SetParent(parent, false);
        object->SetAnchoredPosition3D(anchored);
        object->SetSizeDelta(size);
        object->SetLocalScale(scale);
    } else {
        Vec3 position = object->LocalPosition();
        Vec3 scale = object->LocalScale();
        object->SetParent(parent, false);
        object->SetLocalPosition(position);
        object->SetLocalScale(scale);
    }
}

void UIPage::ShowDetail() {
    Active();
    Refresh();
    if (isAsyncCalled) {
        // The callback may show this page again, which replaces isAsyncCalled: run a copy.
        ShowCallback callback = isAsyncCalled;
        callback(*this);
    }
}

void UIPage::Active() {
    if (rootObject) rootObject->SetActive(true);
}

bool UIPage::IsOpen() const { return rootObject && rootObject->ActiveSelf(); }

namespace PageBehaviour {

void DeliverDisable(std::string_view objectName) {
    if (!UIRoot::IsBuilt()) return;
    for (auto& [key, page] : UIRoot::Instance().allPages)
        if (page->hasPageBehaviour && page->rootObject && page->rootObject->Name() == objectName) page->OnDisable();
}

void DeliverApplicationPause(bool paused) {
    if (!UIRoot::IsBuilt()) return;
    for (auto& [key, page] : UIRoot::Instance().allPages)
        if (page->hasPageBehaviour) page->OnApplicationPause(paused);
}

}  // namespace PageBehaviour
