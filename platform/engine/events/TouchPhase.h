#pragma once

namespace engine {

// Where a finger is in its life. The backend, Input, the touch event and the test harness all
// speak this one enum, so a phase passes through unchanged from the platform to the listeners.
enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };

}  // namespace engine
