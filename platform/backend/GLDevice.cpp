/*
 * Draws the engine's triangle batches through OpenGL ES 2 or desktop GL. Textures and programs get
 * their GL objects on first use: draw and bindRenderTarget go through prepareTexture and
 * prepareProgram, which store the ids in the DeviceHandle of the engine object and list that
 * object in textures_ or programs_. The release methods and the destructor use those lists and
 * handles to free the GL objects. The last bound texture, program and blend state are remembered
 * to skip repeated GL calls, so state changes must go through this class. A GL context has to be
 * current from construction to destruction.
 */
#include "backend/GLDevice.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/renderer/Program.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

namespace engine::backend {
namespace {

constexpr const char* TAG = "GLDevice";
// Fixed slots shared by all programs: prepareProgram binds the names to them before linking, so
// draw can set up the vertex layout without asking each program.
constexpr GLuint ATTRIB_POSITION = 0;
constexpr GLuint ATTRIB_COLOR = 1;
constexpr GLuint ATTRIB_TEXCOORD = 2;

std::string shaderLog(GLuint object, bool program) {
    GLint length = 0;
    if (program) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // At least one byte, even when GL reports a log length of 0.
    std::string log(size_t(std::max(length, 1)), '\0');
    if (program) {
        glGetProgramInfoLog(object, length, nullptr, &log[0]);
    } else {
        glGetShaderInfoLog(object, length, nullptr, &log[0]);
    }
    // Going through c_str() cuts the text at its first NUL, which drops the terminator that GL
    // counts in the length.
    return log.c_str();
}

// Returns 0 on failure, a value GL does not use for a real shader, so the caller can test for it.
GLuint compile(GLenum kind, const std::string& source) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        ENGINE_LOGE(TAG, "%s shader does not compile: %s",
                    kind == GL_VERTEX_SHADER ? "vertex" : "fragment",
                    shaderLog(shader, false).c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLDevice::GLDevice(DrawableSizeFn drawableSize) : drawableSize_(std::move(drawableSize)) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // An ES context reports a version such as "OpenGL ES 2.0", a desktop one starts with the
    // number. No version at all counts as ES. The result picks the shader prefix in
    // prepareProgram.
    gles_ = version == nullptr || std::strncmp(version, "OpenGL ES", 9) == 0;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ENGINE_LOGI(TAG, "GL: %s on %s", version ? version : "?", renderer ? renderer : "?");
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    // Rows are tightly packed in both directions, as in the width x height x 4 buffer of
    // readPixels.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Unit 0 stays the active one: bindTexture binds to it and the u_texture sampler is set to it.
    glActiveTexture(GL_TEXTURE0);
}

GLDevice::~GLDevice() {
    // Objects outlive the device on the engine side: forget their handles so they do not call
    // back into a dead device.
    for (Texture2D* texture : textures_) {
        DeviceHandle& h = texture->deviceHandle();
        glDeleteTextures(1, &h.id);
        if (h.extra != 0) {
            glDeleteFramebuffers(1, &h.extra);
        }
        h = DeviceHandle();
    }
    for (auto& entry : programs_) {
        DeviceHandle& h = entry.first->deviceHandle();
        glDeleteProgram(h.id);
        h = DeviceHandle();
    }
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
}

void GLDevice::getDrawableSize(int* width, int* height) const {
    *width = 0;
    *height = 0;
    if (drawableSize_) {
        drawableSize_(width, height);
    }
}

void GLDevice::setViewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
}

void GLDevice::clear(const Color4F& color, bool depth, bool stencil) {
    glClearColor(color.r, color.g, color.b, color.a);
    GLbitfield mask = GL_COLOR_BUFFER_BIT;
    if (depth) {
        // glClear obeys the write masks, so a depth or stencil mask left closed would keep the old
        // contents.
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencil) {
        glStencilMask(0xff);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
}

void GLDevice::setScissor(bool enabled, int x, int y, int width, int height) {
    if (enabled) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, width, height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void GLDevice::bindTexture(uint32_t id) {
    if (currentTexture_ != id) {
        glBindTexture(GL_TEXTURE_2D, id);
        currentTexture_ = id;
    }
}

// Makes the GL texture match the engine one, and returns false if it cannot be used. The version
// in the handle is compared with the texture's own: equal means nothing to do, different means the
// pixels are uploaded again into the same GL id.
bool GLDevice::prepareTexture(Texture2D* texture) {
    DeviceHandle& h = texture->deviceHandle();
    if (h.device != nullptr && h.device != this) {
        ENGINE_LOGW(TAG, "texture belongs to another device");
        return false;
    }
    if (h.device == this && h.version == texture->getVersion()) {
        return true;
    }
    bool fresh = h.device == nullptr;
    if (fresh) {
        glGenTextures(1, &h.id);
        h.device = this;
        textures_.insert(texture);
    }
    bindTexture(h.id);
    GLint filter = texture->isLinearFilter() ? GL_LINEAR : GL_NEAREST;
    // The default minifying filter expects mipmaps, and none are made here, so without this the
    // texture would be incomplete. ES 2 also demands clamping for sizes that are not powers of
    // two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (texture->isRenderTarget()) {
        // Storage is allocated once, with undefined contents. Doing it again on a version change
        // would throw away what was drawn into the target.
        if (fresh) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->getPixelsWide(),
                         texture->getPixelsHigh(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
    } else {
        const PixelBuffer& pixels = texture->getPixels();
        if (pixels.empty()) {
            return false;  // its file is gone; logged by the texture
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->getPixelsWide(), texture->getPixelsHigh(),
                     0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        texture->didUpload();
    }
    // Reached only after success: a texture without pixels keeps its old version here and is tried
    // again at the next draw.
    h.version = texture->getVersion();
    return true;
}

// Compiles and links on first use. A failure marks the program broken, so later draws give up at
// once instead of compiling and logging again.
bool GLDevice::prepareProgram(Program* program) {
    DeviceHandle& h = program->deviceHandle();
    if (h.device == this) {
        return true;
    }
    if (program->isBroken()) {
        return false;
    }
    // Desktop GLSL 1.20 has no precision qualifiers, so they are defined away: "lowp vec4 c"
    // becomes "vec4 c". The #version line must come before the rest of the source.
    std::string prefix =
        gles_ ? "#version 100\n" : "#version 120\n#define lowp\n#define mediump\n#define highp\n";
    std::string fragmentPrefix = prefix;
    // ES fragment shaders have no default float precision; one is added unless the source states
    // its own.
    if (gles_ && program->getFragmentSource().find("precision ") == std::string::npos) {
        fragmentPrefix += "precision mediump float;\n";
    }
    GLuint vs = compile(GL_VERTEX_SHADER, prefix + program->getVertexSource());
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentPrefix + program->getFragmentSource());
    if (vs == 0 || fs == 0) {
        // Deleting shader 0 does nothing, so this also works when just one of the two failed.
        glDeleteShader(vs);
        glDeleteShader(fs);
        program->markBroken();
        return false;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    // Attribute slots take effect at link time, so they must be set before glLinkProgram.
    glBindAttribLocation(id, ATTRIB_POSITION, "a_position");
    glBindAttribLocation(id, ATTRIB_COLOR, "a_color");
    glBindAttribLocation(id, ATTRIB_TEXCOORD, "a_texCoord");
    glLinkProgram(id);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        ENGINE_LOGE(TAG, "program does not link: %s", shaderLog(id, true).c_str());
        glDeleteProgram(id);
        program->markBroken();
        return false;
    }
    h.device = this;
    h.id = id;
    ProgramInfo& info = programs_[program];
    info.projection = glGetUniformLocation(id, "u_MVPMatrix");
    info.texture = glGetUniformLocation(id, "u_texture");
    // glUniform1i writes to the program in use, so this one is made current first, and
    // currentProgram_ has to follow.
    glUseProgram(id);
    currentProgram_ = id;
    if (info.texture >= 0) {
        glUniform1i(info.texture, 0);
    }
    return true;
}

bool GLDevice::bindRenderTarget(Texture2D* target) {
    if (target == nullptr) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }
    if (!target->isRenderTarget() || !prepareTexture(target)) {
        return false;
    }
    DeviceHandle& h = target->deviceHandle();
    // The framebuffer is made on the first bind, with the target's texture as its colour buffer,
    // and kept in extra for later binds.
    if (h.extra == 0) {
        glGenFramebuffers(1, &h.extra);
        glBindFramebuffer(GL_FRAMEBUFFER, h.extra);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, h.id, 0);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            ENGINE_LOGE(TAG, "render target %dx%d incomplete (0x%x)", target->getPixelsWide(),
                        target->getPixelsHigh(), status);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
        return true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, h.extra);
    return true;
}

// Draws one indexed triangle list. If the program or the texture cannot be prepared, the batch is
// skipped. Indices are 16 bits wide, so a batch can address at most 65536 vertices.
void GLDevice::draw(const Material& material, const Mat4& projection, const Vertex* vertices,
                    size_t vertexCount, const uint16_t* indices, size_t indexCount) {
    Program* program = material.program;
    if (program == nullptr || !prepareProgram(program)) {
        return;
    }
    if (material.texture != nullptr) {
        if (!prepareTexture(material.texture)) {
            return;
        }
        bindTexture(material.texture->deviceHandle().id);
    }
    GLuint id = program->deviceHandle().id;
    if (currentProgram_ != id) {
        glUseProgram(id);
        currentProgram_ = id;
    }
    ProgramInfo& info = programs_[program];
    glUniformMatrix4fv(info.projection, 1, GL_FALSE, projection.m);
    for (const auto& entry : program->getUniforms()) {
        // Each uniform name is looked up in GL once per program. A name the shader lacks is stored
        // as -1, which GL ignores when setting values.
        auto found = info.uniforms.find(entry.first);
        if (found == info.uniforms.end()) {
            found =
                info.uniforms.emplace(entry.first, glGetUniformLocation(id, entry.first.c_str()))
                    .first;
        }
        const Program::Uniform& u = entry.second;
        switch (u.count) {
            case 1:
                glUniform1f(found->second, u.values[0]);
                break;
            case 2:
                glUniform2f(found->second, u.values[0], u.values[1]);
                break;
            default:
                glUniform4f(found->second, u.values[0], u.values[1], u.values[2], u.values[3]);
                break;
        }
    }

    // ONE and ZERO give source x 1 + destination x 0, which is the plain source, so blending can
    // be switched off.
    bool blend = !(material.blend.src == blend::ONE && material.blend.dst == blend::ZERO);
    if (int(blend) != blendEnabled_) {
        if (blend) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        blendEnabled_ = int(blend);
    }
    // GL keeps the factors while blending is off, so the remembered pair stays valid and is
    // compared only when blending is on.
    if (blend && (material.blend.src != blendSrc_ || material.blend.dst != blendDst_)) {
        glBlendFunc(material.blend.src, material.blend.dst);
        blendSrc_ = material.blend.src;
        blendDst_ = material.blend.dst;
    }

    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount * sizeof(Vertex)), vertices,
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCount * sizeof(uint16_t)), indices,
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(ATTRIB_POSITION);
    glEnableVertexAttribArray(ATTRIB_COLOR);
    glEnableVertexAttribArray(ATTRIB_TEXCOORD);
    // With a buffer bound, the pointer argument is a byte offset into it, so vertexBuffer_ must be
    // bound before these calls.
    glVertexAttribPointer(ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    // Normalised bytes: 255 reaches the shader as 1.0 and 51 as 0.2.
    glVertexAttribPointer(ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT, nullptr);
}

// Copies from the framebuffer bound at the time, so a render target must still be bound to be
// read. An empty rectangle gives null.
std::unique_ptr<Image> GLDevice::readPixels(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    auto image = std::make_unique<Image>();
    // What was drawn with premultiplied blending is premultiplied.
    image->initWithRawData(pixels.data(), width, height, true);
    image->flipVertical();  // GL reads bottom row first
    return image;
}

void GLDevice::finish() {
    glFinish();
}

void GLDevice::releaseTexture(Texture2D* texture) {
    DeviceHandle& h = texture->deviceHandle();
    if (h.device != this) {
        return;
    }
    // GL may hand the same id to a later texture; a stale value would make bindTexture skip the
    // bind that one needs.
    if (currentTexture_ == h.id) {
        currentTexture_ = 0;
    }
    glDeleteTextures(1, &h.id);
    if (h.extra != 0) {
        glDeleteFramebuffers(1, &h.extra);
    }
    textures_.erase(texture);
    // Cleared last, since the id and the framebuffer are needed above. An empty handle makes
    // prepareTexture start afresh if the texture is used again.
    h = DeviceHandle();
}

void GLDevice::releaseProgram(Program* program) {
    DeviceHandle& h = program->deviceHandle();
    if (h.device != this) {
        return;
    }
    if (currentProgram_ == h.id) {
        // No linked program has id 0, so the next draw is sure to call glUseProgram.
        currentProgram_ = 0;
    }
    glDeleteProgram(h.id);
    // The cached uniform locations go too; they hold only for the deleted program.
    programs_.erase(program);
    h = DeviceHandle();
}

}  // namespace engine::backend
