#pragma once

#include <string>
#include <vector>

#include "engine/actions/TimelineFrame.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class Node;
class TimelineAction;

// One property track: keyframes in frame order, driving the nodes bound to it (usually every
// node whose action tag matches; several nodes may share one tag and so one track). Bound nodes
// are retained, so a node removed from the scene while its track plays is never freed under it.
class Timeline : public Ref {
public:
    static Timeline* create();

    // Keyframes stay sorted by frame index; a frame with an index already present goes after it.
    void addFrame(TimelineFrame* frame);
    void removeFrame(TimelineFrame* frame);
    void removeFrameAt(size_t index);
    const std::vector<RefPtr<TimelineFrame>>& getFrames() const { return frames_; }
    bool empty() const { return frames_.empty(); }
    // Frame indices of the first and last keyframe (0 when empty).
    int getFirstFrameIndex() const;
    int getLastFrameIndex() const;

    int getActionTag() const { return actionTag_; }
    void setActionTag(int tag) { actionTag_ = tag; }
    // What the file called the property ("Position", "Alpha" ...), for tools and logs.
    const std::string& getProperty() const { return property_; }
    void setProperty(const std::string& property) { property_ = property; }

    // The first bound node, or null.
    Node* getNode() const;
    const std::vector<RefPtr<Node>>& getNodes() const { return nodes_; }
    // Binds only `node` (null unbinds all).
    void setNode(Node* node);
    // Binds one more node (a node already bound is not added twice).
    void addNode(Node* node);
    TimelineAction* getTimelineAction() const { return action_; }
    void setTimelineAction(TimelineAction* action) { action_ = action; }

    // Shows the pose of `frameIndex` (a jump: events do not fire).
    void gotoFrame(int frameIndex);
    // The playhead moved on to `frameIndex` in play: like gotoFrame, but a keyframe the playhead
    // lands on exactly fires (events, inner actions).
    void stepToFrame(int frameIndex);

    // Same frames (cloned), tag and property; not bound. Autoreleased.
    Timeline* clone() const;

private:
    friend class engine::Creator;
    Timeline() = default;
    void showFrame(int frameIndex, bool arrived);
    void showFrameOn(size_t frame, int frameIndex, bool arrived, bool firstNode);

    std::vector<RefPtr<TimelineFrame>> frames_;
    int actionTag_ = 0;
    std::string property_;
    std::vector<RefPtr<Node>> nodes_;
    TimelineAction* action_ = nullptr;
    TimelineFrame* current_ = nullptr;  // keyframe entered last
};

}  // namespace engine
