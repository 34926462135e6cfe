/*
 * Records drawing into a texture through the director's renderer. begin opens a renderer group and
 * queues the switch to the texture, visitNode queues a node's drawing, and end queues the switch
 * back and closes the group. begun_ pairs the two calls, and a repeated begin or a stray end is
 * ignored with a warning. newImage reads the pixels back, and both save methods build on it, while
 * sprite_ shows the texture when the node itself is drawn.
 */
#include "engine/drawables/RenderTexture.h"

#include <cfloat>
#include <cmath>
#include <optional>

#include "engine/base/Log.h"
#include "engine/data/BackgroundFileWriter.h"
#include "engine/data/FileUtils.h"
#include "engine/drawables/Sprite.h"
#include "engine/image/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Director.h"

namespace engine {
namespace {

constexpr const char* TAG = "RenderTexture";
// Target switches sort before and after everything drawn into the picture.
constexpr float FIRST = -FLT_MAX;
constexpr float LAST = FLT_MAX;

Renderer* renderer() {
    return Director::getInstance()->getRenderer();
}

// A leading slash marks a full path. Other names are appended to the writable path as they are,
// with no separator added, so that path has to end in one.
std::string savePath(const std::string& fileName) {
    if (fileName.empty() || fileName[0] != '/') {
        return FileUtils::getInstance()->getWritablePath() + fileName;
    }
    return fileName;
}

}  // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    return engine::create<RenderTexture>(&RenderTexture::initWithSize, width, height);
}

RenderTexture::~RenderTexture() {
    // Only end closes the renderer group that begin opened.
    if (begun_) {
        ENGINE_LOGW(TAG, "render texture destroyed between begin and end");
    }
}

bool RenderTexture::initWithSize(int width, int height) {
    Texture2D* texture = Texture2D::createRenderTarget(width, height);
    if (texture == nullptr || !Node::init()) {
        return false;
    }
    width_ = width;
    height_ = height;
    texture_ = texture;
    sprite_ = Sprite::createWithTexture(texture);
    // GL framebuffers store the bottom row first.
    sprite_->setFlippedY(true);
    return true;
}

Texture2D* RenderTexture::getTexture() const {
    return texture_.get();
}

void RenderTexture::setPixelsPerPoint(float pixelsPerPoint) {
    // Zero would divide by zero in pictureProjection and in the scale below.
    if (!std::isfinite(pixelsPerPoint) || pixelsPerPoint <= 0) {
        ENGINE_LOGW(TAG, "%g pixels per point; kept %g", double(pixelsPerPoint),
                    double(pixelsPerPoint_));
        return;
    }
    // begin captures the projection, so set this before begin. At 2 pixels per point, a picture
    // 512 pixels wide covers 256 points and its sprite is scaled by 0.5.
    pixelsPerPoint_ = pixelsPerPoint;
    if (sprite_) {
        sprite_->setScale(1 / pixelsPerPoint);
    }
}

Mat4 RenderTexture::pictureProjection() const {
    const float pointsWide = float(width_) / pixelsPerPoint_;
    const float pointsHigh = float(height_) / pixelsPerPoint_;
    Size win = Director::getInstance()->getWinSize();
    // Without a usable win size there is no centre to map to, so the bottom-left mapping also
    // serves as the fallback.
    if (worldOrigin_ || win.width <= 0 || win.height <= 0) {
        return Mat4::orthographic(0, pointsWide, 0, pointsHigh, -1024, 1024);
    }
    // The win-size projection, scaled about the centre so the picture spans its points.
    Mat4 world = Mat4::orthographic(0, win.width, 0, win.height, -1024, 1024);
    // With a win width of 800 and a picture 200 points wide the x scale is 4. World x 400 stays at
    // 0 in clip space, and x 500 goes from 0.25 to 1, the picture's right edge.
    return Mat4::scale(win.width / pointsWide, win.height / pointsHigh) * world;
}

void RenderTexture::begin() {
    if (begun_) {
        ENGINE_LOGW(TAG, "begin twice; ignored");
        return;
    }
    begun_ = true;
    Renderer* r = renderer();
    Texture2D* target = texture_.get();
    // Computed now and copied into the command, so later changes to the mapping do not affect a
    // picture already begun.
    Mat4 projection = pictureProjection();
    r->pushGroup(getGlobalZOrder());
    // The texture outlives the queued work: the commands hold a reference.
    RefPtr<Texture2D> hold(target);
    // The command captures the texture and not this node, so the node may be gone by the time it
    // runs.
    r->addCustom(FIRST,
                 [hold, projection](Renderer& rr) { rr.pushRenderTarget(hold.get(), projection); });
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a, 1, 0);
}

// The last two arguments, depth and stencil, have no effect.
void RenderTexture::beginWithClear(float r, float g, float b, float a, float, int) {
    begin();
    Color4F color(r, g, b, a);
    // Shares its order with the target switch queued by begin, so it depends on the renderer
    // running equal orders as queued. Run before the switch, it would clear the previous target.
    renderer()->addCustom(FIRST, [color](Renderer& rr) { rr.clear(color); });
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Outside a begin/end pair the call wraps itself in one. The inner call finds begun_ set, so
    // it recurses only once.
    if (!begun_) {
        begin();
        clear(r, g, b, a);
        end();
        return;
    }
    Color4F color(r, g, b, a);
    // Order 0 places the clear among ordinary drawing: content queued earlier at order 0 is wiped,
    // while content with a higher order is drawn over it whenever it was queued.
    renderer()->addCustom(0, [color](Renderer& rr) { rr.clear(color); });
}

void RenderTexture::visitNode(Node* node) {
    if (node == nullptr) {
        return;
    }
    Node* parent = node->getParent();
    Mat4 parentTransform = parent ? parent->getNodeToWorldTransform() : Mat4::IDENTITY;
    // The node is visited outside its usual tree walk, so the parent's transform is worked out
    // here; a node with no parent gets the identity. The dirty flag tells the node that its
    // transform may differ from the last visit.
    node->visit(renderer(), parentTransform, Node::FLAGS_TRANSFORM_DIRTY);
}

void RenderTexture::end() {
    if (!begun_) {
        ENGINE_LOGW(TAG, "end without begin; ignored");
        return;
    }
    begun_ = false;
    Renderer* r = renderer();
    // Queued before popGroup so that it belongs to the picture's own group and runs after its
    // content.
    r->addCustom(LAST, [](Renderer& rr) { rr.popRenderTarget(); });
    r->popGroup();
    // Outside a frame the queue is run now, so the texture is filled when end returns. Inside one,
    // the commands wait for the frame's own rendering.
    if (!r->isInFrame()) {
        r->render();
    }
}

std::unique_ptr<Image> RenderTexture::newImage() {
    Renderer* r = renderer();
    // With no device there is nothing to read, so callers get a blank picture of the same size and
    // not null.
    if (!r->hasDevice()) {
        auto image = std::make_unique<Image>(width_, height_, Color4B::TRANSPARENT);
        image->setPremultipliedAlpha(true);
        return image;
    }
    if (!r->isInFrame()) {
        r->render();
    }
    // These calls act at once and are not queued, so the render above has to come first. The pop
    // restores the previous target even when readPixels returns null.
    r->pushRenderTarget(texture_.get(), pictureProjection());
    std::unique_ptr<Image> image = r->readPixels(0, 0, width_, height_);
    r->popRenderTarget();
    return image;
}

bool RenderTexture::saveToFile(const std::string& fileName) {
    std::unique_ptr<Image> image = newImage();
    if (!image) {
        ENGINE_LOGW(TAG, "nothing to save to %s", fileName.c_str());
        return false;
    }
    return image->saveToFile(savePath(fileName), true);
}

bool RenderTexture::saveToFileInBackground(const std::string& fileName) {
    const std::string path = savePath(fileName);
    // Checked before the read-back, so an unknown extension costs no pixel copy.
    const Image::Format format = Image::formatForFile(path);
    if (format == Image::Format::UNKNOWN) {
        ENGINE_LOGW(TAG, "unknown picture extension in %s (use .png or .jpg)", path.c_str());
        return false;
    }
    // Shared ownership makes the closure below copyable and keeps the pixels alive until it has
    // run. The closure does not touch this node, which can be redrawn or destroyed meanwhile.
    std::shared_ptr<const Image> image = newImage();
    if (!image || image->isEmpty()) {
        ENGINE_LOGW(TAG, "nothing to save to %s", fileName.c_str());
        return false;
    }
    BackgroundFileWriter::getInstance()->write(
        path, [image, format]() -> std::optional<std::string> {
            const std::vector<uint8_t> bytes = image->encode(format, true);
            // An empty result means the encoding failed; nullopt reports that to the writer in
            // place of an empty file's contents.
            if (bytes.empty()) {
                return std::nullopt;
            }
            return std::string(bytes.begin(), bytes.end());
        });
    return true;
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (sprite_) {
        // The sprite is not added as a child, so it is visited by hand and takes this node's
        // global order each time. The dirty flag makes it take up the transform passed in.
        sprite_->setGlobalZOrder(getGlobalZOrder());
        sprite_->visit(renderer, transform, flags | Node::FLAGS_TRANSFORM_DIRTY);
    }
}

}  // namespace engine
