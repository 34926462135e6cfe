#pragma once

// Kind of an element of a JSON scene file; the numbers are shared by both file formats.
enum JsonNodeType : int {
    JsonNodeTypeNone = 0,          // unknown kind: the element and its subtree are skipped
    JsonNodeTypeLayer = 1,         // ZTLayer
    JsonNodeTypeSprite = 2,        // ZTSprite
    JsonNodeTypeButton = 3,        // ZTButton
    JsonNodeTypeLabel = 4,         // engine label
    JsonNodeTypeSkeleton = 5,      // ZTSkeletonAnimation
    JsonNodeTypeBMFont = 6,        // engine label with a bitmap font
    JsonNodeTypeScrollView = 7,    // ZTHScrollLayer or ZTVScrollLayer
    JsonNodeTypeListView = 8,      // as a scroll view
    JsonNodeTypePageView = 9,      // as a scroll view, paging on
    JsonNodeTypeImageView = 10,    // ZTSpriteImageView
    JsonNodeTypeParticle = 11,     // engine particle system
    JsonNodeTypeProjectNode = 12,  // nested scene (ZTLayerJson2x)
    JsonNodeTypeGameMap = 13,      // TMX tile map
};

// Scroll, list and page views share the scroll layer.
inline bool isJsonNodeTypeScroll(JsonNodeType type) {
    return type == JsonNodeTypeScrollView || type == JsonNodeTypeListView ||
           type == JsonNodeTypePageView;
}
