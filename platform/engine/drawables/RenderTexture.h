#pragma once

#include <memory>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class Image;
class Sprite;
class Texture2D;

// An off-screen picture: begin (optionally clearing), visit nodes, end; then show it (the node
// draws its picture centred on its position), read it back or save it.
//
// Mapping: the picture's centre is the centre of the director's win size, one world point per
// pixel, so a node drawn into it lands where it would be on a screen of that size. With
// setWorldOrigin(true) the picture's bottom-left corner is world (0, 0) instead.
// setPixelsPerPoint(d) gives it d pixels per world point: it then covers size / d points, and
// it shows scaled by 1 / d, so what was drawn lands on the same spot (a screen that shows
// fewer pixels than points needs no more than it shows).
//
// Drawing is queued in the renderer like any other; outside a frame end() draws at once, inside
// one the work runs at the render texture's place in the frame.
class RenderTexture : public Node {
public:
    // Size in pixels. Null for a bad size.
    static RenderTexture* create(int width, int height);

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depth, int stencil);
    // Between begin and end: clears the picture.
    void clear(float r, float g, float b, float a);
    void end();
    // Draws `node` with its parent's world transform (between begin and end).
    void visitNode(Node* node);

    void setWorldOrigin(bool worldOrigin) { worldOrigin_ = worldOrigin; }
    bool isWorldOrigin() const { return worldOrigin_; }
    // Above zero; anything else is refused with a warning.
    void setPixelsPerPoint(float pixelsPerPoint);
    float getPixelsPerPoint() const { return pixelsPerPoint_; }

    // The picture as an image, top row first; premultiplied. Finishes pending drawing first.
    // Without a GL device: a transparent image of the right size.
    std::unique_ptr<Image> newImage();
    // PNG or JPEG by extension. A relative name goes into the writable folder. True on success.
    bool saveToFile(const std::string& fileName);
    // The same, but only the read-back happens here: the encode and the write run on the
    // background file writer, so a big picture costs no frame. True once queued (a failure
    // later leaves the old file, with a log line); readers of the file wait for the writer
    // (BackgroundFileWriter::isPending / flush) before using it.
    bool saveToFileInBackground(const std::string& fileName);

    Sprite* getSprite() const { return sprite_.get(); }
    Texture2D* getTexture() const;
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    friend class engine::Creator;
    RenderTexture() = default;
    ~RenderTexture() override;
    bool initWithSize(int width, int height);
    Mat4 pictureProjection() const;

    int width_ = 0;
    int height_ = 0;
    float pixelsPerPoint_ = 1;
    bool worldOrigin_ = false;
    bool begun_ = false;
    RefPtr<Texture2D> texture_;
    RefPtr<Sprite> sprite_;
};

}  // namespace engine
