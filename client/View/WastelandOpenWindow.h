#pragma once
// The opening of a wasteland plot: what it costs, a diamond purchase for each missing material
// that can be bought, and the confirm that opens the plot. Opening sends RemoveObstacleReq with
// the plot's map object id, clears the plot from the map, takes the materials and closes; a
// refusal by the server undoes nothing.
//
// A material with `buy_price` 0 is special: it shows in the one special slot without a buy
// button (of several, the slot shows the last). The confirm is enabled only when every
// material is enough and the plot has its record and wasteland row.
//
// While open the window counts once in the farm scene's pop-up counter.
//
// Page: folder "UIView/popup", bundle "popup_common", asset "WastelandOpenWindow", layer PopUp;
// nodes under "Content": "CloseBtn", "SpecialItem" ("Icon", "Count", "Tick"), "Materials" (the
// rows, each "Icon", "Count", "Tick" and "BuyBtn" with "Price"), "ConfirmBtn".
#include <cstdint>
#include <memory>
#include <string_view>

#include "Controller/UIPage.h"
#include "Data/ListText.h"
#include "View/PageNodes.h"
#include "platform/SceneGraph.h"

class WastelandOpenWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "WastelandOpenWindow";

    WastelandOpenWindow();
    static std::unique_ptr<WastelandOpenWindow> New();
    static WastelandOpenWindow* Instance();
    static bool IsActive();

    void Awake() override {}
    static void LoadFinish(UIPage& page);

    void RefreshContent();
    void MaterialItemBuyClick(SceneObject& buyButton);
    void OpenWasteland();
    void HidePanel();

    std::int64_t PlotId() const { return m_plotId; }

private:
    SceneObject* Node(std::string_view path) const;
    void OnShow();
    void HideObj();
    // The plot's materials, or nothing without its record or wasteland row (logged).
    const ConsumeList* Costs() const;

    bool m_bound = false;
    PageNodes::PopupCount m_count;
    bool m_isClosing = false;
    std::int64_t m_plotId = 0;
    ObjectRef m_content;
};
