#pragma once
// Every screen is a page: one prefab, loaded once, shown by name for the rest of the run.
//
// A page class derives from UIPage, has exactly one instance for the run, and is known to the
// registry by its class name (which can differ from its prefab's asset name). `ShowPage` is the
// one way to open a screen: the first call creates the page and starts loading its prefab;
// calls made while the prefab is loading only replace the page data and callback; once the
// prefab has arrived every call re-activates the root object, runs `Refresh` and then the
// callback. Pages close themselves by deactivating their root object; the framework never
// hides, destroys or clears a page, so a closed page keeps its page data.
//
// The prefab load is asynchronous (in debug mode it completes inside `ShowPage`): callers must
// not expect the callback to have run when `ShowPage` returns, nor one callback run per call.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SceneObject;

// The layer of a page: the layer root its root object is placed under.
enum class UIType { FarmScene = 100, FullScreen = 1, PopUp = 2, Tips = 3, None = 4 };
// Stored with each page; showing a page never hides or re-shows another one.
enum class UIMode { DoNothing = 1, HideOther = 2, NeedBack = 3, NoNeedBack = 4 };
// Stored with each page; no blocking background is added for any page.
enum class UICollider { None = 1, Normal = 2, WithBg = 3 };

class UIPage {
public:
    using ShowCallback = std::function<void(UIPage&)>;
    // Makes a page class's single instance; called once per run, by the registry.
    using Factory = std::function<std::unique_ptr<UIPage>()>;

    // The base constructor (`New` of the base): `name` is the asset name; nothing loaded yet.
    UIPage(std::string foldername, std::string bundlename, std::string assetname, UIType uiType, UIMode mode,
           UICollider collider);
    virtual ~UIPage();
    UIPage(const UIPage&) = delete;
    UIPage& operator=(const UIPage&) = delete;

    // Opens the page registered under `pageName` (a page class's name). A name without a page
    // class is logged and nothing is shown.
    static void ShowPage(std::string_view pageName, ShowCallback callback = {}, std::any pageData = {});

    // Makes a page class known by name (loading its screen module). A later registration of
    // the same name replaces the factory as long as the page has not been created yet.
    static void RegisterClass(std::string_view pageName, Factory factory);
    template <class Page>
    static void RegisterClass(std::string_view pageName) {
        RegisterClass(pageName, [] { return std::unique_ptr<UIPage>(Page::New()); });
    }
    static bool IsClassKnown(std::string_view pageName);
    // The registered page of that name, or null while it has not been shown yet.
    static UIPage* FindPage(std::string_view pageName);
    template <class Page>
    static Page* FindPage(std::string_view pageName) {
        return dynamic_cast<Page*>(FindPage(pageName));
    }

    // Called once, after the prefab has arrived and before the first Refresh.
    virtual void Awake() {}
    // Called on every show, after the root object is active and before the show callback.
    virtual void Refresh() {}
    // Activates the root object.
    void Active();

    // Host notices delivered through the page's behaviour on its root object.
    virtual void OnDisable() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // True while the root object exists and is active.
    bool IsOpen() const;

    std::string foldername;  // folder among the local resources (debug mode)
    std::string name;        // name of the page's scene object: the asset name
    UIType uiType;
    UIMode mode;
    UICollider collider;
    std::string bundlename;
    std::string assetname;
    bool isLoadingAsset = false;
    SceneObject* rootObject = nullptr;  // owned by the scene graph; pages are never destroyed
    SceneObject* transform = nullptr;   // the root object's transform (the same object)
    ShowCallback isAsyncCalled;         // the show callback of the most recent ShowPage
    std::any m_data;                    // the page data of the most recent ShowPage
    bool hasPageBehaviour = false;      // the host's notices reach this page

private:
    std::string m_key;  // the registry key (class name), by which a pending load finds its page again
    void Show();
    void ShowDetail();
    void OnPrefabArrived(SceneObject* object);
    void AnchorUIObject(SceneObject* object);
};

// The host's page notices: the root object named `objectName` was disabled, or the application
// was paused or resumed. Each reaches the page whose root object carries that name.
namespace PageBehaviour {
void DeliverDisable(std::string_view objectName);
void DeliverApplicationPause(bool paused);
}  // namespace PageBehaviour
