/*
 * Loads the game's configuration tables in a test environment and checks their rows, prefix
 * listings, weighted draws and texts per language. A table is shared static state that a look-up
 * through Tem builds when needed and then keeps. A changed language is noticed at the next
 * look-up, but another store name or resource folder takes effect only after isInstance is set to
 * false. Tests therefore change the setting first, drop the table where needed, and only then look
 * up a row. The last test parses XML text directly, without the fixture or those shared tables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../GameTestEnvironment.h"
#include "config/BuildSettings.h"
#include "config/CommonTemplate.h"
#include "config/ConfigLanguageSetting.h"
#include "config/FontsTemplate.h"
#include "config/ItemTemplate.h"
#include "config/LevelTemplate.h"
#include "config/MessageTemplate.h"
#include "config/SoundTemplate.h"
#include "config/XmlTable.h"
#include "engine/base/Application.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "zt/ZTUtils.h"

namespace {

// Each test starts in language 0, whatever an earlier one chose, because the language object and
// the tables outlive a single test.
class ConfigTables : public ::testing::Test {
protected:
    void SetUp() override {
        environment_.setUp();
        // Runs once the environment is up, since setCurLanguage also writes its number to
        // UserDefault.
        ConfigLanguageSetting::instance()->setCurLanguage(0);
    }
    void TearDown() override { environment_.tearDown(); }

    GameTestEnvironment environment_;
};

TEST_F(ConfigTables, RowsAreThoseOfTheGame) {
    EXPECT_EQ(ConfigDataTemplate<CommonTemplate>::Tem("Google:THIS_APP_ID")->Value, "xxxxxx");
    EXPECT_EQ(ConfigDataTemplate<CommonTemplate>::mapdata.size(), 5u);
    FontsTemplate* paused = ConfigDataTemplate<FontsTemplate>::Tem("fid_common_paused");
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->CssStyle, "fonts_css4");
    EXPECT_EQ(paused->Value, "PAUSED");
    EXPECT_EQ(ConfigDataTemplate<FontsTemplate>::Tem("fid_effect_4")->CssStyle,
              "fonts_css_effect_4");
    EXPECT_EQ(ConfigDataTemplate<FontsTemplate>::mapdata.size(), 16u);
    // An exact comparison works because Volume is expected to be the float nearest 0.8; a double
    // 0.8 would not equal 0.8f.
    EXPECT_EQ(ConfigDataTemplate<SoundTemplate>::Tem("Common:New")->Volume, 0.8f);
    EXPECT_EQ(ConfigDataTemplate<SoundTemplate>::Tem("Common:put")->Files, "sound/put.mp3");
    // An unknown id gives null rather than an empty row, so callers have to check the result.
    EXPECT_EQ(ConfigDataTemplate<SoundTemplate>::Tem("BG:001"), nullptr);

    // No look-up of an item has been made in this test yet, so the table is filled by hand before
    // the loop reads mapdata directly.
    ItemTemplate::InitData();
    std::map<int, int> shapesPerLibrary;
    for (const auto& [key, row] : ConfigDataTemplate<ItemTemplate>::mapdata) {
        // A library seen for the first time starts at 0. The expected counts add up to 1 + 2 + 6 +
        // 7 + 6 + 1 = 23 shapes, so a row moved to another library changes two of them.
        ++shapesPerLibrary[row->LibId];
    }
    EXPECT_EQ(shapesPerLibrary,
              (std::map<int, int>{{1, 1}, {2, 2}, {3, 6}, {4, 7}, {5, 6}, {6, 1}}));
    EXPECT_EQ(ConfigDataTemplate<ItemTemplate>::Tem("Shape007")->TmxFile, "shape007.tmx");
}

// The address is worked out while the table is built, not when the row is read, which fixes the
// order here: set the store name, drop the table, look up.
TEST_F(ConfigTables, TheLongStoreAddressDependsOnTheStore) {
    using Table = ConfigDataTemplate<CommonTemplate>;
    const std::string details =
        std::string(BuildSettings::kStoreDetailsAddress) + BuildSettings::kPackageId;
    // Checks the expected value itself: it comes from the same constants as the table, so a wrong
    // constant would otherwise agree with itself.
    EXPECT_NE(details.find("/store/apps/details?id="), std::string::npos);
    const std::pair<const char*, std::string> cases[] = {
        {"Google", details},
        {"", details},
        {"Huawei_Hiapp", BuildSettings::kPlaceholderStoreAddress},
    };
    for (const auto& [store, address] : cases) {
        // The lambda holds its own string, so the name source does not depend on the loop variable
        // after this pass.
        CommonTemplate::setStoreNameSource([store = std::string(store)] { return store; });
        // Without this the row would still hold the address made for the previous store.
        Table::isInstance = false;
        EXPECT_EQ(Table::Tem("Google:THIS_APP_STORE_URL_LONG")->Value, address) << store;
    }
    // The source is static as well: taking it away tests the case without a host and also keeps
    // the lambda from answering in later tests.
    CommonTemplate::setStoreNameSource(nullptr);
    Table::isInstance = false;
    EXPECT_EQ(Table::Tem("Google:THIS_APP_STORE_URL_LONG")->Value, details)
        << "no host answers: the Android store";
    // The bar separates the parts of a mail row. The whole value is compared, so the row ends at
    // the bare V.
    EXPECT_EQ(
        Table::Tem("Google:EMAIL_FEEDBACK")->Value,
        std::string(BuildSettings::kFeedbackAddress) + "|Feedback about Crumbvale! (Android) V");
    // The %s is expected as it stands: the table does not put the link in.
    EXPECT_EQ(Table::Tem("Google:EMAIL_SHARE")->Value,
              "|Crumbvale!|Look at the best app for you! \n\nIt's the funnest game for kids.\n\n"
              "Here is a link to Crumbvale: %s|");
    EXPECT_EQ(Table::Tem("Google:THIS_APP_STORE_URL")->Value, BuildSettings::kStoreShortLink);
}

// A prefix matches up to a colon or as a whole id, so "Common" and "Common:" list the same ten
// rows.
TEST_F(ConfigTables, ListingUnderAPrefixStopsAtTheColon) {
    std::vector<SoundTemplate*>& first = ConfigDataTemplate<SoundTemplate>::Lis("Common");
    EXPECT_EQ(first.size(), 10u);
    // The second call refills the vector that first also refers to, so a caller who needs two
    // lists at once has to copy one. That is why the first size is checked before this call.
    std::vector<SoundTemplate*>& again = ConfigDataTemplate<SoundTemplate>::Lis("Common:");
    EXPECT_EQ(&first, &again) << "one buffer, refilled";
    EXPECT_EQ(again.size(), 10u);
    // "Comm" begins the same ids as text, but the next character is an m and not a colon, so
    // nothing matches.
    EXPECT_TRUE(ConfigDataTemplate<SoundTemplate>::Lis("Comm").empty());
    EXPECT_EQ(ConfigDataTemplate<SoundTemplate>::Lis("Common:put").size(), 1u);
}

// Changing the language stores the number but leaves the built table alone; the next Tem compares
// languages and rebuilds. The row is looked up again afterwards instead of reusing the earlier
// pointer.
TEST_F(ConfigTables, ALanguageChangeRebuildsAtTheNextLookUp) {
    LevelTemplate* english = ConfigDataTemplate<LevelTemplate>::Tem("Level001");
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(ConfigDataTemplate<LevelTemplate>::lastLoadLanguage, "English");

    ConfigLanguageSetting::instance()->setCurLanguage(2);
    // The fallback -1 is no language number, so a key that was never written cannot pass for a
    // stored choice.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("LanguageType", -1), 2);
    EXPECT_EQ(ConfigDataTemplate<LevelTemplate>::lastLoadLanguage, "English") << "not yet";
    LevelTemplate* french = ConfigDataTemplate<LevelTemplate>::Tem("Level001");
    EXPECT_EQ(ConfigDataTemplate<LevelTemplate>::lastLoadLanguage, "French");
    EXPECT_NE(french, nullptr);
    EXPECT_EQ(french->LibIdWeights, "500,2000,3500,5000,");
}

TEST_F(ConfigTables, LanguageNamesAndTheDeviceLanguage) {
    // Numbers without a language give "Default", whether they lie in a gap (6), past the end (13)
    // or below zero (-3).
    const std::pair<int, const char*> names[] = {
        {0, "English"}, {1, "Chinese"}, {5, "Spanish"},  {6, "Default"},  {7, "Russian"},
        {8, "Korean"},  {12, "Arabic"}, {13, "Default"}, {-3, "Default"},
    };
    for (const auto& [id, name] : names) {
        EXPECT_EQ(ConfigLanguageSetting::calcLanguageName(id), name) << id;
    }

    // SetUp stored 0 under this key. It has to go before the language object is released, so that
    // the next instance() has only the device language to choose from.
    engine::UserDefault::getInstance()->deleteValueForKey("LanguageType");
    engine::Application::getInstance().setCurrentLanguage(engine::LanguageType::KOREAN);
    ConfigLanguageSetting::release();
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Korean");
    // The application object is shared by the whole process, so Korean would otherwise stay the
    // device language for later tests.
    engine::Application::getInstance().resetCurrentLanguage();
}

// Weights are running totals, not shares: the first total above the draw picks its value. In
// "500,2000,3500,5000" the shares are 500, 1500, 1500 and 1500 of 5000, so a draw of 1999 gives
// the second value and 2000 the third.
struct WeightedCase {
    const char* values;
    const char* weights;
    int draw;  // the uniform draw below the last weight
    int expected;
};

TEST_F(ConfigTables, LevelRowsDrawTheirLibrariesByWeight) {
    const LevelTemplate* first = ConfigDataTemplate<LevelTemplate>::Tem("Level001");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ZTUtils::split(first->LibIdWeights, ",").size(), 4u)
        << "the trailing comma adds none";
    // Draws sit at the edges of the ranges. On Level006 a draw of 0 already gives library 2, so
    // library 1 has the weight 0 there and cannot come up.
    const struct {
        const char* level;
        int draw;
        int library;
    } cases[] = {
        {"Level001", 499, 1},  {"Level001", 500, 2}, {"Level001", 4999, 4},
        {"Level003", 7999, 6}, {"Level006", 0, 2},   {"Level006", 10999, 6},
    };
    for (const auto& c : cases) {
        const LevelTemplate* row = ConfigDataTemplate<LevelTemplate>::Tem(c.level);
        ASSERT_NE(row, nullptr) << c.level;
        // Stays at -1 if the draw function is never called, which the check against the last
        // weight then catches.
        int total = -1;
        // The 1 is the library returned when nothing can be picked. The lambda takes the place of
        // the random source: it notes the limit it is given and returns the fixed draw.
        const int library =
            LevelTemplate::pickWeighted(row->LibIds, row->LibIdWeights, 1, [&](int w) {
                total = w;
                return c.draw;
            });
        EXPECT_EQ(library, c.library) << c.level << " draw " << c.draw;
        // The limit has to be the last running total: a smaller one would cut off the last
        // library, a larger one would leave draws that pick nothing.
        EXPECT_EQ(total, std::atoi(ZTUtils::split(row->LibIdWeights, ",").back().c_str()));
    }
    // Every colour is as likely as the next, at every level.
    for (const char* level : {"Level001", "Level004", "Level006"}) {
        const LevelTemplate* row = ConfigDataTemplate<LevelTemplate>::Tem(level);
        for (int draw = 0; draw < 6000; draw += 1000) {
            // Each draw is the lowest of its colour's range: 2000 gives 2000 / 1000 + 1 = 3, so
            // the total of colour 2 may not exceed 2000. A weight shifted in a single level fails
            // here.
            EXPECT_EQ(LevelTemplate::pickWeighted(row->Colors, row->ColorWeights, 6,
                                                  [draw](int) { return draw; }),
                      draw / 1000 + 1)
                << level;
        }
    }
}

TEST_F(ConfigTables, WeightedPicksAtTheirBoundaries) {
    // The default is 1 throughout. In the last case 25 is below the third total, 30, but there is
    // only one value, so the default comes back and not the 3. In the fifth case the draw lies far
    // above 300 and still gives 7, as a single weight is not compared with the draw.
    const WeightedCase cases[] = {
        {"1,2,3,4", "500,2000,3500,5000,", 499, 1},
        {"1,2,3,4", "500,2000,3500,5000,", 500, 2},  // a draw of exactly 500 leaves library 1
        {"1,2,3,4", "500,2000,3500,5000,", 4999, 4},
        {"1,2,3,4,5,6", "0,2000,4000,6000,8500,11000", 0, 2},  // weight 0 never picks
        {"7,8", "300", 12345, 7},                              // one weight: the first value
        {"", "500,1000", 1, 1},                                // nothing to pick: the default
        {"1,2", "0,0", 5, 1},                                  // no weight above the draw
        {"3", "10,20,30", 25, 1},                              // more weights than values
    };
    for (const WeightedCase& c : cases) {
        auto draw = [&c](int) { return c.draw; };
        EXPECT_EQ(LevelTemplate::pickWeighted(c.values, c.weights, 1, draw), c.expected)
            << c.values << " / " << c.weights << " draw " << c.draw;
    }
}

TEST_F(ConfigTables, MessagesComeFromTheLanguageFile) {
    ConfigLanguageSetting::instance()->setCurLanguage(8);
    MessageTemplate* korean = ConfigDataTemplateXml<MessageTemplate>::Tem("notifi:nextday");
    ASSERT_NE(korean, nullptr);
    EXPECT_NE(korean->Text.find("|||"), std::string::npos);

    ConfigLanguageSetting::instance()->setCurLanguage(9);  // no Japanese file: the default one
    MessageTemplate* fallback = ConfigDataTemplateXml<MessageTemplate>::Tem("notifi:nextday");
    ASSERT_NE(fallback, nullptr);
    // Position 0 means that the text begins with these words, so the English message has been
    // loaded for language 9.
    EXPECT_EQ(fallback->Text.find("Your board misses you"), 0u);
    for (const char* id : {"notifi:nextday", "notifi:thirdday", "notifi:fourthday"}) {
        for (int language : {0, 1, 2, 8}) {
            // The XML tables also rebuild when the language changes, so no isInstance reset is
            // needed between the passes.
            ConfigLanguageSetting::instance()->setCurLanguage(language);
            EXPECT_NE(ConfigDataTemplateXml<MessageTemplate>::Tem(id), nullptr)
                << id << " in language " << language;
        }
    }
}

// A table that cannot be read ends up empty and look-ups give null. The three languages stand for
// three kinds of failure, each of which is logged once.
TEST_F(ConfigTables, AMissingOrBrokenMessageFileGivesNoTextsAndOneLine) {
    using Messages = ConfigDataTemplateXml<MessageTemplate>;
    // The paths below are joined without a separator, so the folder has to end in a slash.
    const std::string root = environment_.folder();
    std::filesystem::create_directories(root + "configXml");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->writeStringToFile("<XML_TABLE><Message Key=\"notifi:nextday\"",
                             root + "configXml/MessageTemplate_French.xml");
    files->writeStringToFile("<Other><Message Key=\"notifi:nextday\" Text=\"x\"/></Other>",
                             root + "configXml/MessageTemplate_Korean.xml");
    // From here on the shipped message files are out of reach, so English has no file at all and
    // no default one to fall back on.
    files->setDefaultResourceRootPath(root);

    std::vector<std::string> lines;
    engine::setLogSink(
        [&lines](engine::LogPriority priority, const std::string& tag, const std::string& text) {
            // Lines below Info are dropped, so debug output does not disturb the count of one.
            if (priority >= engine::LogPriority::Info) {
                lines.push_back(tag + ": " + text);
            }
        });
    for (int language : {0, 2, 8}) {  // no file, a cut-off file, a file without its table
        lines.clear();
        ConfigLanguageSetting::instance()->setCurLanguage(language);
        // SetUp has already chosen language 0, so the first pass changes no language and a table
        // built by an earlier test could still answer.
        Messages::isInstance = false;
        EXPECT_EQ(Messages::Tem("notifi:nextday"), nullptr) << language;
        EXPECT_TRUE(Messages::mapdata.empty()) << language;
        EXPECT_EQ(lines.size(), 1u) << language;
    }
    // The sink writes to a local vector and must be gone before that vector is.
    engine::setLogSink(nullptr);
}

TEST(XmlTable, RowsAttributesAndBrokenFiles) {
    XmlTable table;
    ASSERT_TRUE(table.parseText(R"(<?xml version="1.0"?>
        <Other><Row Key="outside"/></Other>
        <XML_TABLE>
          <Message Key="a" Text="first &amp; best" N="3" F="2.5" B1="true" B2="TRUE"/>
          <Whatever Key="a" Text="second"/>
          <Message Text="no key first" Key="b" Key2="x"/>
        </XML_TABLE>)",
                                "fixture"));
    // Three rows lie inside XML_TABLE, but two share the id "a", which leaves two. The row in the
    // element before the table is not counted.
    ASSERT_EQ(table.queryAttributes().size(), 2u);
    XmlTableAttributes* a = table.queryAttribute("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->convertToString("Text"), "first & best") << "the first row with an id wins";
    EXPECT_EQ(a->convertToInt("N"), 3);
    EXPECT_FLOAT_EQ(a->convertToFloat("F"), 2.5f);
    // An attribute that is absent reads as zero, so callers cannot tell it from a written 0.
    EXPECT_FLOAT_EQ(a->convertToFloat("missing"), 0.0f);
    EXPECT_TRUE(a->convertToBool("B1"));
    // The word is compared with its case, so "TRUE" is false, while the number 3 counts as true
    // below.
    EXPECT_FALSE(a->convertToBool("B2"));
    EXPECT_TRUE(a->convertToBool("N"));
    EXPECT_NE(table.queryAttribute("no key first"), nullptr) << "the first attribute is the id";
    EXPECT_EQ(table.queryAttribute("outside"), nullptr);

    // Empty text, a cut-off tag, a document without the table and bytes that are no XML all fail
    // in the same way, with no rows left behind.
    for (const char* broken : {"", "<XML_TABLE><Row Key=\"a\"", "<NOT_A_TABLE/>", "\x01\x02"}) {
        XmlTable bad;
        EXPECT_FALSE(bad.parseText(broken, "broken"));
        EXPECT_TRUE(bad.queryAttributes().empty());
    }
    XmlTable missing;
    EXPECT_FALSE(missing.parse("configXml/NoSuchFile.xml"));
}

}  // namespace
