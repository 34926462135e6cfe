#include "zt/ZTLayerJsonNodes.h"

#include "engine/base/Log.h"
#include "zt/ZTLayer.h"

namespace {

const char* const kLogTag = "ZTUtils";

}  // namespace

namespace ZTLayerJsonNodes {

ZTSkeletonAnimation* asSkeleton(engine::Node* /*node*/) {
    return nullptr;
}

ZTScrollLayer* asScrollLayer(engine::Node* /*node*/) {
    return nullptr;
}

ZTLayerJsonTiledMap* asTiledMap(engine::Node* /*node*/) {
    return nullptr;
}

engine::Node* createSkeleton(const char* name, const char* skeletonFile, const char* /*atlas*/) {
    ENGINE_LOGD(kLogTag, "%s: %s (%s): no skeleton runtime in this build", "createSkeleton",
                name != nullptr ? name : "", skeletonFile != nullptr ? skeletonFile : "");
    return nullptr;
}

void setSkeletonSkin(engine::Node* /*skeleton*/, const char* /*skin*/) {}

void setSkeletonAnimation(engine::Node* /*skeleton*/, const char* /*animation*/, bool /*loop*/) {}

void setSkeletonTouchSize(engine::Node* /*skeleton*/, float /*width*/, float /*height*/) {}

engine::Node* createScrollLayer(bool /*horizontal*/) {
    return ZTLayer::create();
}

void scrollInitWithSubNodes(engine::Node* /*scroll*/, bool /*clip*/) {}

void scrollSetPagingEnabled(engine::Node* /*scroll*/, bool /*paging*/) {}

void scrollSetClipToSize(engine::Node* /*scroll*/) {}

void scrollLockBackground(engine::Node* /*scroll*/) {}

engine::Node* createTiledMap(const char* file) {
    ENGINE_LOGD(kLogTag, "%s: %s: no tile map node in this build", "createTiledMap",
                file != nullptr ? file : "");
    return nullptr;
}

}  // namespace ZTLayerJsonNodes
