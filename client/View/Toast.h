#pragma once
// The banner toast. Until the toast page is built the text is written to the log only.
#include <string_view>

class Toast {
public:
    // Shows a text as the banner toast.
    static void ShowToastText(std::string_view text);
};
