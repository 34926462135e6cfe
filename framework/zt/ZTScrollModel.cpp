/*
 * Works out where a scroll layer may stand and how it comes to rest, as plain functions on
 * numbers. A caller takes the bounds from an Axis and feeds them to rubberBand while a finger
 * drags and to settleFreeScroll on release. The Settle that comes back is a list of moves, which
 * positionAt replays for a given time. For paging, pageCount sizes the content, pageTurn and
 * clampPage choose the page, and pageItems finds what it shows.
 */
#include "zt/ZTScrollModel.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Tween.h"

namespace {

float eased(ZTScrollModel::Ease ease, float t) {
    switch (ease) {
        case ZTScrollModel::Ease::SineIn:
            return engine::tween::sineIn(t);
        case ZTScrollModel::Ease::SineOut:
            return engine::tween::sineOut(t);
        case ZTScrollModel::Ease::Linear:
            break;
    }
    return t;
}

// Overshoot past `bound` (by `beyond`, signed), then come back to it.
ZTScrollModel::Settle bounceAt(float bound, float beyond, bool limitScroll) {
    ZTScrollModel::Settle settle;
    // A limited layer may not leave its bounds, so it skips the overshoot.
    if (!limitScroll) {
        settle.moves.push_back(
            {ZTScrollModel::kBounceOutTime, bound + beyond, ZTScrollModel::Ease::SineIn});
    }
    settle.moves.push_back({ZTScrollModel::kBounceBackTime, bound, ZTScrollModel::Ease::SineOut});
    settle.finalPosition = bound;
    return settle;
}

}  // namespace

float ZTScrollModel::Settle::duration() const {
    float total = 0;
    for (const Move& move : moves) {
        total += move.duration;
    }
    return total;
}

// Takes each finished move off `t` and makes its target the next start. With moves of 0.1 s and
// 0.3 s, t = 0.25 falls about half way into the second. Past the last move the result is its
// target; with no moves it is `from`.
float ZTScrollModel::Settle::positionAt(float from, float t) const {
    for (const Move& move : moves) {
        if (t < move.duration) {
            return from +
                   (move.target - from) * eased(move.ease, std::max(0.0f, t) / move.duration);
        }
        t -= move.duration;
        from = move.target;
    }
    return from;
}

float ZTScrollModel::Axis::minPosition() const {
    if (horizontal) {
        // The inner min keeps content shorter than the window from shifting the bound. First page
        // at 0, view 100 and content 250 give -150, less lastSpace.
        return std::min(firstPagePosition, firstPagePosition - (contentLength - viewLength)) -
               lastSpace;
    }
    return firstPagePosition - firstSpace;
}

float ZTScrollModel::Axis::maxPosition() const {
    if (horizontal) {
        return firstPagePosition + firstSpace;
    }
    return std::max(firstPagePosition, firstPagePosition + (contentLength - viewLength)) +
           lastSpace;
}

float ZTScrollModel::Axis::pageFromPosition(float position, float pageCount) const {
    if (viewLength <= 0) {
        return 0;
    }
    // The result may be a fraction or negative; only the upper end is limited. With 3 pages, 2.4
    // stays 2.4 while 3 becomes 2.
    float page = horizontal ? (firstPagePosition - position) / viewLength
                            : (position - firstPagePosition) / viewLength;
    if (page >= pageCount) {
        page = std::max(0.0f, pageCount - 1);
    }
    return page;
}

float ZTScrollModel::pageCount(float content, float view) {
    if (view <= 0) {
        // No window to page through: all the content is one page.
        return content > 0 ? 1 : 0;
    }
    const float q = content / view;
    if (q <= 0) {
        return 0;
    }
    // A remainder counts only above kPartialPage: 2.04 windows make 2 pages, 2.06 make 3.
    const float whole = std::floor(q);
    return q - whole > kPartialPage ? whole + 1 : whole;
}

ZTScrollModel::PageItems ZTScrollModel::pageItems(const std::vector<float>& extents, float spacing,
                                                  float scale, float page, const Axis& axis) {
    PageItems result;
    const float pageStart = axis.viewLength * page;
    // One unit short of the page's end, so a cell ending right on the edge closes this page. With
    // a view of 100 and four items of 50 without spacing, page 0 holds items 0 and 1, page 1 items
    // 2 and 3.
    const float pageEnd = axis.viewLength * (page + 1) - 1;
    // d runs over the cells (extent and spacing), e over the extents alone.
    float d = 0;
    float e = 0;
    for (size_t i = 0; i < extents.size(); ++i) {
        const float extent = extents[i] * scale;
        const float cellStart = d;
        d += (extents[i] + spacing) * scale;
        e += extent;
        // The first item more than half inside the page starts it.
        if (result.first == -1 && e - pageStart > extent * 0.5f) {
            result.first = static_cast<int>(i);
            result.offset = axis.horizontal ? cellStart - axis.firstPagePosition
                                            : cellStart + axis.firstPagePosition;
        }
        if (pageEnd <= d) {
            result.last = static_cast<int>(i);
            break;
        }
    }
    // The loop may have set last and stopped before an item qualified as first, so last is put
    // back to -1 as well.
    if (result.first == -1) {
        result.last = -1;
        return result;
    }
    if (result.last == -1) {
        result.last = static_cast<int>(extents.size()) - 1;
    }
    return result;
}

ZTScrollModel::Settle ZTScrollModel::settleFreeScroll(float position, float dragOffset,
                                                      int64_t elapsedMs, float minPosition,
                                                      float maxPosition, float extent,
                                                      bool limitScroll) {
    const bool thrown =
        elapsedMs >= 1 && elapsedMs <= kThrowMaxMs && std::fabs(dragOffset) > kThrowMinDrag;
    if (thrown) {
        // Whole-number gain: a slow release (from 201 ms on) adds nothing.
        const int64_t gain = kThrowGainMs / elapsedMs;
        // From -100, a drag of -40 in 60 ms has gain 200 / 60 = 3 and aims at -220.
        float target = position + static_cast<float>(gain) * dragOffset;
        // The outer max keeps the high limit from falling below the low one, which std::clamp
        // requires.
        target = std::clamp(target, minPosition - extent,
                            std::max(minPosition - extent, maxPosition + extent));
        if (target < minPosition) {
            return bounceAt(minPosition, -kBounceOvershoot, limitScroll);
        }
        if (target > maxPosition) {
            return bounceAt(maxPosition, kBounceOvershoot, limitScroll);
        }
        Settle settle;
        settle.moves.push_back({kThrowTime, target, Ease::SineOut});
        settle.finalPosition = target;
        return settle;
    }
    Settle settle;
    settle.finalPosition = position;
    if (position < minPosition) {
        settle.finalPosition = minPosition;
    } else if (position > maxPosition) {
        settle.finalPosition = maxPosition;
    }
    if (settle.finalPosition != position) {
        settle.moves.push_back({kSnapBackTime, settle.finalPosition, Ease::SineOut});
    }
    return settle;
}

int ZTScrollModel::pageTurn(float dragOffset, bool horizontal) {
    // A finger going left shows the next page of a row; going up, the next page of a column.
    if (dragOffset < -kPageTurnDrag) {
        return horizontal ? 1 : -1;
    }
    if (dragOffset > kPageTurnDrag) {
        return horizontal ? -1 : 1;
    }
    return 0;
}

float ZTScrollModel::clampPage(float page, float pageCount, bool pageScrollAni) {
    if (pageCount < 1) {
        return 0;
    }
    // Without animation the pages form a ring: before the first comes the last, and past the last
    // comes the first.
    if (page < 0) {
        return pageScrollAni ? 0 : pageCount - 1;
    }
    if (page >= pageCount) {
        return pageScrollAni ? pageCount - 1 : 0;
    }
    return page;
}

float ZTScrollModel::rubberBand(float position, float step, float minPosition, float maxPosition) {
    if (position > maxPosition) {
        // The share depends on where the layer stands before the step: 50 past the end, a step of
        // 10 moves it 5. A step that only now crosses the bound is taken whole.
        return position + step * kRubberBand / (std::fabs(position - maxPosition) + kRubberBand);
    }
    if (position < minPosition) {
        return position + step * kRubberBand / (std::fabs(position - minPosition) + kRubberBand);
    }
    return position + step;
}
