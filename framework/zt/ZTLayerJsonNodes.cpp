/*
 * Builds skeleton, scroll layer and tile map nodes and applies scene settings to them, all through
 * plain engine::Node pointers. Each setter first casts its node to the concrete framework type
 * with asSkeleton or asScrollLayer and does nothing when the cast fails, so a null or a node of
 * another kind may be passed. Creation from files refuses a missing or empty file name with a
 * debug log line and a null result. No state is kept here.
 */
#include "zt/ZTLayerJsonNodes.h"

#include "engine/base/Log.h"
#include "engine/drawables/TMXTiledMap.h"
#include "zt/ZTHScrollLayer.h"
#include "zt/ZTLayer.h"
#include "zt/ZTScrollLayer.h"
#include "zt/ZTSkeletonAnimation.h"
#include "zt/ZTSkeletonDataCache.h"
#include "zt/ZTVScrollLayer.h"

namespace {

const char* const kLogTag = "ZTUtils";

}  // namespace

namespace ZTLayerJsonNodes {

ZTSkeletonAnimation* asSkeleton(engine::Node* node) {
    // dynamic_cast gives null both for a null node and for a node of another class; the setters
    // below rest on that one check.
    return dynamic_cast<ZTSkeletonAnimation*>(node);
}

ZTScrollLayer* asScrollLayer(engine::Node* node) {
    return dynamic_cast<ZTScrollLayer*>(node);
}

engine::Node* createSkeleton(const char* name, const char* skeletonFile, const char* atlasFile) {
    if (skeletonFile == nullptr || *skeletonFile == '\0' || atlasFile == nullptr ||
        *atlasFile == '\0') {
        ENGINE_LOGD(kLogTag, "%s: %s: a skeleton element names no files", "createSkeleton",
                    name != nullptr ? name : "");
        return nullptr;
    }
    // Data another node already loaded is shared.
    ZTSkeletonData* data = ZTSkeletonDataCache::getInstance()->getSkeletonData(skeletonFile);
    // Cached data wins over the files; the atlas name then plays no part in the loading and is
    // only recorded below.
    ZTSkeletonAnimation* node =
        data != nullptr ? ZTSkeletonAnimation::createWithData(data)
                        : ZTSkeletonAnimation::createWithFile(skeletonFile, atlasFile, 1.0f);
    if (node != nullptr) {
        // Recorded on both paths, because createWithData is not told either file name.
        node->setSkeletonDataFile(skeletonFile);
        node->setAtlasFile(atlasFile);
    }
    if (node == nullptr) {
        ENGINE_LOGD(kLogTag, "%s: %s: skeleton %s with atlas %s does not load", "createSkeleton",
                    name != nullptr ? name : "", skeletonFile, atlasFile);
    }
    return node;
}

void setSkeletonSkin(engine::Node* skeleton, const char* skin) {
    ZTSkeletonAnimation* node = asSkeleton(skeleton);
    // A refused skin is only logged; the node stays in use.
    if (node != nullptr && skin != nullptr && !node->setSkin(skin)) {
        ENGINE_LOGD(kLogTag, "%s: %s: no skin %s", "setSkeletonSkin", node->getName().c_str(),
                    skin);
    }
}

void setSkeletonAnimation(engine::Node* skeleton, const char* animation, bool loop) {
    ZTSkeletonAnimation* node = asSkeleton(skeleton);
    if (node != nullptr && animation != nullptr) {
        node->playAnimation(animation, loop, 0);
    }
}

void setSkeletonTouchSize(engine::Node* skeleton, float width, float height) {
    if (ZTSkeletonAnimation* node = asSkeleton(skeleton)) {
        node->setTouchAbleSize(engine::Size(width, height));
    }
}

engine::Node* createScrollLayer(bool horizontal) {
    if (horizontal) {
        return ZTHScrollLayer::create();
    }
    return ZTVScrollLayer::create();
}

void scrollInitWithSubNodes(engine::Node* scroll, bool clip) {
    if (ZTScrollLayer* layer = asScrollLayer(scroll)) {
        // Call this once the children are in place: the layer makes its items from the children it
        // finds at this moment.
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
