#pragma once

#include "engine/scene/Layer.h"
#include "zt/ZTBase.h"
#include "zt/ZTProtectedNode.h"

// The framework's layer: a container whose content rectangle is the union of its framework
// children, that may clip its drawing to a rectangle (scissor) and that carries a protected node
// drawn between its negative and other children. Scenes, dialogs and pieces derive from it.
class ZTLayer : public engine::Layer, public ZTBase {
public:
    static ZTLayer* create();
    bool init() override;

    // Seeds the content bounds before the children widen them (nothing here).
    virtual void initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY);
    void loadSpriteTexture(bool async) override;
    void unloadSpriteTexture() override;
    engine::Size getContentScaleSize() override;
    engine::Rect getContentRectInWorld() override;
    engine::Rect getContentRectInNode() override;
    virtual engine::Rect getSelfRectInWorld();
    virtual engine::Rect getSelfRectInNode();
    ZTBase* clone(bool withTouch, bool cloneChildren) override;
    void loadSpriteTextureAddSuffix(const char* suffix, const char* text, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override;

    // Shows (loading every framework child's texture) or hides (unloading them).
    void spriteTexture(bool visible, bool async);
    // Clips drawing to `rect`, in the parent's space or the layer's own.
    void setClipArea(const engine::Rect& rect, bool inParentSpace);
    void setClipEnabled(bool enabled) { clipEnabled_ = enabled; }
    bool isClipAreaEnabled() const { return clipEnabled_; }
    const engine::Rect& getClipArea() const { return clipArea_; }
    // The scissor box (pixels) of the last draw.
    const engine::Rect& getLastScissorRect() const { return lastScissorRect_; }

    bool hasProtectedNode() const { return protectedNode_.has(); }
    engine::Node* getProtectedNode();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const engine::Color3B& parentColor) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

protected:
    friend class engine::Creator;
    ZTLayer();
    ~ZTLayer() override;
    int ztClassType() const override { return kInstanceLayer; }
    void cloneInto(ZTLayer* copy, bool withTouch, bool cloneChildren);
    void beginClip(engine::Renderer& renderer, const engine::Mat4& clipToWorld);
    void endClip(engine::Renderer& renderer);
    void visitContent(engine::Renderer* renderer, uint32_t flags);

    engine::Rect clipArea_;
    bool clipAreaInParentSpace_ = false;
    bool clipEnabled_ = false;
    engine::Rect lastScissorRect_;
    bool outerScissorOn_ = false;
    engine::Rect outerScissorBox_;
    ZTProtectedNode protectedNode_{this};
};
