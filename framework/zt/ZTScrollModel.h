#pragma once

#include <cstdint>
#include <vector>

// The arithmetic of a scroll layer along its one axis, free of nodes: bounds, pages, the items
// of a page, how a release settles (throw, bounce, snap back) and the rubber band of a drag past
// an end. Positions are the layer's position along the axis, in its parent's units.
class ZTScrollModel {
public:
    ZTScrollModel() = delete;

    // Shaping of one move of a settle.
    enum class Ease { Linear, SineIn, SineOut };

    struct Move {
        float duration = 0;  // seconds
        float target = 0;
        Ease ease = Ease::Linear;
    };

    // What a release does: the moves in order (none = stop where it is).
    struct Settle {
        std::vector<Move> moves;
        float finalPosition = 0;

        float duration() const;
        // Where the layer stands `t` seconds into the settle, starting from `from`.
        float positionAt(float from, float t) const;
    };

    // The layer's geometry along its axis.
    struct Axis {
        bool horizontal = true;
        float firstPagePosition = 0;  // the position that shows the first page
        float viewLength = 0;         // the window along the axis
        float contentLength = 0;      // already scaled
        float firstSpace = 0;
        float lastSpace = 0;

        // A horizontal layer moves towards the minimum to show later items, a vertical one
        // towards the maximum.
        float minPosition() const;
        float maxPosition() const;
        // Not rounded; at or past the last page it is the last page.
        float pageFromPosition(float position, float pageCount) const;
    };

    struct PageItems {
        int first = -1;
        int last = -1;
        // Horizontal: the page shows at position -offset; vertical: at position offset.
        float offset = 0;
    };

    // Past this many pixels of travel in a short touch, a release throws the layer.
    static constexpr float kThrowMinDrag = 30;
    // A release later than this after the touch began never throws.
    static constexpr int64_t kThrowMaxMs = 299;
    // Throw distance = drag * (kThrowGainMs / elapsed ms), in whole numbers.
    static constexpr int64_t kThrowGainMs = 200;
    static constexpr float kThrowTime = 0.3f;
    // A throw past an end overshoots by this much, then comes back.
    static constexpr float kBounceOvershoot = 50;
    static constexpr float kBounceOutTime = 0.1f;
    static constexpr float kBounceBackTime = 0.3f;
    // A layer released outside its bounds slides back in this long.
    static constexpr float kSnapBackTime = 0.2f;
    // Rubber band: a step past an end shrinks by band / (distance past the end + band).
    static constexpr float kRubberBand = 50;
    // In page view mode, a drag farther than this turns the page.
    static constexpr float kPageTurnDrag = 100;
    static constexpr float kPageMoveTime = 0.3f;
    // A last page filled by more than this fraction of a window counts as a page.
    static constexpr float kPartialPage = 0.05f;

    // Whole pages for `content` in windows of `view`.
    static float pageCount(float content, float view);

    // The items shown by `page`: `extents` along the axis (unscaled), each followed by `spacing`.
    // No item starting the page (an empty list, or a page past the content) gives first -1 and
    // last -1; the caller decides where such a page stands.
    static PageItems pageItems(const std::vector<float>& extents, float spacing, float scale,
                               float page, const Axis& axis);

    // A released drag: `dragOffset` along the axis since the touch began, `elapsedMs` since then.
    // `extent` is the window's size along the axis: no throw goes farther past an end.
    static Settle settleFreeScroll(float position, float dragOffset, int64_t elapsedMs,
                                   float minPosition, float maxPosition, float extent,
                                   bool limitScroll);

    // Page view mode: +1 next page, -1 previous page, 0 back to the current page.
    static int pageTurn(float dragOffset, bool horizontal);

    // Out-of-range pages are clamped while paging animates, wrapped otherwise.
    static float clampPage(float page, float pageCount, bool pageScrollAni);

    // The position a drag step leads to from `position`: the whole step inside the bounds, a
    // shrinking share of it outside.
    static float rubberBand(float position, float step, float minPosition, float maxPosition);
};
