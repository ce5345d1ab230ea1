#!/usr/bin/env python3
"""Writes the demo data set: the nineteen configuration documents under
assets/BundleData/data_common and assets/BundleData/data_string.

The values are invented for the demo farm; the ids are the ones the game's code names
(currencies, scene buildings, pens, crops, tools, obstacles, portraits, system gates and
result codes). Run from the repository root: python3 scripts/demo_data.py
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "BundleData")
texts = {}  # key -> (chinese, english)


def text(key, zh, en):
    texts[key] = (zh, en)
    return key


def write(bundle, name, doc):
    folder = os.path.join(ROOT, bundle)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")


# --- items -------------------------------------------------------------------------------
items = []


def item(id, kind, zh, en, dzh, den, open_level=1, buy=0, smin=0, smax=0, building=0, page=0, page_index=0,
         bundle="icon_item"):
    items.append({
        "id": id, "name": text("item_name_%d" % id, zh, en), "desc": text("item_desc_%d" % id, dzh, den),
        "type": kind, "open_level": open_level, "building_id": building, "page": page, "page_index": page_index,
        "buy_price": buy, "sell_price_min": smin, "sell_price_max": smax,
        "icon_bundle": bundle, "icon": "icon_%d" % id,
    })


item(10001, "10", "钻石", "Diamonds", "珍贵的钻石，可以加速一切。", "Precious diamonds that speed everything up.", bundle="icon_money")
item(10002, "10", "金币", "Gold", "农场的通用货币。", "The farm's everyday money.", bundle="icon_money")
item(10003, "10", "经验", "Experience", "积累经验来提升等级。", "Gain experience to level up.", bundle="icon_money")

CROPS = [  # id suffix, zh, en, open level, grow seconds (3 stages), sell min, max
    ("小麦", "Wheat", 1, (40, 80, 120), 2, 6), ("玉米", "Corn", 1, (100, 200, 300), 4, 10),
    ("胡萝卜", "Carrot", 2, (200, 400, 600), 5, 13), ("大豆", "Soybean", 3, (400, 800, 1200), 7, 18),
    ("甘蔗", "Sugarcane", 5, (600, 1200, 1800), 9, 22), ("土豆", "Potato", 7, (900, 1800, 2700), 11, 26),
    ("番茄", "Tomato", 9, (1200, 2400, 3600), 13, 30), ("南瓜", "Pumpkin", 11, (1800, 3600, 5400), 16, 36),
    ("草莓", "Strawberry", 13, (2400, 4800, 7200), 19, 42), ("棉花", "Cotton", 15, (3000, 6000, 9000), 22, 48),
    ("水稻", "Rice", 17, (3600, 7200, 10800), 25, 55), ("辣椒", "Chili", 19, (4800, 9600, 14400), 28, 62),
    ("向日葵", "Sunflower", 21, (6000, 12000, 18000), 32, 70),
]
for i, (zh, en, lv, grow, smin, smax) in enumerate(CROPS, 1):
    item(2201000 + i, "2201", zh, en, "在农田里种出来的%s。" % zh, "%s grown on a field." % en, lv, 1 + i // 4, smin, smax)

FRUITS = [("苹果", "Apple", 4), ("樱桃", "Cherry", 8), ("桃子", "Peach", 12), ("橙子", "Orange", 16), ("梨", "Pear", 20)]
for i, (zh, en, lv) in enumerate(FRUITS, 1):
    item(2203000 + i, "2203", zh, en, "果树上摘下的%s。" % zh, "%s picked from a fruit tree." % en, lv, 2 + i // 2, 8 + 3 * i, 20 + 6 * i)

PRODUCTS = [("牛奶", "Milk", 3), ("鸡蛋", "Egg", 1), ("猪肉", "Bacon", 8), ("羊毛", "Wool", 12)]
for i, (zh, en, lv) in enumerate(PRODUCTS, 1):
    item(3101000 + i, "3101", zh, en, "动物的产品：%s。" % zh, "An animal product: %s." % en, lv, 2 + i, 10 + 4 * i, 24 + 8 * i)

TOOLS = [
    ("镰刀", "Sickle", "收割作物和动物产品。", "Harvests crops and animal products."),
    ("锯子", "Saw", "锯掉倒下的树干。", "Cuts fallen trunks."),
    ("斧头", "Axe", "砍掉挡路的树。", "Chops trees out of the way."),
    ("鹤嘴锄", "Pickaxe", "在矿山里开采矿石。", "Mines ore in the mine."),
    ("铲子", "Shovel", "铲平土堆和沼泽。", "Clears mounds and swamps."),
    ("浇水壶", "Watering can", "帮助好友救活枯萎的果树。", "Helps friends revive withered fruit trees."),
    ("大斧", "Great axe", "砍掉巨大的老树。", "Chops the great old trees."),
    ("小推车", "Small cart", "运走废弃的推车。", "Hauls away broken carts."),
    ("炸药", "Dynamite", "炸开矿山里的岩石。", "Blasts rock in the mine."),
    ("钻头", "Drill", "钻开最坚硬的矿层。", "Drills the hardest seams."),
]
for i, (zh, en, dzh, den) in enumerate(TOOLS, 1):
    item(3104000 + i, "3104", zh, en, dzh, den, 1, 3 + i, 6 + i, 14 + 2 * i)

MATERIALS = [("螺栓", "Bolt"), ("木板", "Plank"), ("胶带", "Duct tape"), ("钉子", "Nail"), ("螺丝", "Screw"), ("油漆", "Paint")]
for i, (zh, en) in enumerate(MATERIALS, 1):
    item(3106000 + i, "3106", zh, en, "扩建仓库和土地用的材料。", "A material to upgrade the storage and expand land.", 1, 6 + i, 20, 45)

CONSUMABLES = [("生长肥料", "Growth fertilizer"), ("动物零食", "Animal treat"), ("加速沙漏", "Speed hourglass")]
for i, (zh, en) in enumerate(CONSUMABLES, 1):
    item(3107000 + i, "3107", zh, en, "用一次就没有了的道具。", "A one-use helper.", 5, 5 + i, 10, 25)
# The fruit trees' clearing tool: used up by each tree dug out, so a consumable tool (3107).
TREE_SPADE = 3107004
item(TREE_SPADE, "3107", "挖树铲", "Tree spade", "挖掉枯萎的果树，用一次就没有了。", "Digs out a withered fruit tree; used up.", 1, 6, 8, 20)

MINERALS = [("煤块", "Coal"), ("银矿石", "Silver ore"), ("金矿石", "Gold ore"), ("白金矿石", "Platinum ore")]
for i, (zh, en) in enumerate(MINERALS, 1):
    item(3108000 + i, "3108", zh, en, "矿山里挖出的矿物。", "A mineral dug from the mine.", 10, 4 + 2 * i, 15 + 10 * i, 35 + 20 * i)

# Workshops and their goods: five goods per production page.
WORKSHOPS = [
    (2102001, "面包房", "Bakery", 2, [
        [("面包", "Bread", [(2201001, 3)]), ("玉米面包", "Corn bread", [(2201002, 2), (3101002, 1)]),
         ("饼干", "Cookie", [(2201001, 2), (3101002, 2)]), ("胡萝卜蛋糕", "Carrot cake", [(2201003, 3), (3101002, 2)]),
         ("南瓜派", "Pumpkin pie", [(2201008, 2), (3101002, 1), (2201001, 2)])]]),
    (2102002, "乳品厂", "Dairy", 6, [
        [("奶油", "Cream", [(3101001, 1)]), ("黄油", "Butter", [(3101001, 2)]), ("奶酪", "Cheese", [(3101001, 3)]),
         ("酸奶", "Yogurt", [(3101001, 2), (2201009, 1)]), ("冰淇淋", "Ice cream", [(3101001, 2), (2201005, 1)])]]),
    (2102003, "饲料厂", "Feed mill", 1, [
        [("鸡饲料", "Chicken feed", [(2201001, 2), (2201002, 1)]), ("牛饲料", "Cow feed", [(2201002, 2), (2201004, 1)]),
         ("猪饲料", "Pig feed", [(2201003, 2), (2201004, 1)]), ("羊饲料", "Sheep feed", [(2201001, 3), (2201004, 1)]),
         ("兔饲料", "Rabbit feed", [(2201003, 3)])],
        [("鱼饲料", "Fish feed", [(2201004, 2), (2201011, 1)]), ("鸭饲料", "Duck feed", [(2201001, 2), (2201011, 1)]),
         ("马饲料", "Horse feed", [(2201002, 3), (2201003, 2)]), ("山羊饲料", "Goat feed", [(2201001, 2), (2201006, 1)]),
         ("高级饲料", "Premium feed", [(2201004, 2), (2201012, 1), (2201002, 2)])]]),
    (2102004, "制糖厂", "Sugar mill", 5, [
        [("红糖", "Brown sugar", [(2201005, 1)]), ("白糖", "White sugar", [(2201005, 2)]), ("糖浆", "Syrup", [(2201005, 4)]),
         ("焦糖", "Caramel", [(2201005, 2), (3101001, 1)]), ("棉花糖", "Candy floss", [(2201005, 3), (2201009, 1)])]]),
    (2102005, "纺织厂", "Loom", 15, [
        [("棉布", "Cotton fabric", [(2201010, 3)]), ("毛线", "Yarn", [(3101004, 2)]), ("毛衣", "Sweater", [(3101004, 3)]),
         ("帽子", "Hat", [(2201010, 2), (3101004, 1)]), ("地毯", "Carpet", [(3101004, 4), (2201010, 2)])]]),
]
recipes = []
feed_of = {}
n = 0
for wid, wzh, wen, wlv, pages in WORKSHOPS:
    for p, goods in enumerate(pages, 1):
        for k, (zh, en, inputs) in enumerate(goods, 1):
            n += 1
            gid = 3102000 + n
            lv = wlv + (p - 1) * 6 + (k - 1) * 2
            value = sum(c * 8 for _, c in inputs)
            item(gid, "3102", zh, en, "在%s里做出的%s。" % (wzh, zh), "%s made in the %s." % (en, en.lower() if False else wen), lv,
                 2 + value // 12, value, value * 2, wid, p, k)
            recipes.append({"id": gid, "time": 120 * k * p + 60 * len(inputs),
                            "consume": ";".join("%d|%d" % (i, c) for i, c in inputs),
                            "product": "%d|1;10003|%d" % (gid, 1 + value // 10)})
            if wid == 2102003:
                feed_of[en] = gid

# --- buildings ----------------------------------------------------------------------------
buildings = []


def building(id, kind, zh, en, dzh="", den="", name=None, **fields):
    rec = {"id": id, "name": name or text("building_name_%d" % id, zh, en),
           "desc": text("building_desc_%d" % id, dzh or zh, den or en), "type": kind}
    rec.update(fields)
    rec.setdefault("icon_bundle", "icon_building")
    rec.setdefault("icon", "icon_%d" % id)
    buildings.append(rec)
    return rec


# Render layers (scene_layer): 2, 4 and 6 name a layer; 100 or more is none (crops and animals
# stand inside their field or pen); any other value files the object by where it stands.
BY_ANCHOR, NO_LAYER = 1, 100


def extents(width, height):
    """The culling extents around the anchor cell's centre: left, right, up (with room for the
    art above the footprint) and down, in map units."""
    return "%d|%d|%d|%d" % (60 * width, 60 * height, 30 * (width + height - 1) + 100, 30)


def common(model, layer=BY_ANCHOR, pool="BuildingPool", preload=1, width=2, height=2, culled=False, **more):
    d = {"model_bundle": "model_" + model.lower(), "model": model, "belong_pool": pool, "pool_preload_amount": preload,
         "scene_layer": layer, "width": width, "height": height, "is_move": 1, "is_rotate": 1,
         "dist_check": extents(width, height) if culled else 0}
    d.update(more)
    return d


# Fields and pens (kind 2101).
building(2101001, "2101", "农田", "Field", "种植作物的土地。", "Land for crops.", open_count="1|6;3|9;5|12;8|16;12|20;16|24",
         page=1, index=1, consume="10002|10", slot_min=1, **common("Field", BY_ANCHOR, "FieldPool", 20, 2, 2, culled=True, coloranim="model"))
PENS = [(2101002, "牛棚", "Cow pasture", 3, 2202001), (2101003, "鸡舍", "Chicken coop", 1, 2202002),
        (2101004, "猪圈", "Pig pen", 8, 2202003), (2101005, "羊圈", "Sheep pen", 12, 2202004)]
ANIMALS = {2202001: ("奶牛", "Cow", 3101001, "Cow feed", 3600), 2202002: ("母鸡", "Chicken", 3101002, "Chicken feed", 1200),
           2202003: ("小猪", "Pig", 3101003, "Pig feed", 7200), 2202004: ("绵羊", "Sheep", 3101004, "Sheep feed", 10800)}
for i, (pid, zh, en, lv, animal) in enumerate(PENS, 2):
    building(pid, "2101", zh, en, "可以养%d只%s。" % (5, ANIMALS[animal][0]), "Holds five %ss." % ANIMALS[animal][1].lower(),
             open_count="%d|1;%d|2" % (lv, lv + 10), page=1, index=i, consume="10002|%d" % (200 * lv),
             product_id=animal, harvest_tool=3104001, slot_min=5, show_v1="1|2",
             **common("Pen" + ANIMALS[animal][1], BY_ANCHOR, "BuildingPool", 1, 4, 4, culled=True, coloranim="model;fence"))
for j, (aid, (zh, en, product, feed, secs)) in enumerate(ANIMALS.items(), 1):
    pen = PENS[j - 1][0]
    building(aid, "2202", zh, en, "产出%s的动物。" % zh, "An animal that gives produce.",
             open_count="%d|5;%d|10" % (PENS[j - 1][3], PENS[j - 1][3] + 10), page=2, index=j,
             consume="10002|%d" % (50 * PENS[j - 1][3]), consume_1="%d|1" % feed_of[feed],
             production_time=secs, product_id=product, harvest_tool=3104001,
             harvest_items="%d|1;10003|%d" % (product, 2 + j), v1=pen,
             action_name="hungry|normal|walk|full|harvest", action_loop="1|1|1|1|0",
             show_v1="hungry|model_hungry;normal|model_normal;walk|model_walk;full|model_full",
             **common("Animal" + en, NO_LAYER, "AnimalPool", 5, 1, 1, is_move=0, is_rotate=0))

# Workshops (kind 2102).
for i, (wid, zh, en, lv, pages) in enumerate(WORKSHOPS, 1):
    building(wid, "2102", zh, en, "把原料加工成商品。", "Turns raw goods into products.", open_count="%d|1" % lv,
             page=3, index=i, consume="10002|%d" % (300 * lv + 200), production_time=300 * lv,
             slot_min=2, slot_max=9, slot_price="0|0|8|12|18|26|36|48|60",
             action_name="build|idle|work", action_loop="0|1|1",
             **common("Mill" + en.replace(" ", ""), BY_ANCHOR, "BuildingPool", 1, 3, 3, culled=True, coloranim="model"))

# Fruit trees (kind 2103): three bearing stages of three sub-stages each.
for i, (zh, en, lv) in enumerate(FRUITS, 1):
    base = 1800 * i
    stages = ";".join("|".join(str(base * k // 3 * s) for k in (1, 2, 3)) for s in (1, 1, 1))
    building(2103000 + i, "2103", zh + "树", en + " tree", "会结%s的果树。" % zh, "A tree that bears %ss." % en.lower(),
             open_count="%d|4;%d|8" % (lv, lv + 8), page=4, index=i, consume="10002|%d" % (80 * lv),
             consume_1="%d|1" % TREE_SPADE, production_time=stages, v2="3|4|5", harvest_tool=3104001,
             harvest_items="%d|1;10003|%d" % (2203000 + i, 2 + i), product_id=2203000 + i,
             action_name="cut_down", action_loop="1",
             **common("Tree" + en, BY_ANCHOR, "TreePool", 2, 2, 2, culled=True, coloranim="Normal"))

# Decorations (kind 2104), shop pages 2 to 5: buildings, nature, fences and paths, ornaments.
DECOR = {2: [("风车", "Windmill"), ("小木屋", "Log cabin"), ("水塔", "Water tower")],
         3: [("花丛", "Flower bed"), ("松树", "Pine"), ("池塘", "Pond")],
         4: [("木栅栏", "Wooden fence"), ("石板路", "Stone path"), ("砖墙", "Brick wall")],
         5: [("稻草人", "Scarecrow"), ("长椅", "Bench"), ("路灯", "Street lamp")]}
n = 0
for page, decos in DECOR.items():
    for k, (zh, en) in enumerate(decos, 1):
        n += 1
        connect = 1 if en in ("Wooden fence", "Brick wall") else (2 if en == "Pond" else 0)
        building(2104000 + n, "2104", zh, en, "让农场更漂亮。", "Makes the farm prettier.",
                 open_count="%d|0" % (1 + 2 * n), page=page, index=k, consume="10002|%d" % (50 * n + 50),
                 consume_1="10002|%d" % (10 * n + 20), connect_type=connect, isfreeze=0 if en == "Windmill" else 1,
                 **common("Deco" + en.replace(" ", ""), BY_ANCHOR, "DecoratePool", 2, 1 if connect else 2, 1 if connect else 2,
                          culled=True))

# Fixed scene buildings (kind 2301): their name ("building_name_scene_" + node) is also their node
# name in the farm scene; the cart and the stall keep their older model names.
SCENE = [(2301001, "home", "农舍", "Farmhouse"), (2301002, "storage", "仓库", "Storehouse"),
         (2301003, "orderboard", "订单板", "Order board"), (2301004, "rabbit_car", "我的小车", "My cart"),
         (2301005, "mine", "矿山", "Mine"), (2301006, "wharf", "码头", "Wharf"), (2301007, "ship", "货船", "Ship"),
         (2301008, "canteen", "路边摊", "Roadside stall"), (2301009, "mailbox", "报箱", "Newspaper mailbox"),
         (2301010, "phonebooth", "电话亭", "Phone booth"), (2301011, "sellarea", "集市", "Buyers' market"),
         (2301012, "shiprank", "航运排行", "Ship ranking"), (2301013, "communityhall", "社区会堂", "Community hall"),
         (2301014, "donation", "捐赠箱", "Donation box"), (2301015, "donationcollect", "捐赠站", "Donation station")]
SCENE_MODEL = {"rabbit_car": "SceneOrdercart", "canteen": "SceneRoadsidestall"}
# A tap searches the layer of the column it lands in (below -35 the hillside, layer 2; -35 to
# -11 layer 3; -10 to -2 the river band, layer 4), so each building is filed in the layer of
# where it stands in the scene (SCENE_PLACES of make_sample_art.py); those of the middle band
# are filed by their anchor, which puts them in layer 3.
SCENE_LAYER = {"storage": BY_ANCHOR, "orderboard": BY_ANCHOR, "rabbit_car": BY_ANCHOR, "canteen": BY_ANCHOR,
               "mailbox": 4, "phonebooth": BY_ANCHOR, "sellarea": BY_ANCHOR, "donation": BY_ANCHOR,
               "donationcollect": BY_ANCHOR}
for i, (bid, node, zh, en) in enumerate(SCENE, 1):
    extra = {}
    if bid == 2301005:
        extra = {"product_id": "3104004|3104009|3104010"}
    if bid == 2301002:
        extra = {"v1": "50;75;100;125;150;180;210;250", "v2": "3106001|1&3106002|1&3106003|1;3106001|2&3106002|2&3106003|2;"
                 "3106001|3&3106002|3&3106003|3;3106001|4&3106002|4&3106003|4;3106001|5&3106002|5&3106003|5;"
                 "3106001|6&3106002|6&3106003|6;3106001|7&3106002|7&3106003|7"}
    building(bid, "2301", zh, en, name=text("building_name_scene_" + node, zh, en), open_count="1|1", page=0, index=i,
             action_name="idle|click", action_loop="1|0", **common(SCENE_MODEL.get(node, "Scene" + node.capitalize()), SCENE_LAYER.get(node, 2), "ScenePool", 1, 4, 4,
                                                                     is_move=0, is_rotate=0), **extra)

# Obstacles (kind 2302), cleared by the tool of their first `consume` entry.
OBSTACLES = [("枯树干", "Dead trunk", 3104002)] * 4 + [("小树", "Small tree", 3104003)] * 4 + \
            [("岩石", "Rock", 3104009), ("土堆", "Mound", 3104005), ("老橡树", "Old oak", 3104007), ("破推车", "Broken cart", 3104008)]
for i, (zh, en, tool) in enumerate(OBSTACLES, 1):
    building(2302000 + i, "2302", zh, en, "用工具清除它。", "Clear it with a tool.", open_count="1|0", consume="%d|1" % tool,
             harvest_items="10003|%d;10002|%d" % (2 + i, 5 * i), **common("Obstacle%d" % i, BY_ANCHOR, "ObstaclePool", 2, 1 + i % 2, 1 + i % 2,
                                                                      culled=True, is_move=0, is_rotate=0))

# Wasteland plots (kind 2303).
for i in range(1, 7):
    building(2303000 + i, "2303", "荒地", "Wasteland", "扩建后可以使用的土地。", "Land you can expand onto.", open_count="%d|1" % (4 + 3 * i),
             consume="10002|%d;3106004|%d;3106005|%d" % (500 * i, i, i), v2="0" if i <= 2 else "%d" % (2303000 + i - 2),
             **common("Wasteland", NO_LAYER, "ScenePool", 1, 8, 8, is_move=0, is_rotate=0))

# Planted crops (kind 3105): stage thresholds, the last being the harvest time.
for i, (zh, en, lv, grow, smin, smax) in enumerate(CROPS, 1):
    building(3105000 + i, "3105", zh, en, "正在生长的%s。" % zh, "Growing %s." % en.lower(),
             open_count="%d|1" % lv, page=1 + (i - 1) // 5, index=1 + (i - 1) % 5, consume="10002|%d" % (i - 1) if i > 1 else "10002|0",
             production_time="|".join(str(t) for t in grow), product_id=2201000 + i, harvest_tool=3104001,
             harvest_items="%d|2;10003|%d" % (2201000 + i, i),
             action_name="seed|sprout|grow|ripe|ripe_idle|harvest", action_loop="1|1|1|0|1|0",
             **common("Crop" + en, NO_LAYER, "CropPool", 10, 2, 2, is_move=0, is_rotate=0))

# --- the other tables ---------------------------------------------------------------------
errorcodes = [(0, "error_success", "成功", "Done."), (1, "error_server_busy", "服务器繁忙，请稍后再试。", "The server is busy. Try again later."),
              (2, "error_need_create_role", "请先创建角色。", "Create a character first."),
              (100, "error_account_exists", "账号已存在。", "This account already exists."),
              (101, "error_account_password", "账号或密码错误。", "Wrong account or password."),
              (102, "error_token_verify", "登录验证失败。", "Sign-in could not be verified."),
              (103, "error_token_expired", "登录已过期，请重新登录。", "Your sign-in has expired. Sign in again."),
              (200, "error_habitat_missing", "这块地不存在。", "That place does not exist."),
              (201, "error_habitat_busy", "这里正在忙。", "That place is busy."),
              (202, "error_habitat_empty", "这里还没有种东西。", "Nothing has been planted here."),
              (203, "error_material_not_enough", "材料不足。", "Not enough materials."),
              (204, "error_config_missing", "配置不存在。", "That item is not known."),
              (205, "error_max_number", "已经达到上限。", "You have reached the limit."),
              (206, "error_harvest_not_ready", "还没到收获时间。", "It is not ready to harvest yet."),
              (250, "error_social_listed", "对方已经在列表中。", "That player is already on the list."),
              (300, "error_community_missing", "社区不存在。", "That community does not exist."),
              (301, "error_community_name_taken", "社区名称已被使用。", "That community name is taken."),
              (302, "error_community_applied", "你已经申请过这个社区。", "You have already applied to that community.")]
errorcode_doc = [{"id": c, "code": text(k, zh, en)} for c, k, zh, en in errorcodes]

ORDERS = [("早餐订单", "Breakfast order"), ("面包店订单", "Bakery order"), ("集市订单", "Market order"),
          ("节日订单", "Festival order"), ("邻居订单", "Neighbour order"), ("加急订单", "Rush order")]
orderlist = [{"id": 5001 + i, "name": text("order_name_%d" % (5001 + i), zh, en)} for i, (zh, en) in enumerate(ORDERS)]

warehouse = []
caps = [50, 75, 100, 125, 150, 180, 210, 250]
for lv, cap in enumerate(caps, 1):
    warehouse.append({"id": lv, "slot": cap,
                      "consume": "" if lv == len(caps) else "3106001|%d;3106002|%d;3106003|%d" % (lv, lv, lv)})

invalid_area = [{"id": 1, "x": 62, "y": -60, "width": 8, "height": 121, "type": "2000"},
                {"id": 2, "x": -55, "y": -60, "width": 8, "height": 121, "type": "2000"},
                {"id": 3, "x": 54, "y": 52, "width": 109, "height": 9, "type": "2000"},
                {"id": 4, "x": 6, "y": -4, "width": 12, "height": 8, "type": "2000"},
                # the river band (columns -10 to -2) and the horizontal road (rows 4 to 6): nothing
                # stands across the borders between the left, the upper right and the lower right
                {"id": 5, "x": -2, "y": -60, "width": 9, "height": 121, "type": "2000"},
                {"id": 6, "x": 62, "y": 4, "width": 64, "height": 3, "type": "2000"}]

MAX_LEVEL = 40
userlevel = []
for lv in range(1, MAX_LEVEL + 1):
    exp = int(20 * lv * lv + 30 * lv)
    reward = "10002|%d;10001|%d" % (50 * lv, 1 + lv // 5)
    if lv % 5 == 0:
        reward += ";3106001|%d" % (lv // 5)
    userlevel.append({"id": lv, "exp": exp, "order_list_num": min(3 + lv // 4, 9),
                      "friend_open_amount": 20 + 5 * lv, "phonebooth_slot_num": min(2 + lv // 8, 6),
                      "levelup_reward": reward, "boat_point": 5 + lv // 2})

# Six plots in two rows of three. Each has its own outer wall (100 i + 1) and shares the wall
# between it and each neighbouring plot (10 i + j, i < j), which stands while either is locked.
wasteland = []
for i in range(1, 7):
    neighbours = [j for j in (i - 3, i - 1, i + 1, i + 3) if 1 <= j <= 6 and (abs(j - i) == 3 or (j - 1) // 3 == (i - 1) // 3)]
    walls = [100 * i + 1] + [10 * min(i, j) + max(i, j) for j in neighbours]
    wasteland.append({"buildingId": 2303000 + i, "objId": 900 + i, "x": -20 + 10 * ((i - 1) % 3), "y": 30 + 10 * ((i - 1) // 3),
                      "relationObjs": "|".join(str(w) for w in walls),
                      "frontObjs": "" if i <= 2 else str(2303000 + i - 2)})

roadsideshop = [{"key": "adtime:i", "value": 21600, "desc": "advert duration in seconds"},
                {"key": "adcdtime:i", "value": 300, "desc": "wait between two adverts of a stall"},
                {"key": "adrefreshcost", "value": "10001|5", "desc": "price of refreshing the newspaper"},
                {"key": "delshopcost", "value": "10001|2", "desc": "price of taking a listing off a shelf"},
                {"key": "openslot", "value": "10|20|40|80", "desc": "diamond price of each further shelf"},
                {"key": "friends_add_shop_num:i", "value": 5, "desc": "friends needed per shelf unlocked by friends"}]

profile = [{"id": i, "icon_bundle": "icon_portrait", "icon": "portrait_%02d" % i} for i in range(1, 11)]
profile += [{"id": 1000 + i, "icon_bundle": "img_common", "icon": "badge_symbol_%d" % i} for i in range(1, 8)]
profile += [{"id": 2000 + i, "icon_bundle": "img_common", "icon": "badge_style_%d" % i} for i in range(1, 5)]
profile += [{"id": 3000 + i, "icon_bundle": "img_common", "icon": "badge_bg_%d" % i} for i in range(1, 5)]

global_data = {"system_npc_id": 100000, "npc_order_open_level": 6, "chat_time": 10, "chat_char_num": 60,
               "chat_mgs_just_time": 60, "order_system_cancel_cd": 1800, "boat_order_arrival_time": 14400,
               "boat_order_loading_goods_time": 28800, "boat_order_full_load_reward_param": 5,
               "boat_order_point_param": 10, "boat_order_time_reward_param": 0.05, "boat_order_help_num": 3,
               "phonebooth_cd_duration": 21600, "guide_gift": "10001|10;10002|500;2201001|5",
               "clear_cd_diamond": "0|60|1|1;60|600|0.5|61;600|1440|0.2|331;1440|100000|0.1|497"}

ACH = [("收获能手", "Harvester", "收获{1}次作物", "Harvest crops {1} times", [10, 100, 1000]),
       ("饲养员", "Keeper", "喂养动物{1}次", "Feed animals {1} times", [10, 100, 500]),
       ("工匠", "Craftsman", "生产{1}件商品", "Make {1} products", [10, 200, 1000]),
       ("商人", "Merchant", "在路边摊卖出{1}件商品", "Sell {1} goods at the stall", [5, 50, 300]),
       ("好邻居", "Good neighbour", "帮助好友{1}次", "Help friends {1} times", [5, 50, 200]),
       ("船长", "Captain", "装满{1}艘货船", "Fill {1} ships", [1, 10, 50])]
achievement = []
for t, (zh, en, dzh, den, goals) in enumerate(ACH, 1):
    for lv, goal in enumerate(goals, 1):
        aid = 700 + t * 10 + lv
        achievement.append({"id": aid, "name": text("achievement_name_%d" % aid, "%s %s" % (zh, "I" * lv), "%s %s" % (en, "I" * lv)),
                            "desc": text("achievement_desc_%d" % t, dzh, den), "type": t, "level": lv,
                            "value1": goal, "value2": goal, "progressvalue": 1,
                            "reward": "10001|%d;10003|%d" % (2 * lv, 20 * lv * lv)})

STATS = [("收获作物", "Crops harvested", 1), ("喂养动物", "Animals fed", 1), ("生产商品", "Goods made", 1),
         ("完成订单", "Orders filled", 3), ("卖出商品", "Goods sold", 5), ("帮助好友", "Friends helped", 6),
         ("装满货船", "Ships filled", 10), ("开采矿石", "Ore mined", 10)]
playerinfo = [{"id": i, "openlv": lv, "statistics_name": text("statistics_name_%d" % i, zh, en), "desc": en}
              for i, (zh, en, lv) in enumerate(STATS, 1)]

EXCH = [(10001, 60, 6, 0.99, 0), (10001, 330, 30, 4.99, 1), (10001, 700, 68, 9.99, 2), (10001, 1500, 128, 19.99, 3),
        (10002, 5000, 6, 0.99, 0), (10002, 30000, 30, 4.99, 1)]
exchange = []
for i, (cur, amount, cny, usd, tag) in enumerate(EXCH, 1):
    zh = "%d%s" % (amount, "钻石" if cur == 10001 else "金币")
    en = "%d %s" % (amount, "diamonds" if cur == 10001 else "gold")
    exchange.append({"id": 600 + i, "name_str": text("exchange_name_%d" % (600 + i), zh, en), "type": cur,
                     "icon_bundle": "icon_store", "icon": "store_%d" % i, "token_money": amount, "cny": cny, "usd": usd, "tag": tag})

SYSTEMS = [(1, 1, "订单板"), (2, 6, "顾客"), (3, 2, "路边摊"), (4, 9, "报纸"), (5, 10, "矿山"), (6, 12, "货船"),
           (7, 7, "荒地"), (8, 4, "聊天"), (9, 11, "电话亭"), (10, 2, "好友"), (11, 14, "社区"), (12, 15, "航运排行"),
           (13, 14, "社区会堂"), (14, 16, "捐赠"), (15, 16, "捐赠站")]
SYSTEM_EN = {1: "order board", 2: "visiting buyers", 3: "roadside stall", 4: "newspaper", 5: "mine", 6: "ship",
             7: "wasteland", 8: "chat", 9: "phone booth", 10: "friends", 11: "community", 12: "ship ranking",
             13: "community hall", 14: "donation", 15: "donation station"}
systemunlock = [{"id": sid, "lv": lv, "unlockedhint": text("systemunlock_hint_%d" % sid, "%s在{0}级开放" % zh,
                                                            "The %s opens at level {0}" % SYSTEM_EN[sid])}
                for sid, lv, zh in SYSTEMS]

community = [{"key": "create_cost", "value": "10001|100"}, {"key": "member_max", "value": 30},
             {"key": "name_length", "value": 16}, {"key": "desc_length", "value": 60}]

# --- texts the game's screens name ----------------------------------------------------------
UI_TEXTS = {
    "cd_time_sec": ("{0}秒", "{0}s"),
    "cd_time_min_sec": ("{0}分{1}秒", "{0}m {1}s"),
    "cd_time_hour_min": ("{0}小时{1}分", "{0}h {1}m"),
    "cd_time_day_hour": ("{0}天{1}小时", "{0}d {1}h"),
    "loading": ("加载中……", "Loading..."),
    "connecting": ("正在连接……", "Connecting..."),
    "error_again_connect_title": ("连接中断", "Connection lost"),
    "error_again_connect_content": ("与服务器的连接已断开，是否重新连接？", "The connection to the server was lost. Reconnect?"),
    "error_warehouse_spillover": ("仓库已满，请先升级仓库。", "The storehouse is full. Upgrade it first."),
    "material_not_enough": ("材料不足", "Not enough materials"),
    "price_free": ("免费", "Free"),
    "store_item_unlock_tips": ("{1}级解锁", "Unlocks at level {1}"),
    "playerupgrade_unlock": ("{0}级解锁", "Unlocks at level {0}"),
    "achievement_complete_tips": ("完成成就：{1}", "Achievement complete: {1}"),
    "complete_proportion": ("完成度", "Completed"),
    "farm_score": ("农场评分", "Farm score"),
    "playerinfo_select_cur_icon": ("当前头像", "Current portrait"),
    "update_name_space": ("名字不能为空。", "The name cannot be empty."),
    "update_name_sensitive": ("名字中含有不允许的词语。", "The name contains words that are not allowed."),
    "systemset_chinese": ("中文", "Chinese"),
    "systemset_english": ("英文", "English"),
    "topup_cny": ("¥", "CNY "),
    "topup_usd": ("$", "$"),
    "topup_ambrix": ("代币 ", "Tokens "),
    "cd_clear_ask_title": ("立即完成", "Finish now"),
    "cd_clear_ask_content": ("花费{0}钻石立即完成吗？", "Spend {0} diamonds to finish now?"),
    "mill_slot_full": ("生产队列已满。", "The production queue is full."),
    "mill_slot_open_ask_title": ("解锁生产槽", "Unlock a slot"),
    "mill_slot_open_ask_content": ("花费{0}钻石解锁一个新的生产槽吗？", "Spend {0} diamonds to unlock a new slot?"),
    "animal_hungry_tips": ("动物饿了，快喂它吧！", "The animals are hungry. Feed them!"),
    "animal_harvest_tips": ("可以收获了！", "Ready to collect!"),
    "scene_land_occupied": ("这里已经被占用了。", "That place is taken."),
    "scene_land_animal_put_wrong": ("动物只能放进自己的圈舍。", "Animals can only go into their own pens."),
    "wasteland_not_connect_farm": ("这块荒地还没有和农场连通。", "That plot does not join your farm yet."),
    "upgrade_storage_to": ("升级到{0}格", "Upgrade to {0} slots"),
    "store_title_decorate": ("装饰", "Decorations"),
    "store_title_decorate_storage": ("仓库里的装饰", "Stored decorations"),
    "store_title_decorate_building": ("建筑", "Buildings"),
    "store_title_decorate_nature": ("自然", "Nature"),
    "store_title_decorate_fence_path": ("栅栏和小路", "Fences and paths"),
    "store_title_decorate_ornaments": ("摆件", "Ornaments"),
    "store_title_animal_home": ("圈舍", "Animal homes"),
    "store_title_animal": ("动物", "Animals"),
    "store_title_production_building": ("生产建筑", "Production buildings"),
    "store_title_tree_bushes": ("果树", "Trees and bushes"),
    "npc_say_content_1": ("你好！我想买点东西。", "Hello! I'd like to buy something."),
    "npc_say_content_2": ("你的农场真漂亮！", "What a lovely farm!"),
    "npc_say_content_3": ("我走了好远才到这里。", "I came a long way to get here."),
    "shipload_dialog_title": ("货船出发", "Set sail"),
    "shipload_dialog_content": ("货船还是空的，确定现在出发吗？它要{0}后才回来。", "The ship is empty. Set sail now? It will be back in {0}."),
    "shipload_help_button": ("求助 {0}/{1}", "Ask for help {0}/{1}"),
    "shipload_already_help": ("已经求助过了。", "Help has already been asked."),
    "shipwait_dialog_title": ("马上回港", "Call the ship back"),
    "shipwait_dialog_content": ("花{0}钻石让货船马上回来吗？", "Spend {0} diamonds to bring the ship back now?"),
    "shiprank_title_world": ("世界排行", "World ranking"),
    "shiprank_title_friend": ("好友排行", "Friends ranking"),
    "shiprank_get_points_tip": ("获得{0}航运积分", "You got {0} ship points"),
    "roadsidestall_title": ("{0}的路边摊", "{0}'s roadside stall"),
    "roadsidestall_advertisement": ("打广告", "Advertise"),
    "roadsidestall_advertisement_time": ("广告持续{0}小时", "The advert runs {0} hours"),
    "roadsidestall_cd": ("下次广告：", "Next advert in "),
    "roadsidestall_level_unlock": ("{0}级解锁", "Unlocks at level {0}"),
    "roadsidestall_friend_add_slot": ("再邀请{0}位好友解锁", "Invite {0} more friends to unlock"),
    "roadsidestall_chang_goods": ("修改商品", "Change the goods"),
    "roadsidestall_chang_refresh": ("刷新", "Refresh"),
    "roadsidestall_chang_delete": ("下架", "Take off"),
    "roadsidestall_chang_delete_title": ("下架商品", "Take off the listing"),
    "goodsupwindow_title": ("上架商品", "List goods"),
    "goodsupwindow_up": ("上架", "List"),
    "dialog_roadsidestall_open_slot_title": ("解锁货架", "Unlock a shelf"),
    "dialog_roadsidestall_open_slot_message": ("花费{0}钻石解锁新的货架吗？", "Spend {0} diamonds on a new shelf?"),
    "mailbook_refresh_title": ("刷新报纸", "Refresh the newspaper"),
    "mailbook_refresh_msg": ("花费{0}钻石刷新报纸吗？", "Spend {0} diamonds to refresh the newspaper?"),
    "telephonebooth_send_order": ("发布需求", "Post a request"),
    "telephonebooth_own_desc": ("我需要这些东西", "I need these goods"),
    "telephonebooth_other_desc": ("{0}需要帮忙", "{0} needs help"),
    "telephonebooth_finish": ("已完成", "Done"),
    "telephonebooth_invalid": ("已过期", "Expired"),
    "dialog_add_friend_title": ("添加好友", "Add friend"),
    "dialog_add_friend_message": ("要向{0}发送好友申请吗？", "Send {0} a friend request?"),
    "dialog_remove_friend_title": ("删除好友", "Remove friend"),
    "dialog_remove_friend_message": ("确定要删除好友{0}吗？", "Remove {0} from your friends?"),
    "dialog_agree_friend_title": ("同意申请", "Accept request"),
    "dialog_agree_friend_request_message": ("同意{0}的好友申请吗？", "Accept {0}'s friend request?"),
    "dialog_refuse_friend_title": ("拒绝申请", "Decline request"),
    "dialog_refuse_friend_request_message": ("拒绝{0}的好友申请吗？", "Decline {0}'s friend request?"),
    "dialog_cancel_friend_title": ("取消申请", "Cancel request"),
    "dialog_cancel_friend_request_message": ("取消给{0}的好友申请吗？", "Cancel your request to {0}?"),
    "dialog_pull_black_friend_title": ("拉黑", "Block"),
    "dialog_pull_black_friend_message": ("确定要拉黑{0}吗？", "Block {0}?"),
    "dialog_pull_black_request_friend_title": ("拉黑", "Block"),
    "dialog_pull_black_friend_request_message": ("拉黑{0}并拒绝申请吗？", "Block {0} and decline the request?"),
    "dialog_relieve_black_friend_title": ("解除拉黑", "Unblock"),
    "dialog_unpull_black_friend_message": ("确定要解除对{0}的拉黑吗？", "Unblock {0}?"),
    "friendbook_uid": ("我的ID：{0}", "My ID: {0}"),
    "friendbook_friend_count": ("好友 {0}/{1}", "Friends {0}/{1}"),
    "friendbook_count_max": ("好友数量已达上限。", "Your friend list is full."),
    "friendbook_no_friend_prompt": ("还没有好友，快去添加吧。", "No friends yet. Go and add some."),
    "friendbook_not_friend_prompt": ("对方还不是你的好友。", "That player is not your friend yet."),
    "friendbook_not_search_friend_prompt": ("没有找到这位玩家。", "No player was found."),
    "friendbook_search_add_nil_error": ("请输入玩家ID。", "Enter a player ID."),
    "friendbook_search_add_my_error": ("不能添加自己为好友。", "You cannot add yourself."),
    "friendbook_search_add_my_friend_error": ("{0}已经是你的好友了。", "{0} is already your friend."),
    "friendbook_search_add_my_request_error": ("已经向{0}发送过申请了。", "You have already sent {0} a request."),
    "friendbook_add_pull_black_tip": ("对方在你的黑名单中。", "That player is on your block list."),
    "chat_submit_null": ("不能发送空消息。", "The message is empty."),
    "chat_submit_tip": ("发言太快了，请稍后再试。", "You are sending too fast. Wait a moment."),
    "chat_msg_just": ("刚刚", "Just now"),
    "chat_msg_desc": ("{0}前", "{0} ago"),
    "chat_community_apply": ("{0}申请加入社区", "{0} asked to join the community"),
    "chat_community_accept_apply": ("{0}通过了{1}的申请", "{0} accepted {1}"),
    "chat_community_refuse_apply": ("{0}拒绝了{1}的申请", "{0} declined {1}"),
    "chat_community_invitation": ("{0}邀请你加入{1}", "{0} invited you to join {1}"),
    "chat_community_accept_invitation": ("{0}接受了邀请", "{0} accepted the invitation"),
    "chat_community_refuse_invitation": ("{0}拒绝了邀请", "{0} declined the invitation"),
    "chat_community_join": ("{0}加入了社区", "{0} joined the community"),
    "chat_community_leave": ("{0}离开了社区", "{0} left the community"),
    "chat_community_appointment": ("{0}被任命为{1}", "{0} was made {1}"),
    "chat_has_community_out": ("你已被移出社区{0}", "You were removed from {0}"),
    "communitywindow_create_title": ("创建社区", "Create a community"),
    "communitywindow_search_title": ("查找社区", "Find a community"),
    "communitywindow_search_friend": ("好友的社区", "Friends' communities"),
    "communitywindow_search_level": ("等级要求", "Level required"),
    "communitywindow_search_language": ("语言", "Language"),
    "communitywindow_name_tip": ("请输入社区名称", "Enter a community name"),
    "communitywindow_name_space": ("社区名称不能为空。", "The community name cannot be empty."),
    "communitywindow_name_sensitive": ("社区名称含有不允许的词语。", "The name contains words that are not allowed."),
    "communitywindow_desc_tip": ("介绍一下你的社区", "Describe your community"),
    "communitywindow_desc_space": ("社区介绍不能为空。", "The description cannot be empty."),
    "communitywindow_desc_sensitive": ("社区介绍含有不允许的词语。", "The description contains words that are not allowed."),
    "communitywindow_info_title": ("社区信息", "Community"),
    "communitywindow_info_type": ("加入方式：{0}", "Joining: {0}"),
    "communitywindow_info_count": ("成员：{0}/{1}", "Members: {0}/{1}"),
    "communitywindow_info_limitlevel": ("等级要求：{0}", "Level required: {0}"),
    "communitywindow_info_language": ("语言：{0}", "Language: {0}"),
    "communitywindow_info_label": ("社区ID：{0}", "Community ID: {0}"),
    "communitywindow_info_join_tip": ("你已经在一个社区里了。", "You are already in a community."),
    "communitywindow_jointype_request": ("需要申请", "On request"),
    "communitywindow_jointype_not": ("任何人都可加入", "Anyone can join"),
    "communitywindow_jointype_invitation": ("仅限邀请", "Invitation only"),
    "communitywindow_member_type_leader": ("会长", "Leader"),
    "communitywindow_member_type_deputy": ("副会长", "Deputy"),
    "communitywindow_member_type_elders": ("长老", "Elder"),
    "communitywindow_member_type_member": ("成员", "Member"),
    "communitywindow_invite_tip_message": ("这个社区只接受邀请加入。", "This community takes members by invitation only."),
    "communitywindow_dialog_join_title": ("加入社区", "Join the community"),
    "communitywindow_dialog_join_message": ("确定要加入{0}吗？", "Join {0}?"),
    "communitywindow_dialog_out_title": ("退出社区", "Leave the community"),
    "communitywindow_dialog_out_message": ("确定要退出{0}吗？", "Leave {0}?"),
    "communitywindow_dialog_kickout_title": ("移出成员", "Remove member"),
    "communitywindow_dialog_kickout_message": ("确定要把{0}移出社区吗？", "Remove {0} from the community?"),
    "communitywindow_dialog_promotiont_title": ("任命", "Appoint"),
    "communitywindow_dialog_promotiont_message": ("确定要把会长之位交给{0}吗？", "Hand the leadership to {0}?"),
    "communitywindow_dialog_invite_title": ("邀请", "Invite"),
    "communitywindow_dialog_invite_tip": ("对方已经在社区中。", "That player is already in a community."),
    "communitywindow_dialog_invite_succeed": ("邀请成功", "Invitation sent"),
    "communitywindow_dialog_has_invite_succeed": ("已经邀请过了", "Already invited"),
    "communitywindow_dialog_my_invite_tip": ("你已经在社区中了。", "You are already in a community."),
    "building_name_scene_rabbit_car": ("我的小车", "My cart"),
    "building_name_scene_other_rabbit_car": ("好友的小车", "Friend's cart"),
}
GUIDE = ["你好！欢迎来到你的农场，我来带你看看。", "先收获这些成熟的小麦吧。", "点击农田，拖动镰刀来收获。", "做得好！现在去建一块新农田。",
         "打开商店，把农田拖到空地上。", "有了农田就可以种东西了。", "点击农田，把种子拖上去。", "作物需要时间生长。", "饲料厂已经建好了，点击礼物打开它。",
         "用玉米和小麦生产鸡饲料。", "花一点钻石就可以马上完成。", "太棒了！给你的农场起个名字吧。", "现在去邻居的农场看看。", "点击好友头像去拜访。",
         "邻居的路边摊有好东西。", "买好东西就回家吧。", "订单板上有顾客的订单。", "完成订单可以获得金币和经验。", "点击订单板看看。",
         "做完了！这是给你的礼物。", "新手教学完成了，祝你玩得开心！", "记得每天都来照看农场。", "好友可以互相帮助。", "升级可以解锁更多东西。",
         "货船会带来大订单。", "请先完成新手引导。"]
GUIDE_EN = ["Hello! Welcome to your farm. Let me show you around.", "First, harvest this ripe wheat.",
            "Tap a field and drag the sickle to harvest.", "Well done! Now build a new field.",
            "Open the shop and drag a field onto free land.", "With a field you can grow crops.",
            "Tap the field and drag a seed onto it.", "Crops need time to grow.",
            "The feed mill is built. Tap the gift to open it.", "Make chicken feed from corn and wheat.",
            "A few diamonds finish it at once.", "Great! Give your farm a name.", "Now visit a neighbour's farm.",
            "Tap a friend's portrait to visit.", "The neighbour's roadside stall has good things.",
            "When you are done, go home.", "The order board holds the buyers' orders.",
            "Filling orders earns gold and experience.", "Tap the order board to look.",
            "All done! Here is a gift for you.", "The guide is over. Have fun!", "Come and look after your farm every day.",
            "Friends can help each other.", "Levelling up unlocks more.", "The ship brings big orders.",
            "Finish the guide first."]
for i, (zh, en) in enumerate(zip(GUIDE, GUIDE_EN), 1):
    UI_TEXTS["guide_desc_%02d" % i] = (zh, en)
# The HUD's owner card: the tips of the add button (the owner on the own block list, the owner
# blocking the player) and the invitation, which names the own community as {1}.
HUD_TEXTS = {
    "otherfarm_add_request_tip": ("对方在你的黑名单中。", "That player is on your block list."),
    "otherfarm_add_friend_tip": ("对方不接受你的好友申请。", "That player does not accept your friend requests."),
    "communitywindow_dialog_invite_message": ("邀请{0}加入{1}吗？", "Invite {0} to join {1}?"),
}
UI_TEXTS.update(HUD_TEXTS)
# The friend book: the tip of an Add refused because the user has blocked the player, and the
# Friend tab's prompt with no friends and an empty block list.
FRIEND_BOOK_TEXTS = {
    "friendbook_add_pull_black_tip": ("对方已将你拉黑。", "That player has blocked you."),
    "friendbook_not_friend_prompt": ("还没有好友，黑名单也是空的。", "No friends yet, and nobody is blocked."),
}
UI_TEXTS.update(FRIEND_BOOK_TEXTS)

# The chat panel: the age follows a duration ("{0}" is not filled), the notice lines hold only
# what the rows fill in (a row shows the person's name beside its line), and reporting a player
# is not available.
CHAT_TEXTS = {
    "chat_msg_desc": ("前", " ago"),
    "chat_community_join": ("加入了社区", "joined the community"),
    "chat_community_apply": ("申请加入社区", "asked to join the community"),
    "chat_community_accept_apply": ("{0}通过了申请", "Accepted by {0}"),
    "chat_community_refuse_apply": ("申请被拒绝了", "The application was declined"),
    "chat_community_invitation": ("邀请你加入社区", "invited you to join the community"),
    "chat_community_accept_invitation": ("接受了{0}的邀请", "accepted the invitation of {0}"),
    "chat_community_refuse_invitation": ("拒绝了邀请", "declined the invitation"),
    "chat_community_leave": ("离开了社区", "left the community"),
    "chat_community_appointment": ("任命{0}为{1}", "made {0} {1}"),
    "chat_has_community_out": ("被{0}移出了社区", "was removed by {0}"),
    "chat_report_unavailable": ("暂时无法举报玩家。", "Reporting a player is not available."),
}
UI_TEXTS.update(CHAT_TEXTS)
for key, (zh, en) in UI_TEXTS.items():
    text(key, zh, en)

stringconfig = [{"strkey": k, "chinese": zh, "english": en} for k, (zh, en) in texts.items()]

write("data_common", "item", items)
write("data_common", "building", buildings)
write("data_string", "stringconfig", stringconfig)
write("data_common", "errorcode", errorcode_doc)
write("data_common", "orderlist", orderlist)
write("data_common", "warehouse", warehouse)
write("data_common", "workshop", recipes)
write("data_common", "invalid_area", invalid_area)
write("data_common", "userlevel", userlevel)
write("data_common", "wasteland", wasteland)
write("data_common", "roadsideshop", roadsideshop)
write("data_common", "profile", profile)
write("data_common", "global_data", global_data)
write("data_common", "achievement", achievement)
write("data_common", "playerinfo", playerinfo)
write("data_common", "exchange", exchange)
write("data_common", "systemunlock", systemunlock)
write("data_common", "community", community)
# The pool list ("pool_list") and the pool tables come with the object pools' assets.
print("%d items, %d buildings, %d texts" % (len(items), len(buildings), len(stringconfig)), file=sys.stderr)
