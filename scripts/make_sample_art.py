#!/usr/bin/env python3
"""Placeholder art for the sample assets.

Writes, for every record of the configuration tables in assets/BundleData/data_common:
  - its icon as a small PNG at BundleData/Sprites/<icon_bundle>/<icon>.png, and
  - its farm model as a minimal prefab at BundleData/<model_bundle>/<model>.json,
and adds every spawn pool the records name ("belong_pool") to the pool list, with its pool
prefab at BundleData/Prefabs/pool/<pool>.json. Existing files are left as they are.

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


def main():
    icons, models, pools = set(), set(), set()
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
                models.add((str(r["model_bundle"]), str(r["model"])))
                if r.get("belong_pool"):
                    pools.add(str(r["belong_pool"]))
    made = 0
    for bundle, icon in sorted(icons):
        shade = zlib.crc32(icon.encode()) & 0xFFFFFF
        made += write_new(os.path.join(ROOT, "Sprites", bundle, icon + ".png"),
                          png(16, 16, (shade >> 16, (shade >> 8) & 255, shade & 255, 255)))
    for bundle, model in sorted(models):
        prefab = {"name": model, "position": [0, 0, 0],
                  "components": [{"type": "Image", "sprite": model, "raycastTarget": False}]}
        made += write_new(os.path.join(ROOT, bundle, model + ".json"), (json.dumps(prefab) + "\n").encode())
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
