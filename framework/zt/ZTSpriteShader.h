#pragma once

#include <string>

namespace engine {
class Program;
}

// Shader programs of the framework's sprites, built once per name and shared by the process.
class ZTSpriteShader {
public:
    ZTSpriteShader() = delete;
    // The program cached as `name`, built on first use from the standard textured vertex step
    // and `fragmentSource`.
    static engine::Program* addShader(const std::string& name, const char* fragmentSource);
    static engine::Program* getShader(const std::string& name);
};

// Grey: the luminance of colour x texture, alpha kept.
class ZTSpriteShaderGray {
public:
    ZTSpriteShaderGray() = delete;
    static engine::Program* getShader();
};
