/*
 * Keeps textures by key and loads them from files, either at once in addImage or through a single
 * worker thread. An asynchronous request goes into queue_ and its callback into waiters_; the
 * worker reads and decodes, then posts deliver, which creates the texture and runs the callbacks.
 * textures_ and waiters_ are used without a lock, so they must stay on the main thread, while
 * mutex_ guards queue_ and busy_. Textures loaded from files also get a pixel source, so they can
 * drop their pixels after the upload.
 */
#include "engine/renderer/TextureCache.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/image/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace engine {
namespace {

constexpr const char* TAG = "TextureCache";

bool readWholeFile(const std::string& path, std::vector<uint8_t>* out) {
    return FileUtils::readFileAtPath(path, FileUtils::kMaxImageFileBytes, *out);
}

// The allocator keeps the pixels of dropped textures for later requests; a purge is when the
// process should really shrink, so hand them back.
void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

TextureCache& TextureCache::getInstance() {
    // Never deleted: workerLoop does not return, and destroying a std::thread that is still
    // joinable ends the process.
    static TextureCache* cache = new TextureCache();  // lives until exit with its worker
    return *cache;
}

TextureCache::TextureCache() {
    files_.fullPath = [](const std::string& path) {
        return FileUtils::getInstance()->fullPathForFilename(path);
    };
    // Full paths only, so this is safe on the worker.
    files_.read = readWholeFile;
    poster_ = [](std::function<void()> fn) {
        Director::getInstance()->getScheduler()->runOnMainThread(std::move(fn));
    };
}

void TextureCache::setFileSource(FileSource source) {
    // The worker copies files_.read under this lock, so the source must not be replaced halfway
    // through that copy.
    std::lock_guard<std::mutex> lock(mutex_);
    files_ = std::move(source);
}

void TextureCache::setMainThreadPoster(MainThreadPoster poster) {
    std::lock_guard<std::mutex> lock(mutex_);
    poster_ = std::move(poster);
}

std::string TextureCache::fullPathFor(const std::string& path) const {
    std::string full = files_.fullPath ? files_.fullPath(path) : path;
    // An unresolved name stands for itself, so it still gives a usable key, and the read that
    // follows reports the failure.
    return full.empty() ? path : full;
}

std::string TextureCache::keyFor(const std::string& fullPath, bool premultiplied) {
    // "a.png" gives "a.png" when premultiplied and "a.png#straight" when not.
    return premultiplied ? fullPath : fullPath + "#straight";
}

// A texture keeps no copy of a file's pixels once uploaded; this gives them back.
void TextureCache::setPixelSource(Texture2D* texture, const std::string& fullPath,
                                  bool premultiplied) {
    // The reader and path are captured by value: a texture keeps the reader it was loaded with,
    // even after setFileSource installs another.
    FileSource::Read read = files_.read;
    texture->setPixelSource([read, fullPath, premultiplied](Image* out) {
        std::vector<uint8_t> bytes;
        return read && read(fullPath, &bytes) &&
               out->initWithImageData(bytes.data(), bytes.size(), premultiplied);
    });
}

Texture2D* TextureCache::addImage(const std::string& path) {
    return addImage(path, Image::isPremultiplyOnLoad());
}

// Looks up the key first and decodes only on a miss. Failures are not stored, so the next call for
// the same file tries again.
Texture2D* TextureCache::addImage(const std::string& path, bool premultiplied) {
    if (path.empty()) {
        return nullptr;
    }
    std::string full = fullPathFor(path);
    std::string key = keyFor(full, premultiplied);
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        return it->second.get();
    }
    std::vector<uint8_t> bytes;
    if (!files_.read(full, &bytes)) {
        ENGINE_LOGW(TAG, "no picture file %s", path.c_str());
        return nullptr;
    }
    Image image;
    if (!image.initWithImageData(bytes.data(), bytes.size(), premultiplied)) {
        ENGINE_LOGW(TAG, "cannot decode %s", path.c_str());
        return nullptr;
    }
    Texture2D* texture = Texture2D::createWithImage(std::move(image));
    if (texture == nullptr) {
        return nullptr;
    }
    // The path goes in without the "#straight" suffix, so both forms of a file match the same
    // folder in removeUnusedTextures.
    texture->setPath(full);
    setPixelSource(texture, full, premultiplied);
    textures_[key] = texture;
    return texture;
}

Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
    Texture2D* texture = Texture2D::createWithImage(image);
    if (texture == nullptr) {
        return nullptr;
    }
    // No pixel source is set, since there is no file to decode again; the texture therefore keeps
    // its pixels in memory.
    texture->setPath(key);
    textures_[key] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, Callback callback) {
    std::string full = fullPathFor(path);
    // Only the premultiplied entry counts, as the worker always decodes premultiplied; a cached
    // straight one does not spare the decode.
    auto cached = textures_.find(keyFor(full, true));
    if (cached != textures_.end()) {
        if (callback) {
            callback(cached->second.get());
        }
        return;
    }
    // A second request for a file on its way waits for the same decode.
    for (const Waiter& w : waiters_) {
        if (w.path == full) {
            // Sharing the id lets one deliver call serve both waiters. The push may move the
            // vector's elements, so the loop must not go on after it.
            waiters_.push_back(Waiter{w.id, full, std::move(callback)});
            return;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t id = nextId_++;
    waiters_.push_back(Waiter{id, full, std::move(callback)});
    queue_.push_back(Request{id, full});
    // The worker starts with the first request; it then blocks on mutex_ until this method
    // returns.
    if (!worker_.joinable()) {
        worker_ = std::thread(&TextureCache::workerLoop, this);
    }
    wake_.notify_one();
}

void TextureCache::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The condition is tested before sleeping, so a request queued before the thread got here
        // is not missed.
        wake_.wait(lock, [this] { return !queue_.empty(); });
        Request request = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Copied under the lock and used outside it, so a slow read or decode does not block
        // addImageAsync on the main thread.
        auto read = files_.read;
        lock.unlock();

        std::vector<uint8_t> bytes;
        auto image = std::make_unique<Image>();
        bool ok = read(request.fullPath, &bytes) &&
                  image->initWithImageData(bytes.data(), bytes.size(), true);
        // A failure is posted too, as a null picture; otherwise its waiters would stay in the list
        // and never be called.
        if (!ok) {
            ENGINE_LOGW(TAG, "background load of %s failed", request.fullPath.c_str());
            image.reset();
        }
        // shared_ptr: std::function needs a copyable callable.
        std::shared_ptr<Image> result(std::move(image));
        uint64_t id = request.id;
        std::string full = request.fullPath;

        lock.lock();
        MainThreadPoster poster = poster_;
        lock.unlock();
        poster([this, id, full, result]() {
            deliver(id, full, result ? std::make_unique<Image>(std::move(*result)) : nullptr);
        });
        // Idle only once the result is posted, so a waiter's next frame delivers it.
        lock.lock();
        busy_ = false;
        if (queue_.empty()) {
            idle_.notify_all();
        }
    }
}

void TextureCache::deliver(uint64_t id, const std::string& fullPath, std::unique_ptr<Image> image) {
    Texture2D* texture = nullptr;
    std::string key = keyFor(fullPath, true);
    auto cached = textures_.find(key);
    // addImage may have cached the same file while the worker was decoding; that texture wins and
    // the decoded picture is discarded.
    if (cached != textures_.end()) {
        texture = cached->second.get();
    } else if (image) {
        texture = Texture2D::createWithImage(std::move(*image));
        if (texture != nullptr) {
            texture->setPath(fullPath);
            setPixelSource(texture, fullPath, true);
            textures_[key] = texture;
        }
    }
    // Keep the texture alive through callbacks that might drop it from the cache.
    RefPtr<Texture2D> hold(texture);
    // Callbacks are taken out of waiters_ before any runs, because one may call addImageAsync and
    // change the list. After a failed load, such a call for the same file starts a new decode.
    std::vector<Callback> callbacks;
    for (auto it = waiters_.begin(); it != waiters_.end();) {
        if (it->id == id) {
            callbacks.push_back(std::move(it->callback));
            it = waiters_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& callback : callbacks) {
        if (callback) {
            callback(texture);
        }
    }
}

void TextureCache::unbindImageAsync(const std::string& path) {
    std::string full = fullPathFor(path);
    for (Waiter& w : waiters_) {
        if (w.path == full) {
            // The entry itself stays, so a later addImageAsync for this path still joins the
            // decode under way.
            w.callback = nullptr;
        }
    }
}

void TextureCache::unbindAllImageAsync() {
    for (Waiter& w : waiters_) {
        w.callback = nullptr;
    }
}

void TextureCache::waitForAsyncLoads() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Both tests are needed: while the last request is being decoded, queue_ is already empty but
    // busy_ is true.
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    std::string full = fullPathFor(key);
    for (const std::string& k : {keyFor(full, true), keyFor(full, false), key}) {
        auto it = textures_.find(k);
        if (it != textures_.end()) {
            return it->second.get();
        }
    }
    return nullptr;
}

// Refills the cached texture objects in place, so whoever holds one gets the new pixels. Each
// cached form is decoded separately; if the file cannot be read or decoded, the old pixels stay.
// True when at least one form was replaced.
bool TextureCache::reloadTexture(const std::string& path) {
    std::string full = fullPathFor(path);
    bool any = false;
    for (bool premultiplied : {true, false}) {
        auto it = textures_.find(keyFor(full, premultiplied));
        if (it == textures_.end()) {
            continue;
        }
        std::vector<uint8_t> bytes;
        Image image;
        if (files_.read(full, &bytes) &&
            image.initWithImageData(bytes.data(), bytes.size(), premultiplied)) {
            bool ok = it->second->initWithImage(std::move(image));
            if (ok) {
                // initWithImage has cleared the source, so it is set again; without it the texture
                // would keep its pixels after the upload.
                setPixelSource(it->second.get(), full, premultiplied);
            }
            any = ok || any;
        }
    }
    return any;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // Erases each entry holding this texture, as one texture may sit under several keys. The
        // pointer is only compared, so it does not matter if an erase frees the texture.
        it = it->second.get() == texture ? textures_.erase(it) : std::next(it);
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    std::string full = fullPathFor(key);
    textures_.erase(keyFor(full, true));
    textures_.erase(keyFor(full, false));
    // The key as given covers pictures added from memory, whose keys are stored without being
    // resolved to a path.
    textures_.erase(key);
}

void TextureCache::removeAllTextures() {
    // Textures held elsewhere live on, but a later addImage of the same file creates a second
    // texture.
    textures_.clear();
}

void TextureCache::removeUnusedTextures() {
    removeUnusedTextures(std::string());
}

void TextureCache::removeUnusedTextures(const std::string& pathPart) {
    const size_t before = textures_.size();
    for (auto it = textures_.begin(); it != textures_.end();) {
        // The cache's own reference is the only one left.
        const bool drop = it->second->getReferenceCount() == 1 &&
                          it->second->getPath().find(pathPart) != std::string::npos;
        it = drop ? textures_.erase(it) : std::next(it);
    }
    // The heap is trimmed only when something was dropped.
    if (textures_.size() != before) {
        returnFreedMemory();
    }
}

std::string TextureCache::getCachedTextureInfo() const {
    std::ostringstream out;
    size_t bytes = 0;
    for (const auto& entry : textures_) {
        const Texture2D* t = entry.second.get();
        out << "\"" << entry.first << "\" " << t->getPixelsWide() << "x" << t->getPixelsHigh()
            << " refs " << t->getReferenceCount() << "\n";
        // Counts four bytes per pixel from the size, whether or not the copy is in memory: 512 x
        // 512 adds 1048576 bytes, shown as 1024 KB.
        bytes += size_t(t->getPixelsWide()) * t->getPixelsHigh() * 4;
    }
    out << textures_.size() << " textures, " << bytes / 1024 << " KB\n";
    return out.str();
}

}  // namespace engine
