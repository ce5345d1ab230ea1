#pragma once
// The icon cache: one sprite per item or configuration id, so that screens show an icon by id
// without loading anything. The textures load strictly one after another, in queue order.
//
// Ids are kept as decimal text: the number 21040 and the text "21040" are one entry. A later
// icon under the same id replaces the earlier one. In debug mode an icon is loaded at once.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/UiFuncUtil.h"

namespace IconCtrl {

inline constexpr std::int64_t kDecorateTypeIconBase = 21040;  // decoration category n: 21040 + n

// Queues the six decoration-category icons (21040 to 21045).
void Init();
// Queues the texture `texname` of bundle `bundlename` as the icon of `id`.
void LoadIcon(std::string_view id, std::string_view foldername, std::string_view bundlename, std::string_view texname);
void LoadIcon(std::int64_t id, std::string_view foldername, std::string_view bundlename, std::string_view texname);
// The cached sprite (of the whole texture) of the id, or null while it has not loaded (or was never queued).
const Sprite* GetIconById(std::string_view id);
const Sprite* GetIconById(std::int64_t id);

// Requests waiting behind the one being loaded, the latter included.
std::size_t QueueLength();
std::size_t CachedCount();

void Reset();

}  // namespace IconCtrl
