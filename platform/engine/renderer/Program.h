#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/renderer/RenderDevice.h"

namespace engine {

// A GLSL ES 1.00 shader pair, compiled by the device on first use. Vertex shaders read the
// attributes a_position (vec4), a_color (vec4) and a_texCoord (vec2) and the uniform
// u_MVPMatrix (the projection: vertices arrive in world space); fragment shaders may sample
// u_texture. Varyings are v_color and v_texCoord by convention.
class Program : public Ref {
public:
    // Autoreleased.
    static Program* createWithSources(const std::string& vertexSource,
                                      const std::string& fragmentSource);
    ~Program() override;

    const std::string& getVertexSource() const { return vertexSource_; }
    const std::string& getFragmentSource() const { return fragmentSource_; }

    // Extra uniforms, set on every draw with this program. Batches with the same program share
    // one set of values, so give differently tuned nodes their own program.
    void setUniform(const std::string& name, float x);
    void setUniform(const std::string& name, float x, float y);
    void setUniform(const std::string& name, float x, float y, float z, float w);
    struct Uniform {
        int count = 0;
        float values[4] = {0, 0, 0, 0};
    };
    const std::unordered_map<std::string, Uniform>& getUniforms() const { return uniforms_; }

    // True when the device failed to compile or link it (logged once); such programs draw nothing.
    bool isBroken() const { return broken_; }
    void markBroken() { broken_ = true; }

    DeviceHandle& deviceHandle() { return handle_; }

private:
    friend class engine::Creator;
    Program() = default;
    bool init(const std::string& vertexSource, const std::string& fragmentSource);

    std::string vertexSource_;
    std::string fragmentSource_;
    std::unordered_map<std::string, Uniform> uniforms_;
    bool broken_ = false;
    DeviceHandle handle_;
};

}  // namespace engine
