/*
 * Draws part of a sprite as triangles. The setters store their values and raise dirty_, and the
 * geometry is rebuilt only when draw, getVertices or getIndices next needs it. rebuild takes the
 * polygon from getShownOutline, places each point on the sprite's quad through vertexAt, colours
 * it and writes the indices. The quad is read only there, so the vertices keep the sprite's
 * corners as they were at the last rebuild.
 */
#include "engine/drawables/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/drawables/Sprite.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {

constexpr float kTwoPi = 6.28318530717959f;

// NaN comes out as 0, because max(0, NaN) returns its first argument.
float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

// Clockwise angle from straight up, in [0, 2pi); mirrored for a counter-clockwise sweep.
float sweepAngle(const Vec2& from, const Vec2& to, bool reverse) {
    const float dx = reverse ? from.x - to.x : to.x - from.x;
    // Passing x before y measures the angle from the y axis. From (0.5, 0.5), the corner (1, 1)
    // lies at pi/4, while (0, 1) gives -pi/4 and wraps to 7pi/4.
    float a = std::atan2(dx, to.y - from.y);
    if (a < 0) {
        a += kTwoPi;
    }
    return a;
}

// Where a ray from `m` (inside the unit box) at sweep angle `angle` leaves the box.
Vec2 boxExit(const Vec2& m, float angle, bool reverse) {
    const Vec2 d(std::sin(angle) * (reverse ? -1.0f : 1.0f), std::cos(angle));
    // t shrinks to the nearest wall the ray heads for. From (0.5, 0.5) at pi/2 the direction is
    // (1, 0), t is 0.5 and the exit is (1, 0.5). Near-zero components are skipped to avoid huge
    // quotients; the direction has length 1, so at least one test applies and the start value
    // never survives.
    float t = 1e9f;
    if (d.x > 1e-6f)
        t = std::min(t, (1 - m.x) / d.x);
    if (d.x < -1e-6f)
        t = std::min(t, -m.x / d.x);
    if (d.y > 1e-6f)
        t = std::min(t, (1 - m.y) / d.y);
    if (d.y < -1e-6f)
        t = std::min(t, -m.y / d.y);
    return Vec2(clamp01(m.x + d.x * t), clamp01(m.y + d.y * t));
}

// Blends position and texture coordinates only; the rest, colour included, comes from a. rebuild
// sets the colour afterwards.
Vertex mix(const Vertex& a, const Vertex& b, float t) {
    Vertex v = a;
    v.x = a.x + (b.x - a.x) * t;
    v.y = a.y + (b.y - a.y) * t;
    v.u = a.u + (b.u - a.u) * t;
    v.v = a.v + (b.v - a.v) * t;
    return v;
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return engine::create<ProgressTimer>(&ProgressTimer::initWithSprite, sprite);
}

ProgressTimer::~ProgressTimer() = default;

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (sprite == nullptr || !Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == sprite_) {
        return;
    }
    // Null is allowed here and leaves nothing to draw. The content size is copied once, at this
    // point.
    sprite_ = sprite;
    setContentSize(sprite_ ? sprite_->getContentSize() : Size::ZERO);
    dirty_ = true;
}

void ProgressTimer::setType(Type type) {
    type_ = type;
    dirty_ = true;
}

void ProgressTimer::setPercentage(float percentage) {
    percentage_ = std::min(100.0f, std::max(0.0f, percentage));
    dirty_ = true;
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    midpoint_ = Vec2(clamp01(midpoint.x), clamp01(midpoint.y));
    dirty_ = true;
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    barChangeRate_ = Vec2(clamp01(rate.x), clamp01(rate.y));
    dirty_ = true;
}

void ProgressTimer::setReverseDirection(bool reverse) {
    reverse_ = reverse;
    dirty_ = true;
}

std::vector<Vec2> ProgressTimer::getShownOutline() const {
    const float alpha = percentage_ / 100.0f;
    if (type_ == Type::BAR) {
        // Each axis shows a span around the midpoint that grows with the percentage at its rate.
        const Vec2 extent(1 - barChangeRate_.x * (1 - alpha), 1 - barChangeRate_.y * (1 - alpha));
        // With midpoint (0, 0.5), rate (1, 0) and 25 percent, extent is (0.25, 1), low is (0, 0)
        // and high is (0.25, 1): the left quarter at full height.
        const Vec2 low(midpoint_.x * (1 - extent.x), midpoint_.y * (1 - extent.y));
        const Vec2 high(midpoint_.x + (1 - midpoint_.x) * extent.x,
                        midpoint_.y + (1 - midpoint_.y) * extent.y);
        // An axis closes only with rate 1 at 0 percent. With rate 0.5 on both axes, half of each
        // still shows at 0 percent.
        if (high.x <= low.x || high.y <= low.y) {
            return {};
        }
        return {low, Vec2(high.x, low.y), high, Vec2(low.x, high.y)};
    }
    if (alpha <= 0) {
        return {};
    }
    const Vec2 m = midpoint_;
    const float sweep = alpha * kTwoPi;
    // The fan starts at the midpoint and the point straight above it on the top edge, where the
    // sweep begins.
    std::vector<Vec2> fan{m, Vec2(m.x, 1)};
    // corners in sweep order
    std::vector<std::pair<float, Vec2>> corners;
    for (const Vec2& c : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) {
        // The corner straight above is already the fan's second point, and a corner on the
        // midpoint itself has no direction.
        if (c == Vec2(m.x, 1) || c == m) {
            continue;
        }
        corners.emplace_back(sweepAngle(m, c, reverse_), c);
    }
    // Reversing the sweep also reverses the order in which it meets the corners, so the list order
    // above cannot be relied on.
    std::sort(corners.begin(), corners.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [angle, corner] : corners) {
        // Keeps the corners already passed. At 50 percent around the centre the sweep is pi, so
        // (1, 1) and (1, 0) are kept and the fan ends at (0.5, 0): five points, three triangles.
        if (angle > 0 && angle < sweep) {
            fan.push_back(corner);
        }
    }
    // A full turn ends exactly on its starting point instead of on a rounded sine of 2pi.
    fan.push_back(alpha >= 1 ? Vec2(m.x, 1) : boxExit(m, sweep, reverse_));
    return fan;
}

// Interpolates along the bottom and top edges, then between them, so the texture coordinates
// follow whatever layout the quad's corners have. Needs a sprite; rebuild checks for one first.
Vertex ProgressTimer::vertexAt(const Vec2& n) const {
    const Quad& q = sprite_->getQuad();
    const Vertex bottom = mix(q.bl, q.br, n.x);
    const Vertex top = mix(q.tl, q.tr, n.x);
    return mix(bottom, top, n.y);
}

void ProgressTimer::rebuild() {
    dirty_ = false;
    // Cleared before the early returns, so a null sprite or an empty outline leaves no stale
    // triangles for draw.
    vertices_.clear();
    indices_.clear();
    if (sprite_ == nullptr) {
        return;
    }
    const std::vector<Vec2> outline = getShownOutline();
    if (outline.size() < 3) {
        return;
    }
    Texture2D* texture = sprite_->getTexture();
    const bool premultiplied = texture != nullptr && texture->hasPremultipliedAlpha();
    const Color3B& c = getDisplayedColor();
    const uint8_t a = getDisplayedOpacity();
    // Adding 127 rounds to nearest: 90 times 90 gives 32, where plain division would give 31.
    auto scale = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x * y + 127) / 255); };
    const Color4B color =
        premultiplied ? Color4B(scale(c.r, a), scale(c.g, a), scale(c.b, a), a) : Color4B(c, a);
    for (const Vec2& p : outline) {
        Vertex v = vertexAt(p);
        v.color = color;
        vertices_.push_back(v);
    }
    if (type_ == Type::BAR) {
        indices_ = {0, 1, 2, 0, 2, 3};
    } else {
        // Every triangle shares vertex 0, the midpoint, so n points give n - 2 triangles.
        for (uint16_t i = 1; static_cast<size_t>(i) + 1 < vertices_.size(); ++i) {
            indices_.insert(indices_.end(), {0, i, static_cast<uint16_t>(i + 1)});
        }
    }
}

// The reference is to the member array, which the next rebuild rewrites; read vertices and indices
// with no setter call between them.
const std::vector<Vertex>& ProgressTimer::getVertices() {
    if (dirty_) {
        rebuild();
    }
    return vertices_;
}

const std::vector<uint16_t>& ProgressTimer::getIndices() {
    if (dirty_) {
        rebuild();
    }
    return indices_;
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (renderer == nullptr || sprite_ == nullptr) {
        return;
    }
    if (dirty_) {
        rebuild();
    }
    if (indices_.empty()) {
        return;
    }
    Material material;
    // Texture and blend are read at each draw, unlike the vertex colours, which keep the alpha
    // handling chosen at the last rebuild.
    material.texture = sprite_->getTexture();
    material.blend = sprite_->getBlendFunc();
    renderer->addTriangles(getGlobalZOrder(), material, vertices_.data(), vertices_.size(),
                           indices_.data(), indices_.size(), transform);
}

}  // namespace engine
