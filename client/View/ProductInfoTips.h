#pragma once
// The press-and-hold tip: while a finger holds an item icon, a recipe, a seed, a locked item,
// an achievement or a search filter, a small panel explains it; the release hides it. One page
// holds the panels; each show picks one (the current panel), fills it from the tables and the
// backpack and places it next to the finger or above the pressed element. It is not counted as
// a pop-up and has no open or close animation.
//
// Page: folder "UIView/popup", bundle "popup_common", asset "ProductInfoTips", layer PopUp;
// panels "ProcessMaterialInfo" (Title, StorageCount, Tips, MaterialsPanel with rows of Icon and
// Num), "ProductInfo" (Name, Desc, Tips), "CropPlantInfo" (Name, Tips, Price/Num,
// Price/GoldIcon), "UnlockInfo" (Tips, Name) and "DescInfo" (Tips).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/UIPage.h"
#include "platform/SceneGraph.h"
#include "platform/VectorMath.h"

// The kind of tip and what `id` and `pos` of the page data are for it.
enum class ProductTipType {
    ProcessMaterialInfo = 1,  // a workshop product's recipe; pos: anchored point
    ProductInfo = 2,          // an item; pos: world position of the pressed element
    CropPlantInfo = 3,        // a crop to plant (CropTree id); pos: anchored point
    UnlockInfo = 4,           // a locked item or building; pos: anchored point
    AchievementDesc = 5,      // an achievement; pos: world position of the pressed element
    DescInfo = 6,             // a finished text in `desc`; pos: world position
};

// The page data, built by the caller. An anchored point is on the 1334 x 750 canvas with its
// origin at the screen centre (x right, y up); only x and y of `pos` are used for it.
struct ProductTipData {
    ProductTipType type = ProductTipType::ProductInfo;
    std::int64_t id = 0;
    Vec3 pos;
    std::string desc;
};

class ProductInfoTips : public UIPage {
public:
    static constexpr std::string_view kPageName = "ProductInfoTips";
    static constexpr float kHalfWidth = 667;   // half the reference screen
    static constexpr float kHalfHeight = 375;
    static constexpr std::string_view kRed = "<color=#ff0000>";
    static constexpr std::string_view kColorEnd = "</color>";

    ProductInfoTips();
    static std::unique_ptr<ProductInfoTips> New();

    // Shows the tip: ShowPage("ProductInfoTips", LoadFinish, data). Callers do this on the
    // pointer-down of a pressable icon.
    static void Show(ProductTipData data);
    static void LoadFinish(UIPage& page);
    // Hides the tip (on release); nothing before the first show. A release while the page is
    // still loading cancels the show that the load would make.
    static void HideObj();
    // Places the current panel next to an anchored point; nothing before the first show. The
    // action panel calls it on every drag step.
    static void SetPos(Vec2 anchoredPoint);

    // The placement rule: where a panel of that size goes for the point. Above the point when
    // there is room (its lower edge 20 over it, 10 to the right); else to its right, or to its
    // left, at the point's height but never out at the top.
    static Vec2 Placement(Vec2 point, Vec2 panelSize);

    // The panel of the latest show (null before the first show).
    SceneObject* CurrentPanel() const { return m_current.Get(); }

private:
    void OnShow();
    void ShowPanel(SceneObject* panel);
    void FillRecipe(const ProductTipData& d);
    void FillItem(const ProductTipData& d);
    void FillCrop(const ProductTipData& d);
    void FillLocked(const ProductTipData& d);
    void FillAchievement(const ProductTipData& d);
    void FillText(const ProductTipData& d);
    SceneObject* Row(std::size_t i);
    SceneObject* Node(const ObjectRef& panel, std::string_view path) const;

    bool m_found = false;
    bool m_releasedWhileLoading = false;
    Vec3 m_restPosition;
    ObjectRef m_recipe, m_item, m_crop, m_unlock, m_desc, m_current;
    ObjectRef m_rowsParent;
};
