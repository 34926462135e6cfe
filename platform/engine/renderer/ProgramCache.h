#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/renderer/Program.h"

namespace engine {

// Programs by name. The standard ones exist from the start; others are added by their users.
class ProgramCache {
public:
    // Textured: colour x texture sample.
    static constexpr const char* POSITION_TEXTURE_COLOR = "position_texture_color";
    // Untextured: vertex colour only (layers).
    static constexpr const char* POSITION_COLOR = "position_color";
    // Textured, then turned grey: luminance (0.299, 0.587, 0.114) of colour x sample, alpha kept.
    static constexpr const char* GRAY = "gray";

    static ProgramCache& getInstance();

    // Null (with one log line) for an unknown name.
    Program* getProgram(const std::string& name) const;
    // Replaces any program of that name.
    void addProgram(const std::string& name, Program* program);
    void removeProgram(const std::string& name);
    // Drops everything and builds the standard programs again.
    void reset();

    // Sources every textured program can reuse.
    static const char* standardVertexSource();
    static const char* standardFragmentSource();

private:
    ProgramCache();
    void addStandardPrograms();

    std::unordered_map<std::string, RefPtr<Program>> programs_;
};

}  // namespace engine
