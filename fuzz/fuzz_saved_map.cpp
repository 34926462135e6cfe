// Feeds arbitrary bytes to the play scene as the saved game "map_data.plist": the tutorial is
// done, so the scene restores the board, the tray pieces and the score from it on entry, then
// plays a few frames and saves again. A damaged save must give a new game, never a crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzWorld.h"
#include "MapHandle.h"
#include "P001.h"
#include "PBase.h"
#include "PUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/data/FileUtils.h"
#include "sorvane/SorvaneHelper.h"
#include "zt/ZTUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World& world = fuzz::world();
    static const bool ready = [] {
        engine::AudioEngine::setBackend(std::make_unique<engine::RecordingAudioBackend>());
        ZTUtils::start();
        SorvaneHelper::configure({});
        for (int stage = 1; stage <= 3; ++stage) {
            PUtils::setNoviceCompleted(stage);
        }
        return true;
    }();
    (void)ready;

    engine::BackgroundFileWriter::getInstance()->flush();
    PUtils::setGameCompleted(false);
    engine::FileUtils::getInstance()->writeDataToFile(data, size, PUtils::getSavedPListPath());
    ZTUtils::setRandomSeed(7);
    MapHandle::getInstance()->setChartBoostType(PBase::kAdsReasonGameOver);
    if (P001* play = P001::createSceneNode(nullptr)) {
        world.scene->addChild(play);
        world.step(3);
        MapHandle::getInstance()->saveData();
    }
    world.clear();
    engine::BackgroundFileWriter::getInstance()->flush();
    MapHandle::getInstance()->initProperties(nullptr, nullptr);
    return 0;
}
