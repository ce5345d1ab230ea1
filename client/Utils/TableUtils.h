#pragma once
// Small list helpers.
#include <algorithm>
#include <memory>
#include <vector>

namespace TableUtils {

// Removes the last element equal to `value`, at most one; a list without it is left as it is.
// Records held by pointer compare by identity (the pointer), as the object lists hold them.
template <typename T, typename V>
void RemoveItemByValue(std::vector<T>& list, const V& value) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (*it == value) {
            list.erase(std::next(it).base());
            return;
        }
    }
}

// An absent list is ignored.
template <typename T, typename V>
void RemoveItemByValue(std::vector<T>* list, const V& value) {
    if (list) RemoveItemByValue(*list, value);
}

}  // namespace TableUtils
