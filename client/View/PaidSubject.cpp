/*
 * Settles at the press what a paid pop-up charges, and runs the follow-up once its subject no
 * longer holds.
 */
#include "View/PaidSubject.h"

#include <algorithm>
#include <string>

#include "Common/functions.h"

std::optional<std::int64_t> PaidSubject::PriceNow(std::int64_t shown) const {
    if (!check) return shown;
    const std::optional<std::int64_t> now = check(shown);
    if (!now) return std::nullopt;
    // A check that works out -5 gives a price of 0, never a negative payment.
    return std::max<std::int64_t>(*now, 0);
}

std::function<std::optional<std::int64_t>(std::int64_t)> PaidSubject::While(std::function<bool()> holds) {
    // `holds` runs at each check, not here, and must not be empty: calling an empty std::function
    // throws.
    return [holds = std::move(holds)](std::int64_t shown) {
        return holds() ? std::optional<std::int64_t>(shown) : std::nullopt;
    };
}

void PaidSubject::Refused(const char* popup) const {
    log(std::string(popup) + ": what the payment was for has changed; nothing is paid or sent");
    if (gone) {
        auto then = gone;  // a copy: it may show a pop-up that replaces this one's data
        then();
    }
}
