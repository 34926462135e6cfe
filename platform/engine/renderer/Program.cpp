#include "engine/renderer/Program.h"

namespace engine {

Program::Program(std::string vertexSource, std::string fragmentSource)
    : vertexSource_(std::move(vertexSource)), fragmentSource_(std::move(fragmentSource)) {}

Program* Program::createWithSources(const std::string& vertexSource,
                                    const std::string& fragmentSource) {
    auto* program = new Program(vertexSource, fragmentSource);
    program->autorelease();
    return program;
}

Program::~Program() {
    if (handle_.device != nullptr) {
        handle_.device->releaseProgram(this);
    }
}

void Program::setUniform(const std::string& name, float x) {
    uniforms_[name] = Uniform{1, {x, 0, 0, 0}};
}

void Program::setUniform(const std::string& name, float x, float y) {
    uniforms_[name] = Uniform{2, {x, y, 0, 0}};
}

void Program::setUniform(const std::string& name, float x, float y, float z, float w) {
    uniforms_[name] = Uniform{4, {x, y, z, w}};
}

}  // namespace engine
