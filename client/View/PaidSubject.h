#pragma once
// The subject of a paid pop-up: what the player agreed to pay for (a crop still growing, a
// listing still on sale, a cool-down still running, an order still in its slot). A pop-up that
// takes money or sends a paid operation asks its check at the press, before anything is taken,
// credited or sent: a subject that changed while the pop-up stood open is not paid for.
//
// Used by the buy pop-up (`MaterialBuyData::subject`) and the confirm dialog
// (`DialogData::subject`), the same way in both.
#include <cstdint>
#include <functional>
#include <optional>

struct PaidSubject {
    // Given the price the pop-up shows, the price to pay now: the same where the price is fixed,
    // priced again where it runs down with time (0 once the subject costs nothing), or nothing
    // when the subject no longer holds (sold, filled, expired, finished, gone from the farm).
    std::function<std::optional<std::int64_t>(std::int64_t shown)> check;
    // Run after a failed check, once the pop-up has closed: the screen under it shows the
    // subject as it is now.
    std::function<void()> gone;

    // The check of a subject at a fixed price: it holds, at the price shown, while `holds` says so.
    static std::function<std::optional<std::int64_t>(std::int64_t)> While(std::function<bool()> holds);

    // The price at the press, or nothing when the subject no longer holds. A pop-up without a
    // check pays the price it shows.
    std::optional<std::int64_t> PriceNow(std::int64_t shown) const;
    // The pop-up has closed on a failed check: logs who refused and runs `gone`.
    void Refused(const char* popup) const;
};
