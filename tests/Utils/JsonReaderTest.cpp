/*
 * Checks how JSON text is parsed and how its values are read, with absent values and reported
 * problems in place of exceptions. A document is parsed first; its root then gives values by key
 * or record by record. A record reader wraps one record and passes each wrong value to a callback,
 * naming table, index and key. The later tests cover the place of a parse error, documents alive
 * at the same time, numbers out of range and the size of the parser kept for reuse.
 */
#include "Utils/JsonReader.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonReader, NumberOrNumericTextReadsEitherAndMissingIsAbsent) {
    JsonReader::Document doc;
    // Spaces around numeric text are ignored, and 2.0 counts as whole while 2.5 does not.
    ASSERT_TRUE(doc.Parse(R"({"a": 5, "b": "7", "c": " 8 ", "d": "", "e": null, "f": 2.0, "g": 2.5, "h": "x"})"));
    auto root = doc.Root();
    EXPECT_EQ(root["a"].AsInt(), 5);
    EXPECT_EQ(root["b"].AsInt(), 7);
    EXPECT_EQ(root["c"].AsInt(), 8);
    EXPECT_EQ(root["d"].AsInt(), std::nullopt);       // empty text: absent
    EXPECT_EQ(root["e"].AsInt(), std::nullopt);       // null: absent
    EXPECT_EQ(root["missing"].AsInt(), std::nullopt);
    EXPECT_EQ(root["f"].AsInt(), 2);
    EXPECT_EQ(root["g"].AsNumber(), 2.5);
    // The flag tells a value of the wrong kind from one that is merely absent, as both return
    // nullopt.
    bool wrong = false;
    EXPECT_EQ(root["g"].AsInt(&wrong), std::nullopt);
    EXPECT_TRUE(wrong);
    // Cleared again so that the next check can't pass on the flag left from the one before.
    wrong = false;
    EXPECT_EQ(root["h"].AsNumber(&wrong), std::nullopt);
    EXPECT_TRUE(wrong);
    EXPECT_EQ(root["a"].AsText(), "5");   // numbers read as text
    EXPECT_EQ(root["g"].AsText(), "2.5");
}

TEST(JsonReader, WrongTypesAreReportedWithTableRecordAndKey) {
    JsonReader::Document doc;
    // The first record has no name and the second has two wrong values; exactly two problems are
    // expected, so a missing key is not reported.
    ASSERT_TRUE(doc.Parse(R"([{"id": 1}, {"id": [1], "name": {"x": 1}}])"));
    std::vector<std::string> problems;
    std::vector<std::optional<std::int64_t>> ids;
    doc.Root().ForEach([&](std::size_t i, JsonReader::Value v) {
        JsonReader::RecordReader r(v, "item", i, [&](const std::string& p) { problems.push_back(p); });
        ids.push_back(r.Int("id"));
        r.Text("name");
    });
    EXPECT_EQ(ids, (std::vector<std::optional<std::int64_t>>{1, std::nullopt}));
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "item[1].id: expected a whole number or numeric text, got an array");
    EXPECT_EQ(problems[1], "item[1].name: expected a text or a number, got an object");
}

TEST(JsonReader, InvalidJsonIsAnErrorNotACrash) {
    for (const char* bad : {"", "[", "{\"a\":}", "[1,2", "\xff\xfe", "nul"}) {
        JsonReader::Document doc;
        EXPECT_FALSE(doc.Parse(bad)) << bad;
        EXPECT_FALSE(doc.Error().empty());
        // After a failed parse the root can still be asked for keys and size; it answers as absent
        // and empty.
        EXPECT_FALSE(doc.Root().IsPresent());
        EXPECT_EQ(doc.Root()["a"].AsInt(), std::nullopt);
        EXPECT_EQ(doc.Root().Size(), 0u);
    }
}

TEST(JsonReader, InvalidJsonTellsWhereItGoesWrong) {
    struct Case {
        const char* text;
        const char* where;
    } cases[] = {
        {"[\n {\"id\": 1},\n {\"id\": }\n]", "line 3, column"},
        {"[1, 2", "line 1, column 5"},  // ends too early: at its last value
        {"{\"a\": tru}", "line 1, column"},
    };
    for (const auto& c : cases) {
        JsonReader::Document doc;
        ASSERT_FALSE(doc.Parse(c.text)) << c.text;
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the message begins with the place. Two cases leave the column number open.
        EXPECT_EQ(doc.Error().rfind(c.where, 0), 0u) << c.text << " -> " << doc.Error();
    }
}

TEST(JsonReader, NestedDocumentsKeepTheirValues) {
    JsonReader::Document outer;
    ASSERT_TRUE(outer.Parse(R"({"k": "outer"})"));
    {
        // The inner document is parsed and destroyed while the outer one is alive, so it must not
        // reuse the storage that the outer values are read from.
        JsonReader::Document inner;
        ASSERT_TRUE(inner.Parse(R"({"k": "inner"})"));
        EXPECT_EQ(inner.Root()["k"].AsText(), "inner");
    }
    EXPECT_EQ(outer.Root()["k"].AsText(), "outer");
}

TEST(JsonReader, AByteOrderMarkBeforeTheDocumentIsSkipped) {
    JsonReader::Document doc;
    ASSERT_TRUE(doc.Parse("\xEF\xBB\xBF[{\"poolname\": \"Pool_Model\"}]")) << doc.Error();
    EXPECT_EQ(doc.Root().Size(), 1u);
    // Only at the start: inside the text it is still no JSON, and the place is counted from the
    // start of what was given.
    JsonReader::Document bad;
    EXPECT_FALSE(bad.Parse("\xEF\xBB\xBF[1, \xEF\xBB\xBF 2]"));
    // Bytes 0 to 2 are the skipped mark, 3 to 6 are "[1, " and the second mark starts at byte 7.
    EXPECT_EQ(bad.ErrorOffset(), 7u);
}

TEST(JsonReader, ANumberOutOfRangeIsAbsentAndReportedTheRestOfTheDocumentStays) {
    JsonReader::Document doc;
    // 99999999999999999999 is above the largest unsigned 64-bit value and 1e400 is above the
    // largest double, yet the parse succeeds and only those fields are lost.
    ASSERT_TRUE(doc.Parse(R"([{"id": 1, "a": 99999999999999999999, "b": 1e400, "c": -1E+999, "d": "1e400"},
                              {"id": 2, "u": 18446744073709551615, "s": "99999999999999999999 1e400", "tiny": 1e-400}])"))
        << doc.Error();
    std::vector<std::string> problems;
    doc.Root().ForEach([&](std::size_t i, JsonReader::Value v) {
        JsonReader::RecordReader r(v, "item", i, [&](const std::string& p) { problems.push_back(p); });
        EXPECT_EQ(r.Int("id"), static_cast<std::int64_t>(i + 1));
        if (i == 0) {
            EXPECT_EQ(r.Int("a"), std::nullopt);
            EXPECT_EQ(r.Number("b"), std::nullopt);
            EXPECT_EQ(r.Number("c"), std::nullopt);
            EXPECT_EQ(r.Number("d"), std::nullopt);
        } else {
            EXPECT_TRUE(v["u"].IsNumber());                   // the largest unsigned still reads
            // The text holds the same digits as the numbers out of range, so handling those must
            // not reach inside quotes.
            EXPECT_EQ(r.Text("s"), "99999999999999999999 1e400");  // texts are left as they are
            // Too small for a double, it becomes 0 and is not reported.
            EXPECT_EQ(r.Number("tiny"), 0.0);
        }
    });
    // All four problems come from record 0; the second record must add none.
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "item[0].a: expected a whole number or numeric text, got a number out of range",
                            "item[0].b: expected a number or numeric text, got a number out of range",
                            "item[0].c: expected a number or numeric text, got a number out of range",
                            "item[0].d: expected a number or numeric text, got a number out of range",
                        }));
    // A malformed number is still invalid JSON.
    JsonReader::Document bad;
    // JSON allows no leading zero, and the 1e400 before it must not make the parser lenient about
    // 01.
    EXPECT_FALSE(bad.Parse("[1e400, 01]"));
}

TEST(JsonReader, AParserGrownByALargeDocumentIsNotKept) {
    std::string big = "[";
    // Each record takes at least 27 bytes, so the text is over 540,000 bytes, far beyond the 64
    // KiB limit checked below.
    for (int i = 0; i < 20000; ++i) big += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + ",\"name\":\"item_name\"}";
    big += "]";
    {
        JsonReader::Document doc;
        ASSERT_TRUE(doc.Parse(big));
    }
    {
        // Both documents end with their blocks, so neither is still alive when the kept capacity
        // is read.
        JsonReader::Document small;
        ASSERT_TRUE(small.Parse("[1]"));
    }
    EXPECT_GT(big.size(), 64u * 1024);
    EXPECT_LE(JsonReader::PooledParserCapacity(), 64u * 1024);
}

}  // namespace
