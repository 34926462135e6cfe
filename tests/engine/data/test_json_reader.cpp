#include <gtest/gtest.h>

#include <string>

#include "engine/data/JsonReader.h"

namespace {

using engine::JsonLimits;

// Every JSON file goes through one reader with the limits of its kind: whatever is over a limit
// (or does not parse) gives a null document and a reason, and deep nesting never reaches the stack.
TEST(JsonReader, LimitsRefuseWithAReasonAndGoodTextParses) {
    JsonLimits small;
    small.maxBytes = 64;
    small.maxDepth = 3;
    small.maxValues = 6;
    struct Case {
        const char* name;
        std::string text;
        JsonLimits limits;
        const char* reason;  // "" when it parses
    };
    const Case cases[] = {
        {"fits", R"({"a": [1, {"b": "c"}]})", small, ""},
        {"too many bytes", std::string(65, ' ') + "1", small, "over the limit of 64"},
        {"too deep", "[[[[1]]]]", small, "nests deeper than 3 levels"},
        {"too many values", "[1,2,3,4,5,6]", small, "more than 6 values"},
        {"brackets a recursive parser dies on", std::string(300000, '['), JsonLimits::styles(),
         "nests deeper than 64"},
        {"broken", R"({"a": )", small, "at offset 6"},
        {"empty", "", small, "empty"},
        {"trailing text", "{} x", JsonLimits::styles(), "not be followed"},
        {"trailing text a scene ignores", "{} x", JsonLimits::scene(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document document;
        std::string error = "untouched";
        const bool parsed =
            engine::parseJson(document, c.text.data(), c.text.size(), c.limits, &error);
        EXPECT_EQ(parsed, c.reason[0] == '\0');
        if (parsed) {
            EXPECT_EQ(error, "untouched");
            EXPECT_TRUE(document.IsObject() || document.IsArray());
        } else {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_TRUE(document.IsNull());
        }
    }
    // The document is whole: members and strings as written.
    rapidjson::Document document;
    const std::string text = R"({"Name": "fonts_css1", "OutlineSize": 4, "List": [true, null]})";
    ASSERT_TRUE(
        engine::parseJson(document, text.data(), text.size(), JsonLimits::styles(), nullptr));
    EXPECT_STREQ(document["Name"].GetString(), "fonts_css1");
    EXPECT_EQ(document["OutlineSize"].GetInt(), 4);
    EXPECT_EQ(document["List"].Size(), 2u);
}

}  // namespace
