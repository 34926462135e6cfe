/*
 * Keeps shader programs under names and supplies three standard ones, which all share one vertex
 * shader. The constructor and reset both go through addStandardPrograms, and the standard names
 * can be replaced or removed like any other.
 */
#include "engine/renderer/ProgramCache.h"

#include "engine/base/Log.h"

namespace engine {
namespace {

constexpr const char* TAG = "ProgramCache";

// The varyings here must match those in the fragment shaders in name and type, or linking fails.
const char* const VERTEX = R"(attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const FRAGMENT_TEXTURE = R"(varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// Leaves v_texCoord undeclared; a fragment shader need not use every varying.
const char* const FRAGMENT_COLOR = R"(varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// Luminance weights of the grey look; alpha stays as it was.
const char* const FRAGMENT_GRAY = R"(varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    float gray = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(gray, gray, gray, c.a);
}
)";

}  // namespace

ProgramCache& ProgramCache::getInstance() {
    static ProgramCache* cache = new ProgramCache();  // lives until exit, like GL itself
    return *cache;
}

ProgramCache::ProgramCache() {
    addStandardPrograms();
}

const char* ProgramCache::standardVertexSource() {
    return VERTEX;
}
const char* ProgramCache::standardFragmentSource() {
    return FRAGMENT_TEXTURE;
}

void ProgramCache::addStandardPrograms() {
    addProgram(POSITION_TEXTURE_COLOR, Program::createWithSources(VERTEX, FRAGMENT_TEXTURE));
    addProgram(POSITION_COLOR, Program::createWithSources(VERTEX, FRAGMENT_COLOR));
    addProgram(GRAY, Program::createWithSources(VERTEX, FRAGMENT_GRAY));
}

Program* ProgramCache::getProgram(const std::string& name) const {
    auto it = programs_.find(name);
    if (it == programs_.end()) {
        ENGINE_LOGW(TAG, "no program named %s", name.c_str());
        return nullptr;
    }
    return it->second.get();
}

void ProgramCache::addProgram(const std::string& name, Program* program) {
    if (program == nullptr) {
        // Null removes the entry, so that a later lookup logs the missing name instead of finding
        // a stored null.
        programs_.erase(name);
        return;
    }
    programs_[name] = program;
}

void ProgramCache::removeProgram(const std::string& name) {
    programs_.erase(name);
}

void ProgramCache::reset() {
    // The standard programs come back as new objects, so pointers fetched earlier must be looked
    // up again, as Renderer::render does on each run.
    programs_.clear();
    addStandardPrograms();
}

}  // namespace engine
