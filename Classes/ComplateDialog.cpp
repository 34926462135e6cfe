/*
 * Ends a finished game: marks the scene as over, deletes the saved game and shows the scores with
 * four buttons. showDialog() creates the dialog, ties it to the scene and starts the zoom, while
 * the record celebration, the level report and the count-up wait until the enter transition has
 * finished. The count-up is a single action sequence on the dialog that feeds the score label
 * through showScore(). Of the four buttons only continue resets the scene and closes the dialog.
 */
#include "ComplateDialog.h"

#include <algorithm>

#include "Common.h"
#include "DialogPlainLayout.h"
#include "FBEventHelper.h"
#include "P001.h"
#include "PUtils.h"
#include "config/BuildSettings.h"
#include "config/ConfigDataTemplate.h"
#include "config/FontsTemplate.h"
#include "config/ZTLayerJsonEx.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Sequence.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/data/FileUtils.h"
#include "engine/drawables/Label.h"
#include "zt/ZTSprite.h"
#include "zt/ZTUtils.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

// The positions in createPlainLayout() lie within this size, so x = 330 is the middle of the
// panel.
const Size kPanelSize(660, 960);
const Size kWideButtonSize(460, 130);
const Size kRoundButtonSize(130, 130);
const engine::Color3B kDayFill(0xf7, 0xe6, 0xc4);
const engine::Color3B kNightFill(0x3e, 0x37, 0x86);
constexpr float kBadgeScale = 0.62f;
constexpr float kBadgeRotation = 12.0f;
constexpr const char* kShareTextId = "fid_share";

bool isDayTheme() {
    // Any theme value other than Day is treated as night.
    return PUtils::getGameTheme() == static_cast<int>(GameTheme::Day);
}

}  // namespace

const char* ComplateDialog::getLayoutFile() {
    return isDayTheme() ? kDayLayoutFile : kNightLayoutFile;
}

int ComplateDialog::getCountSteps(int score) {
    // One step per point up to 20: a score of 7 gives 7 steps, 500 gives 20, and 0 or less gives
    // none.
    return std::max(0, std::min(score, kMostCountSteps));
}

ComplateDialog* ComplateDialog::showDialog(P001* scene) {
    // initFromBase() sets the flag tested here, which is what turns away a second dialog for the
    // same game.
    if (scene == nullptr || scene->getIsGameOver()) {
        return nullptr;
    }
    auto* dialog = engine::create<ComplateDialog>(getLayoutFile());
    if (dialog == nullptr) {
        return nullptr;
    }
    // Comes before addChild(), because onEnterTransitionDidFinish() reports nothing while scene_
    // is null.
    dialog->initFromBase(scene);
    scene->addChild(dialog, kDialogZOrder);
    dialog->show(QN_DIALOG_ANI_ZOOM);
    return dialog;
}

std::vector<std::string> ComplateDialog::getRequiredElements() const {
    // createPlainLayout() adds an element under each of these names; a name added here needs one
    // there too.
    return {kBestElement, kScoreElement, kNewRecordElement, kContinueElement,
            kLikeElement, kShareElement, kRankElement};
}

// Builds the panel in code from the theme's pictures. Where a picture with built-in lettering is
// missing, a label supplies the words, so the panel stays readable without any art. The zeros are
// placeholders until initFromBase() fills in the scores.
ZTLayerJsonEx* ComplateDialog::createPlainLayout() {
    const bool day = isDayTheme();
    const std::string folder = day ? "game/icon_day/" : "game/icon_night/";
    DialogPlainLayout* layout = DialogPlainLayout::create((folder + "over_panel.png").c_str(),
                                                          kPanelSize, day ? kDayFill : kNightFill);
    if (layout == nullptr) {
        return nullptr;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The panel picture carries the title on its ribbon.
    if (!files->isFileExist(folder + "over_panel.png")) {
        layout->addLabel("title", "fonts_css4", "GAME OVER", Vec2(330, 890));
    }
    const std::string bestPlate = folder + "over_best_plate.png";
    const std::string scorePlate = folder + "over_score_plate.png";
    layout->addSprite("best_plate", bestPlate.c_str(), Vec2(330, 740), Size(420, 110));
    layout->addSprite("score_plate", scorePlate.c_str(), Vec2(330, 570), Size(460, 190));
    // The plates carry their captions; plain ones need them written.
    if (!files->isFileExist(bestPlate)) {
        layout->addLabel("best_caption", "fonts_css2", "BEST", Vec2(200, 740));
    }
    if (!files->isFileExist(scorePlate)) {
        layout->addLabel("score_caption", "fonts_css2", "SCORE", Vec2(330, 630));
    }
    layout->addLabel(kBestElement, "fonts_css2", "0", Vec2(420, 740));
    layout->addLabel(kScoreElement, "fonts_css3", "0", Vec2(330, 548));
    layout->addButton(kContinueElement, (folder + "btn_continue.png").c_str(), "CONTINUE",
                      Vec2(330, 370), kWideButtonSize);
    layout->addButton(kLikeElement, (folder + "btn_like.png").c_str(), "LIKE", Vec2(170, 210),
                      kRoundButtonSize);
    layout->addButton(kShareElement, (folder + "btn_share.png").c_str(), "SHARE", Vec2(330, 210),
                      kRoundButtonSize);
    layout->addButton(kRankElement, (folder + "btn_rank.png").c_str(), "RANK", Vec2(490, 210),
                      kRoundButtonSize);
    ZTSprite* badge = layout->addSprite(kNewRecordElement, (folder + "over_newrecord.png").c_str(),
                                        Vec2(525, 650), Size(280, 220));
    badge->setScale(kBadgeScale);
    badge->setRotation(kBadgeRotation);
    return layout;
}

void ComplateDialog::initFromBase(P001* scene) {
    scene_ = scene;
    if (scene == nullptr) {
        return;
    }
    // From here on showDialog() refuses this scene.
    scene->setIsGameOver(true);
    // A negative score is shown, counted and reported as 0.
    finalScore_ = std::max(0, scene->getGameScoreNum());
    ZTLayerJsonEx* layout = getLayerJson();
    if (engine::Label* best = layout->getSubLabel(kBestElement)) {
        best->setString(std::to_string(PUtils::getGameMaxScore()));
    }
    // The final score first, so the label takes its size, then the count starts from 0.
    showScore(finalScore_);
    showScore(0);

    auto connect = [layout](const char* name, const ZTBase::TouchCallback& fn) {
        // An element the layout lacks is skipped, and its button simply has no handler.
        if (ZTSprite* element = layout->getSubSprite(name)) {
            element->setOnClick(fn);
        }
    };
    connect(kContinueElement, [this](Node* node, ZTTouchEvent*) { onClickContinue(node); });
    connect(kLikeElement, [this](Node*, ZTTouchEvent*) { onClickLike(); });
    connect(kShareElement, [this](Node*, ZTTouchEvent*) { onClickShare(); });
    connect(kRankElement, [this](Node*, ZTTouchEvent*) {
        if (!isClosing()) {
            playButtonSound();
        }
    });
    // The game is over for good: a relaunch must not bring it back.
    PUtils::deleteSavePList();
}

void ComplateDialog::onEnter() {
    FBModalDialog::onEnter();
}

void ComplateDialog::onEnterTransitionDidFinish() {
    FBModalDialog::onEnterTransitionDidFinish();
    // Entering again (a scene change) must not report the game twice.
    if (!reported_ && scene_ != nullptr) {
        // Set before the work starts, so that entering again finds it already done.
        reported_ = true;
        celebrateAndReport();
    }
}

void ComplateDialog::onExit() {
    // Leaving during the count-up means its last step, which fades the sound out, may never run;
    // the sound has to be stopped here.
    Common::sound->stop(kStarSound);
    FBModalDialog::onExit();
}

void ComplateDialog::celebrateAndReport() {
    ZTLayerJsonEx* layout = getLayerJson();
    const bool record = scene_->getIsNewRecord();
    Node* badge = layout->getSubNode(kNewRecordElement);
    if (record) {
        Common::sound->play(kRecordSound);
        if (badge != nullptr && badge->getParent() != nullptr) {
            // The badge's position is relative to its own parent, but the particle is added to the
            // layout, so the point is converted through world space.
            const Vec2 at = layout->convertToNodeSpace(
                badge->getParent()->convertToWorldSpace(badge->getPosition()));
            ZTUtils::playParticle(PUtils::getParticleFilePathFromName(kNewRecordParticle), layout,
                                  kParticleZOrder, true, false, at, 1.0f, 0.0f);
        }
    }
    if (badge != nullptr) {
        // The badge stays only for a new record.
        badge->setVisible(record);
    }
    // levelEnd, then "Played game" and the games-played milestones.
    PUtils::reportLevelEnd(finalScore_);
    runCountUp(finalScore_);
}

void ComplateDialog::runCountUp(int score) {
    const int steps = getCountSteps(score);
    // Whole-number division drops the remainder: 1234 in 20 steps gives 61 each and reaches 1220,
    // and the closing action sets 1234. With no steps the division is skipped, which avoids
    // dividing by 0.
    const int step = steps > 0 ? score / steps : 0;
    std::vector<engine::FiniteTimeAction*> actions;
    // With all 20 steps the count lasts 0.3 + 20 x 0.08 = 1.9 seconds.
    actions.push_back(engine::DelayTime::create(kCountStartDelay));
    actions.push_back(engine::CallFunc::create([] {
        SoundTemplate* row = QNSoundTable<SoundTemplate>::find(kStarSound);
        // Without a row in the sound table the count-up runs silently.
        if (row != nullptr) {
            Common::sound->play(kStarSound, row->Duration, row->Delay, row->Loop, row, 0.0f);
            Common::sound->setVolumeFadeTo(kStarSound, kStarFadeInTime, 1.0f, 0.0f, false);
        }
    }));
    for (int i = 0; i < steps; ++i) {
        actions.push_back(engine::DelayTime::create(kCountStepTime));
        // Each step adds to the number now shown, so the count relies on initFromBase() having put
        // it back to 0 and on nothing else calling showScore() meanwhile. The step is captured by
        // value because these calls run long after this method has returned.
        actions.push_back(
            engine::CallFunc::create([this, step] { showScore(shownScore_ + step); }));
    }
    // Runs for a score of 0 as well, so the star sound is faded out again in that case too.
    actions.push_back(engine::CallFunc::create([this, score] {
        Common::sound->setVolumeFadeTo(kStarSound, kStarFadeOutTime, 0.0f, 0.0f, true);
        showScore(score);
    }));
    engine::Action* countUp = engine::Sequence::create(actions);
    countUp->setTag(kCountUpActionTag);
    runAction(countUp);
}

void ComplateDialog::showScore(int score) {
    // Stored even when there is no label, since the next step of the count-up reads it.
    shownScore_ = score;
    ZTLayerJsonEx* layout = getLayerJson();
    if (engine::Label* label = layout != nullptr ? layout->getSubLabel(kScoreElement) : nullptr) {
        label->setString(std::to_string(score));
    }
}

void ComplateDialog::onClickContinue(Node* node) {
    // A refused tap does nothing, so the scene is not reset for it.
    if (!takeTap(node)) {
        return;
    }
    // Holds a reference until the method ends, since resetting the scene or closing could
    // otherwise release the dialog while its own code is still running.
    engine::RefPtr<Node> keep(this);
    playButtonSound();
    if (scene_ != nullptr) {
        scene_->resetGame(false);
    }
    closeMySelf();
}

void ComplateDialog::onClickLike() {
    // Taps that arrive while the dialog is closing are ignored. Otherwise the dialog stays open,
    // and the button can be used again.
    if (isClosing()) {
        return;
    }
    playButtonSound();
    Common::jumpRate();
    FBEventHelper::logCustomEvent("Click review");
}

std::string ComplateDialog::getSharePicturePath() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string written = files->getWritablePath() + kSharePicture;
    // The game-over picture may still be on its way to the file.
    engine::BackgroundFileWriter* writer = engine::BackgroundFileWriter::getInstance();
    // Looking for the file before the write has finished could miss it or find it incomplete, so a
    // pending write is flushed first. Only when no written picture exists is the packaged one
    // used.
    if (writer->isPending(written)) {
        writer->flush();
    }
    if (files->isFileExist(written)) {
        return written;
    }
    return files->fullPathForFilename(kSharePicture);
}

void ComplateDialog::onClickShare() {
    if (isClosing()) {
        return;
    }
    playButtonSound();
    const FontsTemplate* row = ConfigDataTemplate<FontsTemplate>::Tem(kShareTextId);
    // With no text row the picture is still shared, with an empty text.
    const std::string text = row != nullptr ? row->Value : "";
    ZTUtils::sharePhoto(getSharePicturePath().c_str(), text.c_str(), BuildSettings::kFacebookAppId);
}
