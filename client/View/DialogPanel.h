#pragma once
// The confirm dialog. Stand-in until the dialog page is built: showing it changes nothing on
// screen; the page data is what callers hand over.
#include <functional>
#include <string>

class UIPage;

struct DialogData {
    int type = 2;  // 1: one confirm button; otherwise submit, cancel and close
    std::string title;
    std::string content;
    std::function<void()> submitCB;
    std::function<void()> cancelCB;
    std::function<void()> confirmlCB;
};

class DialogPanel {
public:
    // The show callback of the dialog page.
    static void LoadFinish(UIPage& page);
};
