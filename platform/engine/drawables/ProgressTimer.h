#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/renderer/Vertex.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;

// Shows part of a sprite by percentage: a bar growing from its midpoint along the axes picked by
// the bar change rate, or a radial wipe sweeping clockwise from twelve o'clock around the midpoint.
// Midpoint and rates are in the sprite's normalised box ((0,0) bottom-left, (1,1) top-right).
class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    // Null for a null sprite.
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    void setType(Type type);
    Type getType() const { return type_; }
    // Clamped to [0, 100].
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    // Per axis, how much the bar's extent follows the percentage: (1, 0) grows horizontally only.
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    // Radial only: sweep counter-clockwise.
    void setReverseDirection(bool reverse);
    bool isReverseDirection() const { return reverse_; }
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_; }

    // The shown part in the sprite's normalised box: a rectangle for bars, a fan (first point the
    // midpoint) for radial wipes. Empty when nothing shows.
    std::vector<Vec2> getShownOutline() const;
    // Triangles draw() submits, in node space (three indices per triangle).
    const std::vector<Vertex>& getVertices();
    const std::vector<uint16_t>& getIndices();

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    friend class engine::Creator;
    ProgressTimer() = default;
    ~ProgressTimer() override;
    void updateColor() override { dirty_ = true; }

private:
    void rebuild();
    Vertex vertexAt(const Vec2& normalised) const;

    RefPtr<Sprite> sprite_;
    Type type_ = Type::RADIAL;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    bool reverse_ = false;
    bool dirty_ = true;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
};

}  // namespace engine
