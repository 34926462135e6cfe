// The pause dialog on the real play scene, opened with the pause button.
#include <ostream>
#include <string>

#include "DialogTestWorld.h"
#include "ThemeLayer.h"
#include "engine/data/UserDefault.h"

namespace {

using PauseDialog = DialogWorld;

TEST_F(PauseDialog, RestartReportsTheAbandonedGameAndStartsANewOne) {
    start([&] {
        // The board starts with two blocks on row 0, so there is something to wipe: after the
        // restart all eight rows must read as empty.
        setBoard({"XX......"});
        putInTray("Shape001", 1);
    });
    harness.advance(0.2f);
    dragTo(trayPiece(1), CellCoord(5, 5));
    // Dropping the single block scores 1, which gives the later check for a score of 0 something
    // to reset.
    ASSERT_EQ(play->getGameScoreNum(), 1);
    // The stored count starts at 5, so one restart reads 6, while counting both taps would read 7.
    engine::UserDefault::getInstance()->setIntegerForKey(PUtils::kKeyTotalGame, 5);
    PUtils::setFirstRateShown();
    SettingDialog* dialog = openPause();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(dialog->getLocalZOrder(), FBModalDialog::kDialogZOrder);

    tapElement(dialog, "refresh");
    tapElement(dialog, "refresh");  // a double tap
    EXPECT_EQ(levelEndReports(), 1) << "the abandoned game, once";
    EXPECT_EQ(PUtils::getGameTimeNumber(), 6) << "one new game";
    EXPECT_EQ(play->getGameScoreNum(), 0);
    EXPECT_EQ(board(), std::vector<std::string>(8, "........"));
    harness.advance(0.8f);
    EXPECT_EQ(pauseDialog(), nullptr);
}

TEST_F(PauseDialog, ResumeClosesOnceAndTheBackKeyLeavesItOpen) {
    start([&] { putInTray("Shape001", 1); });
    harness.advance(0.2f);
    SettingDialog* dialog = openPause();
    ASSERT_NE(dialog, nullptr);
    int closes = 0;
    // The callback counts into a local by reference, so the variable has to outlive the dialog's
    // closing, which finishes within this test.
    dialog->setOnDialogClose([&](QNModalDialog*) { ++closes; });

    harness.pressKey(engine::KeyCode::BACK);
    // One second is longer than the 0.8 s after which a closed dialog is gone in these tests, so a
    // close begun by the back key would show by now.
    harness.advance(1.0f);
    EXPECT_TRUE(dialog->isShown()) << "the back key does not close the pause dialog";
    EXPECT_EQ(closes, 0);

    tapElement(dialog, "continue");
    tapElement(dialog, "continue");
    EXPECT_EQ(closes, 1);
    harness.advance(0.8f);
    EXPECT_EQ(pauseDialog(), nullptr);
    EXPECT_EQ(play->getGameScoreNum(), 0);
    EXPECT_EQ(play->getPuzzleVector().size(), 1u) << "the game goes on as it was";
}

TEST_F(PauseDialog, ThemesClosesTheDialogAndSlidesThePickerIn) {
    start([&] { putInTray("Shape001", 1); });
    harness.advance(0.2f);
    SettingDialog* dialog = openPause();
    ASSERT_NE(dialog, nullptr);
    tapElement(dialog, "theme");
    harness.advance(0.8f);
    EXPECT_EQ(pauseDialog(), nullptr);
    EXPECT_TRUE(play->getGameThemeLayer()->isAtShownPosition());
    EXPECT_EQ(play->getPuzzleVector().size(), 1u);
}

struct SoundCase {
    GameTheme theme;
    const char* onFile;
    const char* offFile;
};

// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the namespace of
// SoundCase. Failures then name the theme instead of dumping the struct's bytes.
void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << (c.theme == GameTheme::Day ? "day" : "night");
}

class PauseSound : public DialogWorld, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(PauseSound, TheSwitchTogglesTheEffectsItsPictureFollowsAndTheChoiceIsKept) {
    const SoundCase& c = GetParam();
    // The theme is set before the scene is built, and the expected picture paths depend on it: the
    // same switch shows a file from icon_day or icon_night.
    PUtils::setGameTheme(c.theme);
    start([&] { putInTray("Shape001", 1); });
    harness.advance(0.2f);
    SettingDialog* dialog = openPause();
    ASSERT_NE(dialog, nullptr);
    ZTSprite* sound = dialog->getLayerJson()->getSubSprite("sound");
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(ZTUtils::getIsEffectMute());
    EXPECT_EQ(sound->getSpriteFileName(), c.onFile);

    tapElement(dialog, "sound");
    EXPECT_TRUE(ZTUtils::getIsEffectMute());
    EXPECT_EQ(sound->getSpriteFileName(), c.offFile);
    EXPECT_FALSE(ZTUtils::getIsBGMusicMute()) << "the music keeps its own switch";
    // Kept across a restart of the app.
    engine::UserDefault::destroyInstance();
    // With the store's instance destroyed and the sound state reset, the mute checked next has to
    // come from what the first tap saved, not from values left in memory.
    ZTUtils::resetSoundForTesting();
    EXPECT_TRUE(ZTUtils::getIsEffectMute());

    harness.advance(0.5f);
    tapElement(dialog, "sound");
    EXPECT_FALSE(ZTUtils::getIsEffectMute());
    EXPECT_EQ(sound->getSpriteFileName(), c.onFile);
    EXPECT_TRUE(dialog->isShown()) << "the switch leaves the dialog open";
}

// The test body runs once per theme, and each run goes from on to off and back to on, so both
// pictures are checked in both folders.
INSTANTIATE_TEST_SUITE_P(
    Looks, PauseSound,
    ::testing::Values(SoundCase{.theme = GameTheme::Day,
                                .onFile = "game/icon_day/button_voice_on.png",
                                .offFile = "game/icon_day/button_voice_off.png"},
                      SoundCase{.theme = GameTheme::Night,
                                .onFile = "game/icon_night/button_voice_on.png",
                                .offFile = "game/icon_night/button_voice_off.png"}));

}  // namespace
