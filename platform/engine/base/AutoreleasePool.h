#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

// The one pool of the main thread. The director drains it after every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();

    void addObject(Ref* object);
    // Releases every object added so far. Objects autoreleased while draining wait for the next
    // drain, so a destructor may safely autorelease.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    AutoreleasePool() = default;
    std::vector<Ref*> objects_;
};

}  // namespace engine
