/*
 * Checks PageNodes' text filling, name parsing and list-row helpers. The first two tests are
 * tables run through the helpers, comparing whole results and printing the input that fails. The
 * row tests build small scene trees, let the helpers add, copy or hide rows, and then read the
 * outcome back from the parent's children.
 */
#include "View/PageNodes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/SceneTestSupport.h"

namespace {

TEST(PageNodesFill, OnePassAndOnlyTheTextsNamingPlayersEscapeTheirValues) {
    struct Case {
        std::string_view text;
        std::vector<std::string_view> values;
        std::string plain;
    };
    // A fill that read its own output again would turn the first case into "<b>7</b> gave 7".
    const Case cases[] = {
        {"{0} gave {1}", {"<b>{1}</b>", "7"}, "<b>{1}</b> gave 7"},  // a value is never read again
        {"{1}{0}{1}", {"a", "b"}, "bab"},
        {"{0} of {2}", {"3"}, "3 of {2}"},                            // no value: the placeholder stays
        {"{0", {"x"}, "{0"},
        {"{}{x}", {"x"}, "{}{x}"},
    };
    for (const Case& c : cases) {
        // The values go in as a braced list, so the number passed is fixed here: a case must hold
        // one or two values, since an empty vector would be indexed out of range and a third value
        // would be dropped.
        const std::string got = c.values.size() == 1 ? PageNodes::FillText(c.text, {c.values[0]})
                                                     : PageNodes::FillText(c.text, {c.values[0], c.values[1]});
        EXPECT_EQ(got, c.plain) << c.text;
    }
    // The system text's own markup works either way; only a player's text has its markup escaped.
    EXPECT_EQ(PageNodes::FillText("<color=red>{0}</color>", {"<b>"}), "<color=red><b></color>");
    EXPECT_EQ(PageNodes::FillPlayerText("<color=red>{0}</color>", {"<b>{1}"}),
              "<color=red>" + Text::EscapeMarkup("<b>{1}") + "</color>");
}

TEST(PageNodesNames, ARowNameGivesItsWholeNumbersOrNothing) {
    struct Case {
        std::string_view name;
        std::optional<std::vector<std::int64_t>> numbers;
    };
    // Whole integers joined by single underscores are accepted; "1__2" fails on its empty middle
    // part. The twenty-digit name is above the 64-bit maximum of 9223372036854775807 and gives
    // nothing rather than a clamped number.
    const Case cases[] = {
        {"12_3", std::vector<std::int64_t>{12, 3}},
        {"7", std::vector<std::int64_t>{7}},
        {"-1_0_20001", std::vector<std::int64_t>{-1, 0, 20001}},
        {"", std::nullopt},
        {"_", std::nullopt},
        {"1_", std::nullopt},
        {"_1", std::nullopt},
        {"1__2", std::nullopt},
        {"1_idel", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageNodes::NameNumbers(c.name), c.numbers) << c.name;
        // WholeNumber must refuse "12_3" although NameNumbers accepts it, because that name has
        // two parts.
        const bool single = c.numbers && c.numbers->size() == 1;
        EXPECT_EQ(PageNodes::WholeNumber(c.name).has_value(), single) << c.name;
    }
}

class PageNodesRowsTest : public SceneTest {
protected:
    // A list whose template row is caught half way through a scale-in, away from the origin.
    SceneObject& MakeList(std::string name) {
        // Row is child 0, the one ListRow copies; its Icon child lets a test see that a copy
        // brings the subtree along.
        SceneObject& list = SceneGraph::Create(std::move(name));
        SceneObject& row = SceneGraph::Create("Row", &list);
        SceneGraph::Create("Icon", &row);
        row.SetLocalScale(Vec3{0.5f, 0.5f, 0.5f});
        row.SetLocalPosition(Vec3{30, 40, 0});
        return list;
    }
};

TEST_F(PageNodesRowsTest, ARowPastTheListsEndIsMadeFromItsFirstChildAtScaleOne) {
    SceneObject& list = MakeList("List");
    SceneObject* templ = list.Child(0);
    EXPECT_EQ(PageNodes::ListRow(&list, 0), templ);
    EXPECT_EQ(list.ChildCount(), 1u);
    EXPECT_EQ(templ->LocalScale(), (Vec3{0.5f, 0.5f, 0.5f}));  // a row there is taken as it is

    // Asking for index 2 of a one-row list fills the gap too: rows 1 and 2 are both made.
    SceneObject* third = PageNodes::ListRow(&list, 2);
    ASSERT_EQ(list.ChildCount(), 3u);
    EXPECT_EQ(third, list.Child(2));
    for (std::size_t i : {1u, 2u}) {
        const SceneObject* copy = list.Child(i);
        EXPECT_EQ(copy->LocalScale(), Vec3::One()) << i;
        EXPECT_EQ(copy->LocalPosition(), (Vec3{30, 40, 0})) << i;
        EXPECT_NE(copy->Find("Icon"), nullptr) << i;
    }
    // Row 1 exists by now, so it is returned and the count stays at 3.
    EXPECT_EQ(PageNodes::ListRow(&list, 1), list.Child(1));
    EXPECT_EQ(list.ChildCount(), 3u);

    SceneObject& placed = MakeList("Placed");
    // With the last argument true the new row sits at the origin instead of keeping the template's
    // 30, 40.
    EXPECT_EQ(PageNodes::ListRow(&placed, 1, true)->LocalPosition(), (Vec3{0, 0, 0}));

    EXPECT_EQ(PageNodes::ListRow(nullptr, 0), nullptr);
    EXPECT_EQ(PageNodes::ListRow(&SceneGraph::Create("Empty"), 0), nullptr);
}

TEST_F(PageNodesRowsTest, ACopyGoesLastUnderTheParentGiven) {
    SceneObject& list = MakeList("List");
    SceneObject& grid = SceneGraph::Create("Grid");
    SceneGraph::Create("Header", &grid);
    // The template may belong to another parent: grid grows from one child to two while list keeps
    // its single row.
    SceneObject& row = PageNodes::CopyRow(*list.Child(0), &grid, true);
    EXPECT_EQ(grid.ChildCount(), 2u);
    EXPECT_EQ(grid.Child(1), &row);
    EXPECT_EQ(row.Name(), "Row");
    EXPECT_EQ(row.LocalScale(), Vec3::One());
    EXPECT_EQ(row.LocalPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(list.ChildCount(), 1u);
}

TEST_F(PageNodesRowsTest, AShorterFillHidesTheRowsLeftOver) {
    SceneObject& list = MakeList("List");
    // Index 3 makes four rows; hiding from 2 switches off rows 2 and 3 but leaves them as
    // children.
    PageNodes::ListRow(&list, 3);
    PageNodes::HideRowsFrom(&list, 2);
    EXPECT_TRUE(list.Child(0)->ActiveSelf());
    EXPECT_TRUE(list.Child(1)->ActiveSelf());
    EXPECT_FALSE(list.Child(2)->ActiveSelf());
    EXPECT_FALSE(list.Child(3)->ActiveSelf());
}

}  // namespace
