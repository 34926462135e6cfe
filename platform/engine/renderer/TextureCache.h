#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Image;
class Texture2D;

// Textures by file. A file loaded premultiplied and the same file loaded with straight colour are
// two entries, so a caller never gets the other form by accident. Main thread only, except that
// decoding for addImageAsync runs on a worker.
class TextureCache {
public:
    using Callback = std::function<void(Texture2D*)>;
    using MainThreadPoster = std::function<void(std::function<void()>)>;

    static TextureCache& getInstance();

    // Loads now (or returns the cached one). Premultiplied as Image::isPremultiplyOnLoad() says.
    // Null, with one log line, for a missing or broken file.
    Texture2D* addImage(const std::string& path);
    Texture2D* addImage(const std::string& path, bool premultiplied);
    // Caches a texture made from a picture under `key` (replacing any texture of that key).
    Texture2D* addImage(const Image& image, const std::string& key);

    // Decodes on a worker thread, premultiplied; `callback` runs on the main thread with the
    // texture, or with null when the file cannot be loaded. A cached file calls back at once.
    void addImageAsync(const std::string& path, Callback callback);
    // Drops the callbacks of pending loads of `path` (the decoding still finishes and caches).
    void unbindImageAsync(const std::string& path);
    void unbindAllImageAsync();
    // Where worker results are handed to the main thread; the director's scheduler by default.
    void setMainThreadPoster(MainThreadPoster poster);
    // Blocks until the worker has decoded and posted everything asked of it; the posted results
    // are delivered on the main thread's next frame.
    void waitForAsyncLoads();

    // Full path of a cached file (premultiplied entry first), or any key given to addImage.
    Texture2D* getTextureForKey(const std::string& key) const;
    bool reloadTexture(const std::string& path);
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops textures nobody else holds (low memory).
    void removeUnusedTextures();
    // The same for the files whose path contains `pathPart` (a folder of pictures no longer
    // shown).
    void removeUnusedTextures(const std::string& pathPart);
    size_t getTextureCount() const { return textures_.size(); }
    std::string getCachedTextureInfo() const;

    // How file names become full paths and bytes (the file utilities by default).
    struct FileSource {
        std::function<std::string(const std::string&)> fullPath;
        using Read = std::function<bool(const std::string&, std::vector<uint8_t>*)>;
        Read read;
    };
    void setFileSource(FileSource source);

private:
    void setPixelSource(Texture2D* texture, const std::string& fullPath, bool premultiplied);
    TextureCache();
    ~TextureCache() = delete;

    struct Request {
        uint64_t id;
        std::string fullPath;
    };
    struct Waiter {
        uint64_t id;
        std::string path;
        Callback callback;
    };
    void workerLoop();
    void deliver(uint64_t id, const std::string& fullPath, std::unique_ptr<Image> image);
    std::string fullPathFor(const std::string& path) const;
    static std::string keyFor(const std::string& fullPath, bool premultiplied);

    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
    FileSource files_;
    MainThreadPoster poster_;

    // Worker state, guarded by mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Request> queue_;
    bool busy_ = false;
    std::thread worker_;
    uint64_t nextId_ = 1;
    // Main thread only.
    std::vector<Waiter> waiters_;
};

}  // namespace engine
