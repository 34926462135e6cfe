#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "zt/ZTLayer.h"

namespace engine {
class EventListenerCustom;
class LayerColor;
class RenderTexture;
}  // namespace engine

class PuzzleLayer;
class ZTSprite;

// The spotlight and pointing finger of the first two tutorial stages: the screen is dimmed but
// for the piece and its target, a finger shows the drag again and again, and only a touch on
// the piece gets through.
class GuideLayer : public ZTLayer {
public:
    // The finger loop on the touch circle.
    static constexpr int kNoviceActionTag = 7845;
    // The press and lift scalings the loop starts, so a restart can stop them too.
    static constexpr int kNoviceScaleTag = 7846;
    // The most the spotlight picture covers, in world points, centred on the screen; it covers
    // only what the screen shows of that, and its pixels follow the screen's density.
    static constexpr int kRenderWidth = 1152;
    static constexpr int kRenderHeight = 2494;
    // A tiny window still gets a spotlight whose holes keep their shape.
    static constexpr float kMinMaskPixelsPerPoint = 0.25f;
    // Points the picture reaches past each edge of the screen, so the edge pixels filter from
    // dimness alone.
    static constexpr float kMaskMargin = 2.0f;
    static constexpr float kLayerWidth = 1152.0f;
    static constexpr float kLayerHeight = 2494.5f;
    static constexpr uint8_t kDarkOpacity = 150;
    static constexpr int kFingerZOrder = 1000;
    static constexpr int kTargetGlowZOrder = 950;
    static constexpr int kTouchCircleZOrder = 900;
    static constexpr float kFingerOffsetX = 80.0f;
    static constexpr float kFingerOffsetY = -90.0f;
    static constexpr float kDayHoleDrop = 3.0f;
    static constexpr float kNightHoleRise = 5.0f;

    static constexpr const char* kPieceHoleFile = "game/icon_common/masker_novice_03.png";
    static constexpr const char* kFingerFile = "game/icon_common/item_tapfinger.png";
    static constexpr const char* kTouchCircleFile = "game/icon_common/masker_novice_01.png";
    static constexpr const char* kTargetGlowFile = "game/icon_common/masker_novice_02.png";
    static constexpr const char* kTargetHoleFile = "game/icon_common/masker_novice_04.png";
    static constexpr const char* kThemeResetEvent = "notifiGameThemeReset";

    // Null without a piece or when a picture is missing.
    static GuideLayer* create(PuzzleLayer* piece, const engine::Vec2& targetWorld);
    // Spotlight pixels per world point for the current screen: the frame's own pixels per point,
    // at most one, at least kMinMaskPixelsPerPoint.
    static float maskPixelsPerPoint();

    virtual void initMask();
    // Redraws the dimmed screen with its two holes (every frame).
    virtual void renderCircle();
    // Draws one hidden node into the spotlight picture.
    virtual void visitNode(engine::Node* node);
    virtual void initFinger();
    // Swallows every touch but one on the piece.
    bool doEventTouchAble(engine::Node* node, ZTTouchEvent* event) override;
    virtual bool init(PuzzleLayer* piece, const engine::Vec2& targetWorld);
    virtual void playNoviceAction();
    // Puts the piece, the holes, the circle and the glow where the current theme has them.
    virtual void resetRender();
    virtual void onBlockLayerTouchAble();
    virtual void onBlockLayerMoveBack();
    using ZTLayer::init;

    void onEnter() override;
    void onExit() override;

    engine::RenderTexture* getRenderTexture() const { return renderTexture_; }
    engine::LayerColor* getDarkLayer() const { return darkLayer_; }
    ZTSprite* getPieceHole() const { return pieceHole_; }
    ZTSprite* getFinger() const { return finger_; }
    ZTSprite* getTouchCircle() const { return touchCircle_; }
    ZTSprite* getTargetGlow() const { return targetGlow_; }
    ZTSprite* getTargetHole() const { return targetHole_; }
    const engine::Vec2& getTargetPosition() const { return targetPosition_; }
    PuzzleLayer* getPiece() const { return piece_.get(); }
    // The piece hole's rectangle in world space: touches inside it reach the piece.
    engine::Rect getPieceHoleRectInWorld() const;

protected:
    friend class engine::Creator;
    GuideLayer() = default;
    ~GuideLayer() override;

private:
    // The tray slot the piece belongs to, in world space.
    engine::Vec2 trayPointOfPiece() const;
    // The piece's middle in world space (it stands on its bottom edge).
    engine::Vec2 pieceCentreInWorld() const;
    // Turned 90 degrees once stage 1 is done: stage 2 lays its line the other way.
    float targetRotation() const;
    // Makes the spotlight picture, or a new one when the screen's size or density changed.
    // False when there is none.
    bool fitRenderTexture();
    // Keeps the spotlight picture centred on the screen at its own density, whatever the scale
    // of the layouts around the guide.
    void alignRenderTexture();
    void placeInWorld(engine::Node* node, const engine::Vec2& world);
    engine::Vec2 scaleRelativeTo(engine::Node* node) const;

    engine::RenderTexture* renderTexture_ = nullptr;
    engine::LayerColor* darkLayer_ = nullptr;
    ZTSprite* pieceHole_ = nullptr;
    ZTSprite* finger_ = nullptr;
    ZTSprite* touchCircle_ = nullptr;
    ZTSprite* targetGlow_ = nullptr;
    ZTSprite* targetHole_ = nullptr;
    engine::Vec2 targetPosition_;
    engine::RefPtr<PuzzleLayer> piece_;
    engine::RefPtr<engine::EventListenerCustom> themeListener_;
};
