// Dialogs whose layout file is missing, damaged or incomplete: one log line, and a plain dialog
// with the same buttons that the player can use.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "../../engine/base/LogCapture.h"
#include "DialogTestWorld.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"

namespace {

namespace fs = std::filesystem;

// The values index the array of names in PrintTo, so a new kind needs its text at the same
// position there.
enum class Damage { Missing, Truncated, WithoutContinue };

struct FallbackCase {
    const char* layout;  // under game/json/
    Damage damage;
};

void PrintTo(const FallbackCase& c, std::ostream* os) {
    const char* damage[] = {"missing", "truncated", "without \"continue\""};
    *os << c.layout << " " << damage[static_cast<int>(c.damage)];
}

// Reads in binary so that the text is written back byte for byte apart from the damage. A file
// that cannot be opened gives an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game's resources as links, but for one layout file, which is left out or damaged.
class DialogFallback : public DialogWorld, public ::testing::WithParamInterface<FallbackCase> {
protected:
    void SetUp() override {
        DialogWorld::SetUp();
        const fs::path resources(CRUMBVALE_RESOURCES_DIR);
        root_ = fs::path(environment.folder()) / "resources";
        const FallbackCase& c = GetParam();
        // Comes before any damaged file is written. The folders on the way to the layout are real
        // ones and the layout itself is left out, so the write below creates a new file and cannot
        // go through a link into the game's own resources.
        mirror(resources, root_, fs::path("game") / "json" / c.layout);
        const fs::path damaged = root_ / "game" / "json" / c.layout;
        const std::string text = readAll(resources / "game" / "json" / c.layout);
        // A third of the text ends in the middle of the JSON, so it cannot be parsed. For Missing
        // neither branch runs and the file stays absent.
        if (c.damage == Damage::Truncated) {
            std::ofstream(damaged, std::ios::binary) << text.substr(0, text.size() / 3);
        } else if (c.damage == Damage::WithoutContinue) {
            // The element keeps its place in the file under another name.
            std::string renamed = text;
            const std::string from = "\"Name\": \"continue\"";
            // The search depends on the exact spacing in the layout file; if that changes, the
            // test stops here rather than go on with an undamaged file.
            ASSERT_NE(renamed.find(from), std::string::npos);
            renamed.replace(renamed.find(from), from.size(), "\"Name\": \"carry_on\"");
            std::ofstream(damaged, std::ios::binary) << renamed;
        }
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(root_.string() + "/");
        // Starts after the base set-up, so lines logged there are not counted.
        startLogCapture(logLines);
    }

    void TearDown() override {
        stopLogCapture();
        DialogWorld::TearDown();
    }

    // Links every file of `from` into `to`, leaving out `skip` (relative to `from`).
    static void mirror(const fs::path& from, const fs::path& to, const fs::path& skip) {
        // With the skip path game/json/pause_day.json, "game" is created as a real folder and
        // entered with json/pause_day.json left, then "json" with pause_day.json left. There the
        // name matches with nothing left, so the file is passed over.
        fs::create_directories(to);
        for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
            const fs::path name = entry.path().filename();
            auto first = skip.begin();
            if (first != skip.end() && *first == name) {
                fs::path rest;
                for (auto part = std::next(first); part != skip.end(); ++part) {
                    rest /= *part;
                }
                if (!rest.empty()) {
                    mirror(entry.path(), to / name, rest);
                }
                continue;
            }
            // An entry off the skip path gets one link, even when it is a whole folder, so the
            // copy costs little.
            fs::create_symlink(entry.path(), to / name);
        }
    }

    int fallbackLines() const {
        int n = 0;
        for (const std::string& line : logLines) {
            if (line.find("a plain dialog stands in") != std::string::npos) {
                // A line that names another layout fails at once, so the count cannot be met by
                // the wrong file.
                EXPECT_NE(line.find(std::string("game/json/") + GetParam().layout),
                          std::string::npos)
                    << line;
                ++n;
            }
        }
        return n;
    }

    std::vector<std::string> logLines;

private:
    fs::path root_;
};

using PauseFallback = DialogFallback;

// Goes through each button of the plain dialog, since a player with a damaged layout still has to
// be able to leave the pause.
TEST_P(PauseFallback, ThePlainPauseDialogResumesTogglesSoundAndRestarts) {
    start([&] { putInTray("Shape001", 1); });
    harness.advance(0.2f);
    SettingDialog* dialog = openPause();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isPlainLayout());
    // Counted before the dialog is opened a second time, which builds it from the same damaged
    // layout again.
    EXPECT_EQ(fallbackLines(), 1);
    EXPECT_TRUE(dialog->isShown());

    tapElement(dialog, "sound");
    EXPECT_TRUE(ZTUtils::getIsEffectMute());
    tapElement(dialog, "continue");
    harness.advance(0.8f);
    EXPECT_EQ(pauseDialog(), nullptr);

    // The first dialog has closed and been removed, so the pointer is replaced before it is used
    // again.
    dialog = openPause();
    ASSERT_NE(dialog, nullptr);
    const int games = PUtils::getGameTimeNumber();
    tapElement(dialog, "refresh");
    EXPECT_EQ(PUtils::getGameTimeNumber(), games + 1);
    harness.advance(0.8f);
    EXPECT_EQ(pauseDialog(), nullptr);
}

// The look is never switched here, so the day layout is the one in use; damage to the night file
// would go unnoticed.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PauseFallback,
    ::testing::Values(FallbackCase{.layout = "pause_day.json", .damage = Damage::Missing},
                      FallbackCase{.layout = "pause_day.json", .damage = Damage::Truncated},
                      FallbackCase{.layout = "pause_day.json", .damage = Damage::WithoutContinue}));

using OverFallback = DialogFallback;

TEST_P(OverFallback, ThePlainGameOverDialogShowsTheScoresAndContinues) {
    // A best above the 12 points played means no record, so the label has to keep 30 and the
    // banner has to stay hidden.
    PUtils::saveGameMaxScore(30);
    playToGameOver(12);
    ComplateDialog* dialog = overDialog();
    EXPECT_TRUE(dialog->isPlainLayout());
    EXPECT_EQ(fallbackLines(), 1);
    // Two seconds outlast even a count of twenty steps, 0.3 + 20 * 0.08 = 1.9 s, so the label
    // shows its final value.
    harness.advance(2.0f);
    EXPECT_EQ(label(dialog->getLayerJson(), "score"), "12");
    EXPECT_EQ(label(dialog->getLayerJson(), "best"), "30");
    EXPECT_FALSE(dialog->getLayerJson()->getSubNode("newrecord")->isVisible());
    EXPECT_EQ(levelEndReports(), 1);

    const int games = PUtils::getGameTimeNumber();
    tapElement(dialog, "continue");
    harness.advance(1.0f);
    EXPECT_EQ(overDialog(), nullptr);
    EXPECT_EQ(PUtils::getGameTimeNumber(), games + 1);
    EXPECT_EQ(play->getGameScoreNum(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, OverFallback,
    ::testing::Values(FallbackCase{.layout = "over_day.json", .damage = Damage::Missing},
                      FallbackCase{.layout = "over_day.json", .damage = Damage::Truncated},
                      FallbackCase{.layout = "over_day.json", .damage = Damage::WithoutContinue}));

using PlainDialog = DialogWorld;

// Uses the base dialog class on an empty scene, with a layout name that does not exist, so the
// close button belongs to the plain layout.
TEST_F(PlainDialog, ADoubleTapOnCloseClosesOnce) {
    scene = engine::Scene::create();
    harness.runScene(scene);
    // This reference keeps the dialog alive after it leaves the scene, so its parent can still be
    // asked for at the end.
    engine::RefPtr<FBModalDialog> dialog(FBModalDialog::create("game/json/no_such_dialog.json"));
    ASSERT_NE(dialog.get(), nullptr);
    EXPECT_TRUE(dialog->isPlainLayout());
    // Counted separately, because the tap on the button and the closing of the dialog report
    // through different callbacks, and a double tap could repeat either one.
    int closeClicks = 0;
    int closes = 0;
    dialog->setOnCloseCallBack([&](FBModalDialog*) { ++closeClicks; });
    dialog->setOnDialogClose([&](QNModalDialog*) { ++closes; });
    scene->addChild(dialog.get(), FBModalDialog::kDialogZOrder);
    dialog->show(QN_DIALOG_ANI_ZOOM);
    // Lets the opening zoom finish, so the button is at its final place when its position is
    // taken.
    harness.advance(0.7f);

    engine::Node* close = dialog->getLayerJson()->getSubNode(FBModalDialog::kCloseElement);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getTag(), QNModalDialog::kTagCloseButton);
    // Worked out once and used for both taps: the second tap hits the same point of the screen
    // even if the dialog has begun to close.
    const engine::Vec2 at = close->getParent()->convertToWorldSpace(close->getPosition());
    harness.tap(at);
    harness.tap(at);
    EXPECT_EQ(closeClicks, 1);
    EXPECT_EQ(closes, 1);
    harness.advance(0.8f);
    EXPECT_EQ(dialog->getParent(), nullptr) << "closed and removed";
}

}  // namespace
