#pragma once
// The storage: what the farm's storage holds under four tabs, how full it is against the
// capacity of its level, and the upgrade to the next level for a list of materials (missing
// ones bought with diamonds one at a time). The upgrade sends LevelupWarehouseReq, takes the
// materials and raises the level at once; the reply's level is not read.
//
// The storage holds every backpack entry outside the ids 10000 to 20000 (the currencies); an
// entry is listed under a tab of its kind when its item is unlocked or its amount is above 0:
// "All" every kind, "Crop" 2201 and 2203, "Processed" 3101, 3102 and 3108, "Material" 3106 and
// 3107. At the last level (no next record) or a level without materials the upgrade page lists
// none and its button is grey and inert. A missing or zero capacity draws the slider full.
//
// While open the window counts once in the farm scene's pop-up counter.
//
// Page: folder "UIView/popup", bundle "storagewindow", asset "StorageWindow", layer PopUp; nodes
// under "Content": "CloseButton", "Capacity" ("CapacityContent", "Slider"), "StorageContent"
// ("Tabs" with the four tabs, each with "Focus"; the rows under "List", each "Icon" and "Num";
// "OpenUpgradeBtn"), "UpgradeContent" (the rows under "Materials", each "Icon", "Num",
// "Satisfy" and "BuyBtn" with "MoneyCount"; "UpgradeBtn" with "Text"; "ReturnBtn").
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "Controller/UIPage.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"

class StorageWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "StorageWindow";
    static constexpr int kContentsPage = 1, kUpgradePage = 2;

    StorageWindow();
    static std::unique_ptr<StorageWindow> New();
    static StorageWindow* Instance();
    static bool IsActive();

    void Awake() override {}
    static void LoadFinish(UIPage& page);

    // Whether a stored item belongs to the storage (not a currency id) and to the tab.
    static bool IsStored(std::int64_t itemId);
    static bool TabHolds(std::string_view tab, std::int64_t itemId);
    // The tab's entries (item id, amount), largest amount first.
    static std::vector<std::pair<std::int64_t, std::int64_t>> TabEntries(std::string_view tab);

    void ShowStorageContent();
    void TabItemClick(SceneObject& tab);
    void ShowUpgradeContent();
    void ShowMaterialsContent();
    void MaterialItemBuyClick(SceneObject& buyButton);
    void UpgradeBtnClick();
    void HidePanel();

private:
    SceneObject* Node(std::string_view path) const;
    void OnShow();
    void Bind();
    void ShowCapacity();

    bool m_bound = false;
    PageNodes::PopupCount m_count;
    bool m_isClosing = false;
    ObjectRef m_content, m_curTab, m_firstTab;
};
