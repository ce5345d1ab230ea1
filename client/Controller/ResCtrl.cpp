/*
 * Turns a prefab request into a named scene object by one of two routes that meet in `Arrive`. In
 * debug mode the local path is built and read on the spot; otherwise the bundle loader gets a
 * closure that owns the callback, the extra value and the failure handler until the assets come
 * in.
 */
#include "Controller/ResCtrl.h"

#include "Common/functions.h"
#include "platform/AssetLoader.h"
#include "platform/SceneGraph.h"

namespace ResCtrl {
namespace {

void Arrive(const AssetLoader::Asset& asset, const LoadCallback& callback, const std::any& extra,
            const FailCallback& failed) {
    SceneObject* instance = SceneGraph::Instantiate(asset);
    if (!instance) {
        logError("[ResCtrl] prefab could not be instantiated: " + asset.bundle + "/" + asset.name);
        if (failed) failed();
        return;
    }
    // Named before the callback runs, so the receiver can already go by the prefab name.
    instance->SetName(asset.name);
    if (callback) callback(instance, extra);
}

}  // namespace

std::string LocalPath(std::string_view foldername, std::string_view bundlename, std::string_view assetname) {
    std::string path;
    if (!foldername.empty()) {
        path.append(foldername);
        path += '/';
    }
    path.append(bundlename);
    path += '/';
    path.append(assetname);
    return path;
}

void LoadAsset(std::string_view foldername, std::string_view bundlename, std::string_view assetname,
               LoadCallback callback, std::any extra, FailCallback failed) {
    if (AssetLoader::IsDebug()) {
        auto asset = AssetLoader::LoadLocal(AssetLoader::AssetKind::Prefab, LocalPath(foldername, bundlename, assetname));
        if (!asset) return;  // logged by the loader
        // The local load was asked for by path, so the plain asset name is put in here; `Arrive`
        // names the instance after it.
        asset->name = std::string(assetname);
        Arrive(*asset, callback, extra, failed);
        return;
    }
    // Each request keeps its own callback and extra value, so concurrent loads of one asset
    // name all complete.
    AssetLoader::Load(AssetLoader::AssetKind::Prefab, bundlename, assetname,
                      [callback = std::move(callback), extra = std::move(extra), failed = std::move(failed)](
                          const std::vector<AssetLoader::Asset>& assets) {
                          if (assets.empty()) return;
                          Arrive(assets.front(), callback, extra, failed);
                      });
}

}  // namespace ResCtrl
