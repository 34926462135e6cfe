#pragma once

namespace engine {
class Node;
}  // namespace engine

class ZTScrollLayer;
class ZTSkeletonAnimation;

// What both scene readers do with scroll layers, skeleton nodes and tile maps, in one place.
namespace ZTLayerJsonNodes {

ZTSkeletonAnimation* asSkeleton(engine::Node* node);
ZTScrollLayer* asScrollLayer(engine::Node* node);

// A skeleton node from the skeleton data cache, or from the two files at scale 1; null (with a
// log line) when it cannot be made.
engine::Node* createSkeleton(const char* name, const char* skeletonFile, const char* atlasFile);
void setSkeletonSkin(engine::Node* skeleton, const char* skin);
void setSkeletonAnimation(engine::Node* skeleton, const char* animation, bool loop);
void setSkeletonTouchSize(engine::Node* skeleton, float width, float height);

// A horizontal or vertical scroll layer.
engine::Node* createScrollLayer(bool horizontal);
void scrollInitWithSubNodes(engine::Node* scroll, bool clip);
void scrollSetPagingEnabled(engine::Node* scroll, bool paging);
// Clipping on, sized to the scroll layer later.
void scrollSetClipToSize(engine::Node* scroll);
void scrollLockBackground(engine::Node* scroll);

// A tile map from a TMX file; null when the file does not load.
engine::Node* createTiledMap(const char* file);

}  // namespace ZTLayerJsonNodes
