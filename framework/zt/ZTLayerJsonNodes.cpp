#include "zt/ZTLayerJsonNodes.h"

#include "engine/base/Log.h"
#include "engine/drawables/TMXTiledMap.h"
#include "zt/ZTHScrollLayer.h"
#include "zt/ZTLayer.h"
#include "zt/ZTScrollLayer.h"
#include "zt/ZTVScrollLayer.h"

namespace {

const char* const kLogTag = "ZTUtils";

}  // namespace

namespace ZTLayerJsonNodes {

ZTSkeletonAnimation* asSkeleton(engine::Node* /*node*/) {
    return nullptr;
}

ZTScrollLayer* asScrollLayer(engine::Node* node) {
    return dynamic_cast<ZTScrollLayer*>(node);
}

engine::Node* createSkeleton(const char* name, const char* skeletonFile, const char* /*atlas*/) {
    ENGINE_LOGD(kLogTag, "%s: %s (%s): no skeleton runtime in this build", "createSkeleton",
                name != nullptr ? name : "", skeletonFile != nullptr ? skeletonFile : "");
    return nullptr;
}

void setSkeletonSkin(engine::Node* /*skeleton*/, const char* /*skin*/) {}

void setSkeletonAnimation(engine::Node* /*skeleton*/, const char* /*animation*/, bool /*loop*/) {}

void setSkeletonTouchSize(engine::Node* /*skeleton*/, float /*width*/, float /*height*/) {}

engine::Node* createScrollLayer(bool horizontal) {
    if (horizontal) {
        return ZTHScrollLayer::create();
    }
    return ZTVScrollLayer::create();
}

void scrollInitWithSubNodes(engine::Node* scroll, bool clip) {
    if (ZTScrollLayer* layer = asScrollLayer(scroll)) {
        layer->initWithSubNodes(clip);
    }
}

void scrollSetPagingEnabled(engine::Node* scroll, bool paging) {
    if (ZTScrollLayer* layer = asScrollLayer(scroll)) {
        layer->setPageViewMode(paging);
    }
}

void scrollSetClipToSize(engine::Node* scroll) {
    // A zero clip area switches clipping on; the scroll layer sizes it to its window later.
    if (ZTScrollLayer* layer = asScrollLayer(scroll)) {
        layer->setClipArea(engine::Rect::ZERO, false);
    }
}

void scrollLockBackground(engine::Node* scroll) {
    if (ZTScrollLayer* layer = asScrollLayer(scroll)) {
        layer->lockLayerJsonBackground();
    }
}

engine::Node* createTiledMap(const char* file) {
    if (file == nullptr || *file == '\0') {
        ENGINE_LOGD(kLogTag, "%s: a map element names no file", "createTiledMap");
        return nullptr;
    }
    return engine::TMXTiledMap::create(file);
}

}  // namespace ZTLayerJsonNodes
