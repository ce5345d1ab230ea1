#!/usr/bin/env python3
"""Placeholder art for the sample assets.

Writes, for every record of the configuration tables in assets/BundleData/data_common:
  - its icon as a small PNG at BundleData/Sprites/<icon_bundle>/<icon>.png, and
  - its farm model as a prefab at BundleData/<model_bundle>/<model>.json, with the children the
    client reads for its kind (model_prefab below: looks, joints, tap and clearing areas),
and adds every spawn pool the records name ("belong_pool") to the pool list, with its pool
prefab at BundleData/Prefabs/pool/<pool>.json. Existing icons and pool prefabs are left as they
are; model prefabs follow their record and are rewritten when it changes.

Run it again after the tables gain records:  python3 scripts/make_sample_art.py
"""
import glob
import json
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "BundleData")


def png(width, height, rgba):
    raw = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def write_new(path, data):
    if os.path.exists(path):
        return False
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    return True


def write_changed(path, data):
    if os.path.exists(path) and open(path, "rb").read() == data:
        return False
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    return True


def image(name, sprite, active=True):
    node = {"name": name, "components": [{"type": "Image", "sprite": sprite, "raycastTarget": False}]}
    if not active:
        node["active"] = False
    return node


def skeleton(name, sprite, freeze=True):
    node = image(name, sprite)
    node["components"].append({"type": "SkeletonAnimator", "animation": "idle", "loop": True, "freeze": freeze})
    return node


def icon_points(n):
    """ "DepositPoints": n hidden icon images in a row above the object."""
    return {"name": "DepositPoints",
            "children": [image("point_%d" % k, "", active=False) | {"rect": {"anchoredPosition": [50 * k - 25 * (n + 1), 200],
                                                                             "size": [44, 44]}}
                         for k in range(1, n + 1)]}


def tree_parts(r, model):
    """A fruit tree: "Normal" (fruit k of stage s drawn by the slots s_k_1 and s_k_2), "CutDown",
    "Help", the friend badge "Player", and per stage the fruits' tap rectangles in "HarvestArea"
    (counts from `v2`, then 4 for the stage after the last harvest)."""
    counts = [int(c) for c in str(r.get("v2") or "").split("|") if c.strip().isdigit()] + [4]
    stages = [{"name": "stage_%d" % s,
               "children": [{"name": "fruit_%d" % k, "rect": {"anchoredPosition": [44 * k - 22 * (n + 1), 130], "size": [40, 40]}}
                            for k in range(1, n + 1)]}
              for s, n in enumerate(counts, 1)]
    return [skeleton("Normal", model, freeze=False), dict(skeleton("CutDown", model + "_cut"), active=False),
            image("Help", "tree_help", active=False),
            {"name": "Player", "active": False,
             "children": [image("Icon", ""), {"name": "Text", "components": [{"type": "Text", "text": "", "fontSize": 18}]}]},
            {"name": "HarvestArea", "children": stages}]


def move_points(r, w, h, span):
    """A field's one point at its centre; a pen's W x H points in point order: point k in column
    ceil(k / H) (1: the anchor column, then leftwards) and row (k - 1) % H + 1 (1: the anchor row)."""
    if str(r.get("id")) == "2101001":
        return [{"name": "1", "position": span["anchoredPosition"] + [0]}]
    points = []
    for k in range(1, w * h + 1):
        dx, dy = -((k - 1) // h), (k - 1) % h
        points.append({"name": str(k), "position": [60 * (dx + dy), 30 * (dy - dx), 0]})
    return points


def model_prefab(r):
    """The prefab of a farm model. The footprint's cells lie left-back and right-back of the anchor
    cell, whose centre is the object's origin: x from -60 width to 60 height, y from -30 up."""
    model, kind = str(r["model"]), str(r.get("type", ""))
    w, h = max(1, int(r.get("width") or 1)), max(1, int(r.get("height") or 1))
    span = {"anchoredPosition": [30 * (h - w), 15 * (w + h) - 30], "size": [60 * (w + h), 30 * (w + h)]}
    prefab = {"name": model, "rect": {"size": [60 * (w + h), 30 * (w + h) + 100]}, "children": []}
    kids = prefab["children"]
    if kind == "2104":  # decorations: fence joints or water shapes
        kids.append(skeleton("model", model, freeze=int(r.get("isfreeze") or 0) != 0))
        if int(r.get("connect_type") or 0) == 1:
            kids += [skeleton("model_right", model + "_right"), skeleton("model_left", model + "_left")]
        elif int(r.get("connect_type") or 0) == 2:
            kids += [image("model_%d" % k, "%s_%d" % (model, k), active=k == 1) for k in range(1, 17)]
    elif kind == "2302":  # obstacles: the normal and the clearing look
        kids += [image("model", model), image("model_clear", model + "_clear", active=False),
                 {"name": "ClearArea", "rect": span}]
    elif kind == "2301" and int(r["id"]) == 2301005:  # the mine: its blast and five ore icons
        mine = skeleton("model", model, freeze=False)
        mine["children"] = [image("E_scene_mineral", model + "_blast", active=False)]
        kids += [mine, icon_points(5)]
    elif kind == "2301" and int(r["id"]) == 2301011:  # the buyers' selling area: a habitat of the scene
        kids += [skeleton("model", model, freeze=False), {"name": "Root"},
                 {"name": "MovePoints", "children": move_points(r, w, h, span)}]
    elif kind == "2301":  # fixed scene buildings
        kids.append(skeleton("model", model, freeze=False))
    elif kind == "2303":  # wasteland parcels: tinted as a whole
        kids += [image("ground", model), image("border", model + "_border")]
    elif kind == "2103":  # fruit trees
        kids += tree_parts(r, model)
    elif kind == "2102":  # workshops (their construction site is the pooled "BuildingCD")
        kids += [skeleton("model", model, freeze=False), icon_points(9),
                 {"name": "OpenEffectPos", "position": [0, 30 * (w + h) + 40, 0]}]
    elif kind == "2101":  # pens and fields: the ground, the dependants' "Root" and their move points
        kids.append(skeleton("model", model))
        if r.get("coloranim") and "fence" in str(r["coloranim"]).split(";"):
            kids.append(skeleton("fence", model + "_fence"))
        kids += [{"name": "Root"}, {"name": "MovePoints", "children": move_points(r, w, h, span)}]
    elif kind == "2202":  # animals: one look child per action that `show_v1` maps, the first shown
        looks = [e.split("|", 1) for e in str(r.get("show_v1") or "").split(";") if "|" in e]
        names = list(dict.fromkeys(child for _, child in looks))
        kids += [dict(skeleton(child, "%s_%s" % (model, child), freeze=False), **({} if k == 0 else {"active": False}))
                 for k, child in enumerate(names)]
    elif kind == "3105":  # planted crops: the growing looks and the harvest
        return {"name": model, "rect": prefab["rect"],
                "children": [skeleton("Normal", model, freeze=False),
                             dict(skeleton("Harvest", model + "_harvest", freeze=False), active=False)]}
    else:
        prefab = {"name": model, "position": [0, 0, 0],
                  "components": [{"type": "Image", "sprite": model, "raycastTarget": False}]}
        return prefab
    kids += [{"name": "ClickArea", "children": [{"name": "area", "rect": span}]},
             {"name": "SectorPos", "position": [0, 30 * (w + h), 0]}]
    return prefab


def main():
    icons, models, pools = set(), {}, set()
    for table in sorted(glob.glob(os.path.join(ROOT, "data_common", "*.json"))):
        try:
            records = json.load(open(table, encoding="utf-8"))
        except ValueError:
            continue
        if not isinstance(records, list):
            continue
        for r in records:
            if not isinstance(r, dict):
                continue
            if r.get("icon") and r.get("icon_bundle"):
                icons.add((str(r["icon_bundle"]), str(r["icon"])))
            if r.get("model") and r.get("model_bundle"):
                models.setdefault((str(r["model_bundle"]), str(r["model"])), r)
                if r.get("belong_pool"):
                    pools.add(str(r["belong_pool"]))
    made = 0
    for bundle, icon in sorted(icons):
        shade = zlib.crc32(icon.encode()) & 0xFFFFFF
        made += write_new(os.path.join(ROOT, "Sprites", bundle, icon + ".png"),
                          png(16, 16, (shade >> 16, (shade >> 8) & 255, shade & 255, 255)))
    for (bundle, model), record in sorted(models.items()):
        made += write_changed(os.path.join(ROOT, bundle, model + ".json"),
                              (json.dumps(model_prefab(record)) + "\n").encode())
    list_path = os.path.join(ROOT, "data_common", "pool_list.json")
    pool_list = json.load(open(list_path, encoding="utf-8"))
    known = {p["poolname"] for p in pool_list}
    for pool in sorted(pools - known):
        pool_list.append({"poolname": pool, "tablename": ""})
    with open(list_path, "w", encoding="utf-8") as f:
        json.dump(pool_list, f, indent=1)
        f.write("\n")
    for pool in sorted(pools | known):
        prefab = {"name": pool, "components": [{"type": "SpawnPool", "poolName": pool}]}
        made += write_new(os.path.join(ROOT, "Prefabs", "pool", pool + ".json"), (json.dumps(prefab) + "\n").encode())
    print(f"{len(icons)} icons, {len(models)} models, {len(pools | known)} pools; {made} files written")


if __name__ == "__main__":
    main()
