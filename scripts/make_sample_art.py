#!/usr/bin/env python3
"""Placeholder art for the sample assets.

Writes, for every record of the configuration tables in assets/BundleData/data_common:
  - its icon as a small PNG at BundleData/Sprites/<icon_bundle>/<icon>.png, and
  - its farm model as a prefab at BundleData/<model_bundle>/<model>.json, with the children the
    client reads for its kind (model_prefab below: looks, joints, tap and clearing areas),
and adds every spawn pool the records name ("belong_pool") to the pool list, with its pool
prefab at BundleData/Prefabs/pool/<pool>.json. Existing icons and pool prefabs are left as they
are; model prefabs follow their record and are rewritten when it changes.

and writes the farm scene's prefab (BundleData/UIView/fullscreen/mainscene/MainScene.json, see
scene_prefab below) from the scene buildings and the wasteland table.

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


def cell_pos(x, y):
    return [60 * (x + y), 30 * (y - x)]


def text_node(name, text="", size=22, **more):
    node = {"name": name, "components": [{"type": "Text", "text": text, "fontSize": size, "richText": False}]}
    node.update(more)
    return node


def points(name, cells):
    return {"name": name, "rect": {"anchoredPosition": cell_pos(*cells[0]), "size": [10, 10]},
            "children": [{"name": str(k), "rect": {"anchoredPosition": [60 * (x + y) - cell_pos(*cells[0])[0],
                                                                          30 * (y - x) - cell_pos(*cells[0])[1]],
                                                   "size": [10, 10]}}
                         for k, (x, y) in enumerate(cells[1:], 1)]}


# Where the fixed buildings stand (cell of their anchor) and under which layer the scene holds
# them: clear of the demo farm (columns 6 to 32), west of the river band. The carts, the ship and
# the wharf hang under "Layer_4" and the stall under "Layer_3", where the scene looks them up by
# path; every building is filed into its own layer when it is made.
# The stall and the order board stand where the new-player guide's camera shows them.
SCENE_PLACES = {2301001: (2, -40, 20), 2301002: (2, -20, 12), 2301003: (2, -14, 12), 2301004: (4, -26, -14),
                2301005: (2, -44, 40), 2301006: (4, -50, -20), 2301007: (4, -56, -26), 2301008: (3, -13, 1),
                2301009: (2, -6, 16), 2301010: (2, -20, -20), 2301011: (2, -32, -8), 2301012: (2, -44, -2),
                2301013: (2, -50, 8), 2301014: (2, -26, 26), 2301015: (2, -14, 22)}


def tip():
    return {"name": "Tip", "active": False, "rect": {"anchoredPosition": [0, 260], "size": [80, 80]},
            "children": [image("Bg", "tip_bg"), image("Icon", "")]}


def scene_building(r):
    layer, x, y = SCENE_PLACES[int(r["id"])]
    node = model_prefab(r)
    node["name"] = r["name"]
    node["rect"]["anchoredPosition"] = cell_pos(x, y)
    kids = node["children"]
    bid = int(r["id"])
    if bid == 2301001:
        kids.append(image("AchievementIcon", "icon_achievement", active=False) |
                    {"rect": {"anchoredPosition": [0, 300], "size": [60, 60]}})
    if bid == 2301007:
        kids[:1] = [skeleton("model_in", "ship_in", freeze=False), dict(skeleton("model_out", "ship_out", freeze=False), active=False),
                    dict(skeleton("model_empty_out", "ship_empty_out", freeze=False), active=False)]
    if bid == 2301003:  # the order board's cards, each with its ready mark
        kids.append({"name": "OrderPanel", "rect": {"anchoredPosition": [0, 140], "size": [240, 120]},
                     "children": [{"name": "card_%d" % k, "rect": {"anchoredPosition": [80 * ((k - 1) % 3) - 80, 30 - 60 * ((k - 1) // 3)],
                                                                   "size": [70, 50]},
                                   "components": [{"type": "Image", "sprite": "order_card", "raycastTarget": False}],
                                   "children": [image("Avalable", "order_card_ready", active=False)]}
                                  for k in range(1, 7)]})
    if bid in (2301006, 2301008):
        kids.append(tip())
    return layer, node


def wasteland_nodes(buildings, wastelands):
    """ "EnclosingWall": one wall per id that the wasteland table names, at its first plot;
    "Wasteland": one parcel per record at its anchor cell, its ground over the footprint's middle."""
    walls, lands, seen = [], [], set()
    for r in wastelands:
        at = cell_pos(int(r["x"]), int(r["y"]))
        for wall in [int(w) for w in str(r.get("relationObjs") or "").split("|") if w.strip().isdigit()]:
            if wall in seen:
                continue
            seen.add(wall)
            walls.append({"name": "wall_%d" % wall, "rect": {"anchoredPosition": at, "size": [120, 60]},
                          "components": [{"type": "SceneModelObjId", "objId": wall, "buildingId": 0},
                                         {"type": "Image", "sprite": "enclosing_wall", "raycastTarget": False}]})
        config = buildings.get(int(r["buildingId"]), {})
        w, h = int(config.get("width") or 1), int(config.get("height") or 1)
        lands.append({"name": "wasteland_%d" % int(r["buildingId"]), "rect": {"anchoredPosition": at, "size": [960, 480]},
                      "components": [{"type": "SceneModelObjId", "objId": int(r["objId"]), "buildingId": int(r["buildingId"])}],
                      "children": [image("ground", "wasteland_ground") | {"position": [30 * (h - w), 15 * (w + h) - 30, 0]},
                                   image("border", "wasteland_border")]})
    return {"name": "ReclaimWasteland", "children": [{"name": "EnclosingWall", "children": walls},
                                                      {"name": "Wasteland", "children": lands}]}


def rotate_recycle_operate():
    """The lifted object's panel in map space: one of three variants shows, with a rotate and/or
    a recycle button."""
    def button(name, sprite, x):
        return {"name": name, "rect": {"anchoredPosition": [x, 0], "size": [80, 80]},
                "components": [{"type": "Image", "sprite": sprite, "raycastTarget": True}, {"type": "Button"}]}
    rotate, recycle = ("RotateBtn", "btn_rotate"), ("RecycleBtn", "btn_recycle")
    variants = [("RotateRecyclePanel", [rotate, recycle]), ("RotatePanel", [rotate]), ("RecyclePanel", [recycle])]
    return {"name": "RotateRecycleOperate", "active": False, "rect": {"size": [200, 100]},
            "children": [{"name": name, "active": False, "rect": {"size": [200, 100]},
                          "children": [button(b, sprite, 50 * (2 * k - len(buttons) + 1)) for k, (b, sprite) in enumerate(buttons)]}
                         for name, buttons in variants]}


def mill_slot(name, x, running=False):
    """One slot of the workshop queue: the product's icon, the empty and own labels, the
    background, the locked cover with its price, the preview; slot 1 also the speed-up."""
    def pressable(node):
        node["components"] = [dict(c, raycastTarget=True) if c["type"] == "Image" else c for c in node["components"]]
        node["components"].append({"type": "UIButton", "buttonScale": 1.0})
        return node
    cost = {"name": "CostPanel", "rect": {"anchoredPosition": [0, -30], "size": [80, 30]},
            "children": [text_node("Price", rect={"size": [50, 30]})]}
    lock = pressable(image("LockPanel", "mill_slot_lock"))
    lock["components"].append({"type": "Button"})
    lock.update(active=False, rect={"size": [100, 100]}, children=[cost])
    kids = [pressable(image("Bg", "mill_slot_bg")) | {"rect": {"size": [100, 100]}},
            pressable(image("Icon", "")) | {"rect": {"size": [80, 80]}},
            text_node("IdelText", "", rect={"size": [90, 30]}),
            text_node("Text", "", rect={"anchoredPosition": [0, -60], "size": [120, 30]}),
            image("ShowIcon", "", active=False) | {"rect": {"size": [80, 80]}},
            image("LightBg", "mill_slot_light", active=False) | {"rect": {"size": [110, 110]}},
            lock]
    if running:
        kids.append({"name": "CDClearPanel", "active": False, "rect": {"anchoredPosition": [0, -110], "size": [120, 50]},
                     "children": [{"name": "CDClearBtn", "rect": {"size": [120, 50]},
                                   "components": [{"type": "Image", "sprite": "btn_clear_cd", "raycastTarget": True}, {"type": "Button"}]},
                                  {"name": "CostPanel", "rect": {"size": [100, 40]},
                                   "children": [text_node("Price", rect={"size": [50, 30]}), image("DiamondIcon", "icon_10001"),
                                                text_node("FreeText", "", active=False, rect={"size": [80, 30]})]}]})
    return {"name": name, "rect": {"anchoredPosition": [x, 0], "size": [110, 110]}, "children": kids}


def mill_panel():
    """The workshop queue under the action panel: the workshop's name, the running slot and the
    waiting slots (one to copy from; more are cloned when a workshop needs them), in a row beside
    the running slot, eight of them at most."""
    return {"name": "MillPanel", "active": False, "rect": {"anchoredPosition": [0, -260], "size": [1000, 160]},
            "children": [text_node("Name", rect={"anchoredPosition": [0, 90], "size": [300, 30]}),
                         mill_slot("ProcessSlot", -440, running=True),
                         {"name": "WaitSlots", "rect": {"anchoredPosition": [100, 0], "size": [950, 110]},
                          "components": [{"type": "HorizontalLayoutGroup", "spacing": 10}],
                          "children": [mill_slot("2", -420)]}]}


def sector_oper_panel():
    """The action panel: "SectorItems" (placed over the tapped object) with one layout per icon count,
    "SectorItem1".."SectorItem5": its slots under "Items" on an arc above the object (each a drag
    button with "Content/Icon" and the count badge "Content/CountPanel/Num"), its page controls
    "PageTurn" (the button "PageTurnBtn" and two dots, each "Normal" and "Focus"); the workshop part
    "MillPanel"; and the dragged icon "DragIcon"."""
    def badge():
        return {"name": "CountPanel", "active": False, "rect": {"anchoredPosition": [30, -30], "size": [40, 24]},
                "children": [text_node("Num", "0", 18, rect={"size": [40, 24]})]}

    def slot(k, n):
        x = 110 * (k - 1) - 55 * (n - 1)
        y = 160 - 12 * abs(2 * k - n - 1)
        return {"name": "item_%d" % k, "rect": {"anchoredPosition": [x, y], "size": [96, 96]},
                "components": [{"type": "Image", "sprite": "sector_slot", "raycastTarget": True}, {"type": "DragButton"}],
                "children": [{"name": "Content", "rect": {"size": [96, 96]},
                              "children": [image("Icon", "") | {"rect": {"size": [80, 80]}}, badge()]}]}

    def dot(k):
        return {"name": "dot_%d" % k, "rect": {"anchoredPosition": [24 * k - 36, 0], "size": [16, 16]},
                "children": [image("Normal", "dot_normal"), image("Focus", "dot_focus", active=False)]}

    layouts = [{"name": "SectorItem%d" % n, "active": False,
                "children": [{"name": "Items", "children": [slot(k, n) for k in range(1, n + 1)]},
                             {"name": "PageTurn", "active": False, "rect": {"anchoredPosition": [0, 60], "size": [120, 40]},
                              "children": [{"name": "PageTurnBtn", "rect": {"anchoredPosition": [70 + 55 * (n - 1), 160], "size": [48, 48]},
                                            "components": [{"type": "Image", "sprite": "btn_page_turn", "raycastTarget": True},
                                                           {"type": "Button"}]},
                                           {"name": "Dots", "children": [dot(1), dot(2)]}]}]}
               for n in range(1, 6)]
    mill = mill_panel()
    drag = {"name": "DragIcon", "active": False, "rect": {"size": [96, 96]},
            "children": [image("Icon", "") | {"rect": {"size": [80, 80]}}, badge()]}
    return {"name": "SectorOperPanel", "rect": {"size": [10, 10]},
            "children": [{"name": "SectorItems", "rect": {"size": [10, 10]}, "children": layouts + [mill]}, drag]}


def scene_prefab(buildings, wastelands):
    """The farm scene page: the world map "WorldContent" (map space, 6400 x 3700) with its seven
    layers, the fixed buildings, the buyers' walk layer, the cart and ship paths, the parcels with
    their walls, the toast, the guide's props and the clouds; beside it the status panel, the
    long-press ring, the two material images and the action panel."""
    full = {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}
    layers = [{"name": "Layer_%d" % k, "rect": {"size": [6400, 3700]}, "children": []} for k in range(1, 8)]
    for r in sorted((r for r in buildings.values() if str(r.get("type")) == "2301"), key=lambda r: int(r["id"])):
        if int(r["id"]) in SCENE_PLACES:
            layer, node = scene_building(r)
            layers[layer - 1]["children"].append(node)
    other_cart = {"name": "building_name_scene_other_rabbit_car", "active": False,
                  "rect": {"anchoredPosition": cell_pos(-26, -14), "size": [480, 340]},
                  "children": [skeleton("model", "SceneOrdercart_other", freeze=False)]}
    layers[3]["children"].append(other_cart)
    npc = [{"name": "model_npc_%d" % k, "active": False, "rect": {"anchoredPosition": cell_pos(-32, -12), "size": [80, 160]},
            "children": [skeleton("model", "npc_%d" % k, freeze=False),
                         {"name": "BuyContent", "active": False, "children": [image("Icon", "")]},
                         {"name": "ClickArea", "children": [{"name": "area", "rect": {"anchoredPosition": [0, 60], "size": [80, 140]}}]}]}
            for k in (1, 2, 3)]
    layers[5]["children"] = [{"name": "WalkOutPos", "rect": {"anchoredPosition": cell_pos(-60, -8), "size": [10, 10]}},
                             {"name": "WalkOutPos2", "rect": {"anchoredPosition": cell_pos(-8, -60), "size": [10, 10]}},
                             {"name": "WalkInPos", "rect": {"anchoredPosition": cell_pos(-34, -10), "size": [10, 10]}}] + npc
    world = {"name": "WorldContent", "rect": {"size": [6400, 3700]}, "children": layers + [
        {"name": "RabbitCarRunPoints", "children": [points("InPoints", [(-40, -30), (-34, -22), (-28, -16)]),
                                                   {"name": "StopPoint", "rect": {"anchoredPosition": cell_pos(-26, -14), "size": [10, 10]}},
                                                   {"name": "OutPoint", "rect": {"anchoredPosition": cell_pos(-10, -40), "size": [10, 10]}}]},
        {"name": "ShipRunPoints", "children": [points("InPoints", [(-62, -50), (-60, -34)]),
                                              {"name": "StopPoint", "rect": {"anchoredPosition": cell_pos(-56, -26), "size": [10, 10]}},
                                              {"name": "OutPoint", "rect": {"anchoredPosition": cell_pos(-40, -60), "size": [10, 10]}}]},
        wasteland_nodes(buildings, wastelands),
        text_node("SceneToast", active=False, rect={"size": [600, 40]}),
        {"name": "TutorialNpc", "active": False, "rect": {"anchoredPosition": cell_pos(-30, 16), "size": [120, 200]},
         "children": [{"name": "SayContent", "rect": {"anchoredPosition": [160, 120], "size": [320, 120]},
                       "components": [{"type": "Image", "sprite": "bubble", "raycastTarget": False}],
                       "children": [text_node("Text", rect={"size": [300, 100]})]},
                      {"name": "model_npc", "components": [{"type": "AutoRecoverAction"},
                                                           {"type": "SkeletonAnimator", "animation": "idle", "loop": True}]}]},
        image("TutorialArrow", "tutorial_arrow", active=False) | {"rect": {"size": [80, 80]}},
        rotate_recycle_operate(),
        # The guide's field slots: one marker per cell a new field goes on, beside the new farm's
        # two fields in the view the farm opens with.
        {"name": "TutorialPlantField", "active": False,
         "children": [image("Slot_%d" % k, "tutorial_field_slot") | {"rect": {"anchoredPosition": cell_pos(x, 5), "size": [120, 60]}}
                      for k, x in enumerate((-18, -16), 1)]},
        {"name": "Cloud", "children": [{"name": "Effect", "children": [image("cloud_%d" % k, "cloud_%d" % k, active=False) | {"rect": {"size": [360 + 120 * k, 200]}}
                                                                        for k in (1, 2, 3)]},
                                       {"name": "Panel", "children": [{"name": "lane_%d" % k, "rect": {"anchoredPosition": [-3400, 1400 - 700 * k], "size": [10, 10]}}
                                                                      for k in (1, 2, 3)]}]}]}
    status = {"name": "GrowProgressPanel", "active": False, "rect": {"size": [360, 120]},
              "components": [{"type": "Image", "sprite": "bg_grow_progress", "raycastTarget": True}],
              "children": [{"name": "Slider", "rect": {"size": [300, 24]}, "components": [{"type": "Slider", "min": 0, "max": 1, "value": 0, "interactable": False}]},
                           text_node("Name", rect={"anchoredPosition": [0, 40], "size": [300, 30]}),
                           text_node("CDTime", rect={"anchoredPosition": [0, -30], "size": [300, 30]}),
                           {"name": "CdClearPanel", "rect": {"anchoredPosition": [220, 0], "size": [100, 60]},
                            "children": [text_node("Price", rect={"size": [80, 30]}),
                                         {"name": "ClearBtn", "rect": {"size": [100, 60]},
                                          "components": [{"type": "Image", "sprite": "btn_clear_cd", "raycastTarget": True}, {"type": "Button"}]}]}]}
    ring = {"name": "LongTapProgress", "active": False, "rect": {"size": [120, 120]},
            "children": [{"name": "Mask", "rect": {"size": [120, 120]},
                          "components": [{"type": "Image", "sprite": "ring", "raycastTarget": False, "fillAmount": 0}]}]}
    gray = {"name": "GrayImage", "active": False, "rect": {"size": [2, 2]},
            "components": [{"type": "Image", "sprite": "", "material": "grey", "raycastTarget": False}]}
    default = {"name": "DefaultImage", "active": False, "rect": {"size": [2, 2]},
               "components": [{"type": "Image", "sprite": "", "raycastTarget": False}]}
    return {"name": "MainScene", "rect": full,
            "children": [world, status, ring, gray, default, sector_oper_panel()]}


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
    tables = os.path.join(ROOT, "data_common")
    buildings = {int(r["id"]): r for r in json.load(open(os.path.join(tables, "building.json"), encoding="utf-8"))}
    wastelands = json.load(open(os.path.join(tables, "wasteland.json"), encoding="utf-8"))
    made += write_changed(os.path.join(ROOT, "UIView", "fullscreen", "mainscene", "MainScene.json"),
                          (json.dumps(scene_prefab(buildings, wastelands), ensure_ascii=False) + "\n").encode())
    print(f"{len(icons)} icons, {len(models)} models, {len(pools | known)} pools; {made} files written")


if __name__ == "__main__":
    main()
