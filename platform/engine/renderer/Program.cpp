/*
 * Holds a shader pair's sources and its named uniform values until a device reads them, and tells
 * that device when the program goes.
 */
#include "engine/renderer/Program.h"

namespace engine {

Program* Program::createWithSources(const std::string& vertexSource,
                                    const std::string& fragmentSource) {
    return engine::create<Program>(vertexSource, fragmentSource);
}

bool Program::init(const std::string& vertexSource, const std::string& fragmentSource) {
    // Compiled by the device on first use, so nothing can fail here.
    vertexSource_ = vertexSource;
    fragmentSource_ = fragmentSource;
    return true;
}

Program::~Program() {
    // Null as long as no device holds anything for this program, so there is nothing to release.
    if (handle_.device != nullptr) {
        handle_.device->releaseProgram(this);
    }
}

void Program::setUniform(const std::string& name, float x) {
    // Replaces the value and its component count together; unused components are 0.
    uniforms_[name] = Uniform{1, {x, 0, 0, 0}};
}

void Program::setUniform(const std::string& name, float x, float y) {
    uniforms_[name] = Uniform{2, {x, y, 0, 0}};
}

void Program::setUniform(const std::string& name, float x, float y, float z, float w) {
    uniforms_[name] = Uniform{4, {x, y, z, w}};
}

}  // namespace engine
