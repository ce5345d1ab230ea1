#pragma once
// Stands for the currency store in tests (register it as "TopUpWindow"): records the tab each
// show asked for (-1 for page data that is no tab).
#include <any>
#include <memory>
#include <vector>

#include "Controller/UIPage.h"

class StoreProbe : public UIPage {
public:
    StoreProbe() : UIPage("UIView/popup", "popup_common", "DialogPanel", UIType::PopUp, UIMode::NeedBack, UICollider::None) {}
    static std::unique_ptr<StoreProbe> New() { return std::make_unique<StoreProbe>(); }
    void Refresh() override {
        const int* tab = std::any_cast<int>(&m_data);
        tabs.push_back(tab ? *tab : -1);
    }
    std::vector<int> tabs;
};
