#include "zt/ZTSpriteShader.h"

#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/renderer/Program.h"
#include "engine/renderer/ProgramCache.h"

namespace {

std::unordered_map<std::string, engine::RefPtr<engine::Program>>& programs() {
    static auto* map = new std::unordered_map<std::string, engine::RefPtr<engine::Program>>();
    return *map;
}

}  // namespace

engine::Program* ZTSpriteShader::addShader(const std::string& name, const char* fragmentSource) {
    auto found = programs().find(name);
    if (found != programs().end()) {
        return found->second.get();
    }
    if (fragmentSource == nullptr) {
        return nullptr;
    }
    engine::Program* program = engine::Program::createWithSources(
        engine::ProgramCache::standardVertexSource(), fragmentSource);
    if (program != nullptr) {
        programs()[name] = program;
    }
    return program;
}

engine::Program* ZTSpriteShader::getShader(const std::string& name) {
    auto found = programs().find(name);
    return found != programs().end() ? found->second.get() : nullptr;
}

engine::Program* ZTSpriteShaderGray::getShader() {
    // The engine already builds the grey program (luminance 0.299, 0.587, 0.114, alpha kept);
    // the framework shares it under the same name. Asked anew each time: the engine rebuilds its
    // programs when its cache is reset.
    engine::Program* program =
        engine::ProgramCache::getInstance().getProgram(engine::ProgramCache::GRAY);
    if (program != nullptr) {
        programs()[engine::ProgramCache::GRAY] = program;
    }
    return program;
}
