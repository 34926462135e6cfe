// Every picture, sound and particle file the dialogs name is shipped, in both looks.
#include <string>

#include "DialogTestWorld.h"
#include "engine/drawables/ParticleSystem.h"
#include "engine/scene/Scene.h"

namespace {

using DialogAssets = DialogWorld;

// Walks from the names the dialogs use to the files behind them, so a renamed or forgotten
// resource fails here and not on the player's screen.
TEST_F(DialogAssets, EveryFileTheDialogsNameIsShippedInBothLooks) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (GameTheme theme : {GameTheme::Day, GameTheme::Night}) {
        // Has to come first in the pass: the layout and particle paths below take no theme and
        // follow the one that is set.
        PUtils::setGameTheme(theme);
        SCOPED_TRACE(theme == GameTheme::Day ? "day" : "night");
        for (const char* file : {SettingDialog::getLayoutFile(), ComplateDialog::getLayoutFile()}) {
            SCOPED_TRACE(file);
            ZTLayerJsonEx* layout = ZTLayerJsonEx::create(file);
            ASSERT_NE(layout, nullptr);
            for (int i = 0; i < layout->getSubNodeCount(); ++i) {
                // Elements that are not sprites give null in the cast and are skipped, as only
                // sprites are asked for a picture file.
                if (auto* sprite = dynamic_cast<ZTSprite*>(layout->getSubNodeByIndex(i))) {
                    EXPECT_TRUE(files->isFileExist(sprite->getSpriteFileName()))
                        << layout->getSubKeyByIndex(i) << ": " << sprite->getSpriteFileName();
                }
            }
        }
        const bool day = theme == GameTheme::Day;
        for (const char* picture :
             {day ? SettingDialog::kDaySoundOnFile : SettingDialog::kNightSoundOnFile,
              day ? SettingDialog::kDaySoundOffFile : SettingDialog::kNightSoundOffFile}) {
            EXPECT_TRUE(files->isFileExist(picture)) << picture;
        }
        engine::Scene* stage = engine::Scene::create();
        // Loads the effect instead of only looking for its file, so a file that yields no particle
        // node fails too.
        EXPECT_NE(
            ZTUtils::playParticle(
                PUtils::getParticleFilePathFromName(ComplateDialog::kNewRecordParticle), stage, 0),
            nullptr);
    }
    EXPECT_TRUE(files->isFileExist(ComplateDialog::kSharePicture)) << "the packaged share picture";
    // Sounds do not depend on the look, so they are checked once. Each key has to lead to a table
    // row, and that row to a file.
    for (const char* key :
         {ComplateDialog::kStarSound, ComplateDialog::kRecordSound, FBModalDialog::kButtonSound}) {
        SoundTemplate* row = QNSoundTable<SoundTemplate>::find(key);
        ASSERT_NE(row, nullptr) << key;
        EXPECT_TRUE(files->isFileExist(row->Files)) << key << ": " << row->Files;
    }
}

}  // namespace
