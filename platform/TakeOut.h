#pragma once
// Removing callbacks from a service's list without re-entering the removal.
//
// A callback's captures may, as they are destroyed, remove other entries of the same service
// (a Subscription, a ScopedCoroutine, a tween id held by a model the callback keeps alive).
// So the doomed entries are first moved out of the list, which is whole again when the caller
// lets the returned vector go.
#include <algorithm>
#include <iterator>
#include <vector>

namespace TakeOut {

// Moves the elements for which `doomed` is true out of `list`, keeping the order of the rest.
template <typename T, typename Pred>
[[nodiscard]] std::vector<T> Where(std::vector<T>& list, Pred doomed) {
    auto keep = std::stable_partition(list.begin(), list.end(), [&](const T& e) { return !doomed(e); });
    std::vector<T> out(std::make_move_iterator(keep), std::make_move_iterator(list.end()));
    list.erase(keep, list.end());
    return out;
}

// The whole list, leaving it empty.
template <typename T>
[[nodiscard]] T All(T& list) {
    T out = std::move(list);
    list.clear();
    return out;
}

}  // namespace TakeOut
