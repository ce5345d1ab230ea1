// Decoding a large player record (about a thousand objects on the farm) into the mirror.
#include <benchmark/benchmark.h>

#include <string>

#include "Common/farm_pb.h"
#include "Data/AchievementInfo.h"
#include "Data/BuildingInfo.h"
#include "Data/ItemInfo.h"
#include "User/UserInfo.h"
#include "platform/PlatformLog.h"

namespace {

// Builds three JSON arrays as text and hands each to its table's LoadText, so the benchmark needs
// no asset files. A comma goes before every entry but the first, which keeps the arrays valid
// JSON.
void LoadTables() {
    std::string items = "[";
    for (int i = 0; i < 200; ++i) {
        static const char* kinds[] = {"2201", "2203", "3101", "3102", "3104", "3106", "3107", "3108"};
        // The eight types repeat in turn: i = 9 gives id 2201010 with type "2203", since 9 % 8 is
        // 1.
        items += (i ? "," : "") + std::string("{\"id\":") + std::to_string(2201001 + i) + ",\"type\":\"" +
                 kinds[i % 8] + "\"}";
    }
    ItemInfo::LoadText(items + "]");
    std::string buildings = "[";
    for (int i = 0; i < 60; ++i)
        buildings += (i ? "," : "") + std::string("{\"id\":") + std::to_string(2104001 + i) +
                     ",\"type\":\"2104\",\"page\":" + std::to_string(2 + i % 4) + ",\"index\":" + std::to_string(i) +
                     ",\"consume\":\"10002|100\",\"consume_1\":\"10002|10\"}";
    BuildingInfo::LoadText(buildings + "]");
    // Sixty achievements form twenty types of three levels, the highest level first: i = 4 gives
    // id 1005, type 2, level 2.
    std::string achievements = "[";
    for (int i = 0; i < 60; ++i)
        achievements += (i ? "," : "") + std::string("{\"id\":") + std::to_string(1001 + i) + ",\"type\":" +
                        std::to_string(1 + i / 3) + ",\"level\":" + std::to_string(3 - i % 3) +
                        ",\"value1\":10,\"value2\":20,\"progressvalue\":1}";
    AchievementInfo::LoadText(achievements + "]");
}

// Fills every part of the record with values computed from the loop counters, so each run decodes
// the same data.
farm_pb::userdata LargeFarm() {
    farm_pb::userdata d;
    d.mutable_base()->set_uid(100001);
    d.mutable_base()->set_level(30);
    d.mutable_base()->set_iconid(3);
    d.mutable_base()->set_farmname("Big Farm");
    auto* farm = d.mutable_farmdata();
    for (int i = 0; i < 1000; ++i) {
        auto* b = farm->add_buildings();
        b->mutable_base()->set_objid(10000 + i);
        b->mutable_base()->set_buildingid(2101001 + i % 40);
        b->mutable_base()->set_buildtime(1700000000 + i);
        // Objects fill rows of 60 columns: i = 125 lands at column 5, row 2, and no two share an
        // anchor.
        b->set_x(i % 60);
        b->set_y(i / 60);
        // Every second object holds one nested building, 500 in all. Their ids start at 50000,
        // clear of the outer ids 10000 to 10999.
        if (i % 2 == 0) {
            auto* p = b->add_buildings();
            p->set_objid(50000 + i);
            p->set_buildingid(3105001 + i % 10);
            p->set_buildtime(1700003600);
            // Every tenth object also gives its nested building a material, so the third level of
            // nesting is decoded 100 times.
            if (i % 10 == 0) {
                auto* m = p->add_materials();
                m->set_itemid(3107001);
                m->set_amount(1);
            }
        }
    }
    for (int i = 0; i < 9; ++i) {
        auto* o = farm->add_orderitems();
        // The ninth order gets id 0, while its order id 4009 and its materials are filled like the
        // others.
        o->set_id(i < 8 ? 100 + i : 0);
        o->set_orderid(4001 + i);
        auto* m = o->add_materials();
        m->set_itemid(2201001);
        m->set_amount(3);
    }
    for (int i = 0; i < 6; ++i) {
        auto* s = farm->mutable_roadsideshop()->add_roadsideshop();
        s->set_id(i + 1);
        s->set_type(1);
    }
    for (int i = 0; i < 120; ++i) {
        auto* e = d.mutable_backpack()->add_backpack();
        // The first three entries are items 10001 to 10003; from i = 3 on the ids run from 2201004
        // to 2201120.
        e->set_itemid(i < 3 ? 10001 + i : 2201001 + i);
        e->set_amount(10 + i);
    }
    for (int i = 0; i < 60; ++i) {
        auto* n = d.mutable_achievementdata()->add_nodes();
        n->set_id(1001 + i);
        n->set_value(i);
    }
    for (int i = 0; i < 20; ++i) {
        auto* n = d.mutable_adorningdata()->add_nodes();
        n->set_id(2104001 + i);
        n->set_purchases(i % 4);
    }
    for (int i = 1; i <= 10; ++i) {
        auto* t = d.mutable_tutorialdata()->add_nodes();
        t->set_id(i);
        t->set_index(2);
    }
    d.mutable_boatorderdata()->set_boatstate(10);
    return d;
}

void BM_DecodeLargeFarmRecord(benchmark::State& state) {
    PlatformLog::SetEcho(false);
    LoadTables();
    // The record is built once, outside the timing, and stays const, so every iteration decodes
    // the same input.
    const farm_pb::userdata wire = LargeFarm();
    for (auto _ : state) {
        UserDataPtr user = UserInfo::DecodeMyselfUserData(wire);
        benchmark::DoNotOptimize(user.get());
    }
    // Counts the 1,000 outer objects only; the 500 nested ones are not in this number.
    state.counters["objects"] = static_cast<double>(wire.farmdata().buildings_size());
    UserInfo::Clear();
}
BENCHMARK(BM_DecodeLargeFarmRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
