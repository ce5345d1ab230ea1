#pragma once
// Loads a prefab by folder, bundle and asset name, instantiates it and hands the new object,
// named after the prefab, to a callback with the caller's extra value.
//
// In debug mode the prefab comes at once from the local resources ("BundleData/" + folder +
// "/" + bundle + "/" + asset, or "BundleData/" + bundle + "/" + asset without a folder) and the
// callback runs before LoadAsset returns. Otherwise the bundle load is asynchronous and the
// callback runs on a later pass. Every request is answered on its own: two pending loads of
// one asset name each get their own instance and their own extra value. A prefab that cannot
// be found or read is logged and no callback runs; one that arrives but cannot be instantiated
// is logged and runs `failed` (when given) instead, so its caller can try again later.
#include <any>
#include <functional>
#include <string>
#include <string_view>

class SceneObject;

namespace ResCtrl {

using LoadCallback = std::function<void(SceneObject* instance, const std::any& extra)>;
using FailCallback = std::function<void()>;

void LoadAsset(std::string_view foldername, std::string_view bundlename, std::string_view assetname,
               LoadCallback callback, std::any extra = {}, FailCallback failed = {});

// The local-resource path of a prefab below "BundleData/" (debug mode).
std::string LocalPath(std::string_view foldername, std::string_view bundlename, std::string_view assetname);

}  // namespace ResCtrl
