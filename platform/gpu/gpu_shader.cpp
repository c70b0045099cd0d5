// Shader stages, input layouts and the programs that link a pair of stages.
//
// Each stage is compiled from GLSL with a few lines around the author's code:
// - vertex stage: the author's main becomes gpu_stage_main and a wrapper main
//   maps the position from Direct3D's clip space (depth 0..1) to GL's
//   (depth -1..1) and multiplies y by gpu_clipFlipY, which the context sets to
//   -1 when drawing into a texture so that row 0 of every target is its top;
// - pixel stage: each bound name gets the prefix gpu_ps_ (a #define), so that
//   a block of the same name in the vertex stage stays a separate binding, as
//   Direct3D's per-stage slots are.
// Each stage is also linked alone once to check its names against the table.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/system/assert.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_gl_state.h"
#include "platform/gpu/gpu_internal.h"

using gpu_gl::gl;

namespace {

constexpr const char* kPixelPrefix = "gpu_ps_";
constexpr const char* kFlipUniform = "gpu_clipFlipY";

struct SplitSource {
    std::string version;
    std::string body;
    int firstLine = 1;  // line number of the body's first line in the author's text
};

SplitSource Split(const GpuShaderDesc& desc)
{
    const std::string text(desc.Source,
                           desc.SourceLength != 0 ? desc.SourceLength : std::strlen(desc.Source));
    SplitSource split;
    size_t pos = 0;
    int newlines = 0;
    while (pos < text.size() &&
           (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n')) {
        if (text[pos] == '\n') ++newlines;
        ++pos;
    }
    if (text.compare(pos, 8, "#version") == 0) {
        const size_t end = text.find('\n', pos);
        split.version = end == std::string::npos ? text.substr(pos) + "\n" : text.substr(pos, end - pos + 1);
        split.body = end == std::string::npos ? "" : text.substr(end + 1);
        split.firstLine = newlines + 2;
    } else {
        split.version = "#version 330 core\n";
        split.body = text;
    }
    return split;
}

// Vertex inputs as declared at global scope ("in vec3 POSITION;", optionally
// after a layout qualifier). Linking drops inputs that only feed outputs no
// stage reads yet, so the declarations, not the linker, say what the shader takes.
struct DeclaredInput {
    std::string name;
    bool integer = false;
    bool scalarOrVector = false;
};

std::vector<DeclaredInput> DeclaredInputs(const std::string& body)
{
    std::string code;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body.compare(i, 2, "//") == 0) {
            while (i < body.size() && body[i] != '\n')
                ++i;
        } else if (body.compare(i, 2, "/*") == 0) {
            const size_t end = body.find("*/", i + 2);
            i = end == std::string::npos ? body.size() : end + 1;
            code += ' ';
            continue;
        } else if (body[i] == '#' && (code.empty() || code.back() == '\n')) {
            while (i < body.size() && body[i] != '\n')
                ++i;
        }
        if (i < body.size()) code += body[i];
    }
    std::vector<std::string> statements(1);
    int depth = 0;
    for (char c : code) {
        if (c == '{') {
            if (depth++ == 0) statements.back().clear();  // drop a function's header
        } else if (c == '}') {
            if (--depth == 0) statements.emplace_back();
        } else if (depth == 0) {
            if (c == ';')
                statements.emplace_back();
            else
                statements.back() += c;
        }
    }
    std::vector<DeclaredInput> inputs;
    for (std::string statement : statements) {
        const size_t layout = statement.find("layout");
        if (layout != std::string::npos) {
            const size_t close = statement.find(')', layout);
            if (close != std::string::npos) statement.erase(layout, close - layout + 1);
        }
        for (char& c : statement)
            if (c == ',' || c == '\t' || c == '\n' || c == '\r') c = ' ';
        std::vector<std::string> tokens;
        size_t pos = 0;
        while (pos < statement.size()) {
            while (pos < statement.size() && statement[pos] == ' ')
                ++pos;
            const size_t end = statement.find(' ', pos);
            if (pos < statement.size()) tokens.push_back(statement.substr(pos, end - pos));
            pos = end == std::string::npos ? statement.size() : end;
        }
        auto in = std::find(tokens.begin(), tokens.end(), "in");
        if (in == tokens.end() || statement.find('(') != std::string::npos) continue;
        auto type = in + 1;
        while (type != tokens.end() && (*type == "highp" || *type == "mediump" || *type == "lowp"))
            ++type;
        if (type == tokens.end()) continue;
        const bool integer = type->compare(0, 3, "int") == 0 || type->compare(0, 4, "uint") == 0 ||
                             type->compare(0, 4, "ivec") == 0 || type->compare(0, 4, "uvec") == 0;
        const bool scalarOrVector = integer || *type == "float" || type->compare(0, 3, "vec") == 0;
        for (auto name = type + 1; name != tokens.end(); ++name) {
            const size_t bracket = name->find('[');
            inputs.push_back(
                {name->substr(0, bracket), integer, scalarOrVector && bracket == std::string::npos});
        }
    }
    return inputs;
}

bool IsIdentifier(const char* name)
{
    if (name == nullptr || *name == '\0' || (*name >= '0' && *name <= '9')) return false;
    for (const char* c = name; *c != '\0'; ++c) {
        const bool ok =
            (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_';
        if (!ok) return false;
    }
    return true;
}

GLuint Compile(GLenum stage, const std::string& source, std::string* log)
{
    const GLuint shader = gl.CreateShader(stage);
    const char* text = source.c_str();
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    log->assign(size_t(std::max(length, 1)), '\0');
    gl.GetShaderInfoLog(shader, length, nullptr, log->data());
    log->resize(std::strlen(log->c_str()));
    gl.DeleteShader(shader);
    return 0;
}

std::string ProgramLog(GLuint program)
{
    GLint length = 0;
    gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(std::max(length, 1)), '\0');
    gl.GetProgramInfoLog(program, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

// Links one stage alone so that its inputs, blocks and uniforms can be listed.
class Probe {
public:
    explicit Probe(GLuint shader) : m_shader(shader), m_program(gl.CreateProgram())
    {
        gl.AttachShader(m_program, shader);
        gl.LinkProgram(m_program);
        gl.GetProgramiv(m_program, GL_LINK_STATUS, &m_linked);
    }
    ~Probe()
    {
        gl.DetachShader(m_program, m_shader);
        gl.DeleteProgram(m_program);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool Linked() const { return m_linked == GL_TRUE; }
    GLuint Program() const { return m_program; }

private:
    GLuint m_shader;
    GLuint m_program;
    GLint m_linked = GL_FALSE;
};

struct ActiveName {
    std::string name;
    GLint size = 0;
    GLenum type = 0;
};

std::vector<ActiveName> ActiveAttributes(GLuint program)
{
    GLint count = 0;
    gl.GetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    std::vector<ActiveName> names;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        ActiveName active;
        gl.GetActiveAttrib(program, GLuint(i), sizeof name, nullptr, &active.size, &active.type, name);
        active.name = name;
        if (active.name.compare(0, 3, "gl_") != 0) names.push_back(active);
    }
    return names;
}

// Uniforms outside any block (those with a location).
std::vector<ActiveName> LooseUniforms(GLuint program)
{
    GLint count = 0;
    gl.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    std::vector<ActiveName> names;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        ActiveName active;
        gl.GetActiveUniform(program, GLuint(i), sizeof name, nullptr, &active.size, &active.type, name);
        active.name = name;
        if (gl.GetUniformLocation(program, name) >= 0) names.push_back(active);
    }
    return names;
}

std::vector<std::string> ActiveBlocks(GLuint program)
{
    GLint count = 0;
    gl.GetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &count);
    std::vector<std::string> names;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        gl.GetActiveUniformBlockName(program, GLuint(i), sizeof name, nullptr, name);
        names.push_back(name);
    }
    return names;
}

bool IsIntegerType(GLenum type)
{
    switch (type) {
    case GL_INT:
    case GL_INT_VEC2:
    case GL_INT_VEC3:
    case GL_INT_VEC4:
    case GL_UNSIGNED_INT:
    case GL_UNSIGNED_INT_VEC2:
    case GL_UNSIGNED_INT_VEC3:
    case GL_UNSIGNED_INT_VEC4: return true;
    default: return false;
    }
}

bool IsFloatVectorType(GLenum type)
{
    return type == GL_FLOAT || type == GL_FLOAT_VEC2 || type == GL_FLOAT_VEC3 || type == GL_FLOAT_VEC4;
}

bool IsSampler2DType(GLenum type)
{
    switch (type) {
    case GL_SAMPLER_2D:
    case GL_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_2D:
    case GL_SAMPLER_2D_MULTISAMPLE:
    case GL_INT_SAMPLER_2D_MULTISAMPLE:
    case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE: return true;
    default: return false;
    }
}

const GpuShaderBinding* FindBinding(const GpuShaderDesc& desc, const std::string& name, bool input)
{
    for (uint32_t i = 0; i < desc.BindingCount; ++i) {
        const GpuShaderBinding& binding = desc.Bindings[i];
        if ((binding.SemanticName != nullptr) == input && name == binding.Name) return &binding;
    }
    return nullptr;
}

GpuResult Refuse(std::string* log, const std::string& message)
{
    *log = message;
    return GPU_E_INVALIDARG;
}

GpuResult CheckBindings(const GpuShaderDesc& desc, std::string* log)
{
    if (desc.Source == nullptr || (desc.BindingCount != 0 && desc.Bindings == nullptr))
        return Refuse(log, "shader without source or bindings");
    for (uint32_t i = 0; i < desc.BindingCount; ++i)
        if (!IsIdentifier(desc.Bindings[i].Name)) return Refuse(log, "binding name is not a GLSL identifier");
    return GPU_OK;
}

}  // namespace

GpuVertexShader::~GpuVertexShader()
{
    m_device->ForgetVertexShader(this);
}

GpuPixelShader::~GpuPixelShader()
{
    m_device->ForgetPixelShader(this);
}

GpuResult GpuDevice::CreateVertexShader(const GpuShaderDesc& desc, std::unique_ptr<GpuVertexShader>* shader)
{
    ENGINE_ASSERT(shader != nullptr);
    shader->reset();
    m_shaderLog.clear();
    if (GpuResult result = CheckBindings(desc, &m_shaderLog); GpuFailed(result)) return result;
    const SplitSource split = Split(desc);
    std::string source = split.version;
    source += "uniform float gpu_clipFlipY;\n#define main gpu_stage_main\n#line " +
              std::to_string(split.firstLine) + "\n";
    source += split.body;
    source += "\n#undef main\nvoid main()\n{\n    gpu_stage_main();\n    gl_Position.y *= gpu_clipFlipY;\n"
              "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n}\n";
    const GLuint name = Compile(GL_VERTEX_SHADER, source, &m_shaderLog);
    if (name == 0) return GPU_E_INVALIDARG;
    std::unique_ptr<GpuVertexShader> made(new GpuVertexShader(this));
    made->m_name = name;

    Probe probe(name);
    if (!probe.Linked()) return Refuse(&m_shaderLog, ProgramLog(probe.Program()));
    std::vector<DeclaredInput> declared = DeclaredInputs(split.body);
    for (const ActiveName& attribute : ActiveAttributes(probe.Program())) {
        const bool known = std::any_of(declared.begin(), declared.end(), [&](const DeclaredInput& input) {
            return input.name == attribute.name;
        });
        if (!known)
            declared.push_back({attribute.name, IsIntegerType(attribute.type),
                                attribute.size == 1 &&
                                    (IsIntegerType(attribute.type) || IsFloatVectorType(attribute.type))});
    }
    for (const DeclaredInput& declaredInput : declared) {
        if (!declaredInput.scalarOrVector)
            return Refuse(&m_shaderLog, "vertex input " + declaredInput.name + " is not a scalar or vector");
        GpuVertexShader::Input input;
        input.name = declaredInput.name;
        input.integer = declaredInput.integer;
        if (const GpuShaderBinding* binding = FindBinding(desc, input.name, true)) {
            input.semantic = GpuUpperCase(binding->SemanticName);
            input.index = binding->Slot;
        } else {
            size_t digits = input.name.size();
            while (digits > 0 && input.name[digits - 1] >= '0' && input.name[digits - 1] <= '9')
                --digits;
            input.semantic = GpuUpperCase(input.name.substr(0, digits).c_str());
            input.index = digits < input.name.size() ? uint32_t(std::stoul(input.name.substr(digits))) : 0;
        }
        made->m_inputs.push_back(input);
    }
    if (made->m_inputs.size() > GpuGlState::kVertexAttribs)
        return Refuse(&m_shaderLog, "too many vertex inputs");
    std::sort(
        made->m_inputs.begin(), made->m_inputs.end(),
        [](const GpuVertexShader::Input& a, const GpuVertexShader::Input& b) { return a.name < b.name; });
    for (const std::string& block : ActiveBlocks(probe.Program())) {
        const GpuShaderBinding* binding = FindBinding(desc, block, false);
        if (binding == nullptr || binding->Slot >= GPU_CONSTANT_BUFFER_SLOT_COUNT)
            return Refuse(&m_shaderLog, "uniform block " + block + " has no constant-buffer slot");
        made->m_blocks.push_back({block, binding->Slot});
    }
    for (const ActiveName& uniform : LooseUniforms(probe.Program())) {
        if (uniform.name == kFlipUniform) continue;
        return Refuse(&m_shaderLog, "vertex-stage uniform " + uniform.name +
                                        " is outside a uniform block (vertex textures are not supported)");
    }
    *shader = std::move(made);
    return GPU_OK;
}

GpuResult GpuDevice::CreatePixelShader(const GpuShaderDesc& desc, std::unique_ptr<GpuPixelShader>* shader)
{
    ENGINE_ASSERT(shader != nullptr);
    shader->reset();
    m_shaderLog.clear();
    if (GpuResult result = CheckBindings(desc, &m_shaderLog); GpuFailed(result)) return result;
    const SplitSource split = Split(desc);
    std::string source = split.version;
    for (uint32_t i = 0; i < desc.BindingCount; ++i)
        if (desc.Bindings[i].SemanticName == nullptr)
            source += std::string("#define ") + desc.Bindings[i].Name + " " + kPixelPrefix +
                      desc.Bindings[i].Name + "\n";
    source += "#line " + std::to_string(split.firstLine) + "\n";
    source += split.body;
    const GLuint name = Compile(GL_FRAGMENT_SHADER, source, &m_shaderLog);
    if (name == 0) return GPU_E_INVALIDARG;
    std::unique_ptr<GpuPixelShader> made(new GpuPixelShader(this));
    made->m_name = name;

    const size_t prefix = std::strlen(kPixelPrefix);
    auto bound = [&](const std::string& glName) -> const GpuShaderBinding* {
        if (glName.compare(0, prefix, kPixelPrefix) != 0) return nullptr;
        return FindBinding(desc, glName.substr(prefix), false);
    };
    Probe probe(name);
    if (!probe.Linked()) return Refuse(&m_shaderLog, ProgramLog(probe.Program()));
    for (const std::string& block : ActiveBlocks(probe.Program())) {
        const GpuShaderBinding* binding = bound(block);
        if (binding == nullptr || binding->Slot >= GPU_CONSTANT_BUFFER_SLOT_COUNT)
            return Refuse(&m_shaderLog, "uniform block " + block + " has no constant-buffer slot");
        made->m_blocks.push_back({binding->Name, binding->Slot});
    }
    for (const ActiveName& uniform : LooseUniforms(probe.Program())) {
        const GpuShaderBinding* binding = bound(uniform.name);
        if (binding == nullptr || !IsSampler2DType(uniform.type) || uniform.size != 1 ||
            binding->Slot >= GPU_SHADER_RESOURCE_SLOT_COUNT)
            return Refuse(&m_shaderLog,
                          "uniform " + uniform.name + " is neither in a block nor a bound 2-D sampler");
        made->m_samplers.push_back({binding->Name, binding->Slot});
    }
    *shader = std::move(made);
    return GPU_OK;
}

GpuResult GpuDevice::CreateInputLayout(const GpuInputElementDesc* elements, uint32_t count,
                                       const GpuVertexShader* shader, std::unique_ptr<GpuInputLayout>* layout)
{
    ENGINE_ASSERT(layout != nullptr);
    layout->reset();
    m_shaderLog.clear();
    if (shader == nullptr || (count != 0 && elements == nullptr)) return GPU_E_INVALIDARG;
    std::unique_ptr<GpuInputLayout> made(new GpuInputLayout(this));
    uint32_t slotEnd[GPU_VERTEX_INPUT_SLOT_COUNT] = {};
    for (uint32_t i = 0; i < count; ++i) {
        const GpuInputElementDesc& element = elements[i];
        const GpuFormatInfo* info = GpuFormat_Find(element.Format);
        if (element.SemanticName == nullptr || info == nullptr || info->components == 0 ||
            element.InputSlot >= GPU_VERTEX_INPUT_SLOT_COUNT ||
            element.InputSlotClass != GPU_INPUT_PER_VERTEX_DATA)
            return GPU_E_INVALIDARG;
        GpuInputLayout::Element made1;
        made1.semantic = GpuUpperCase(element.SemanticName);
        made1.index = element.SemanticIndex;
        made1.format = element.Format;
        made1.slot = element.InputSlot;
        made1.offset = element.AlignedByteOffset == GPU_APPEND_ALIGNED_ELEMENT ? slotEnd[element.InputSlot]
                                                                               : element.AlignedByteOffset;
        const uint32_t size = uint32_t(info->components) * (info->componentType == GL_FLOAT ? 4u : 1u);
        slotEnd[element.InputSlot] = made1.offset + size;
        made->m_elements.push_back(made1);
    }
    for (const GpuVertexShader::Input& input : shader->m_inputs) {
        auto element = std::find_if(made->m_elements.begin(), made->m_elements.end(), [&](const auto& e) {
            return e.semantic == input.semantic && e.index == input.index;
        });
        if (element == made->m_elements.end())
            return Refuse(&m_shaderLog, "vertex input " + input.name + " (" + input.semantic +
                                            std::to_string(input.index) + ") has no element in the layout");
        if (input.integer && !GpuFormat_Find(element->format)->integer)
            return Refuse(&m_shaderLog, "integer vertex input " + input.name + " needs an integer format");
    }
    *layout = std::move(made);
    return GPU_OK;
}

GpuProgram* GpuDevice::ProgramFor(const GpuVertexShader* vs, const GpuPixelShader* ps)
{
    auto found = m_programs.find({vs, ps});
    if (found != m_programs.end()) return found->second.get();
    auto program = std::make_unique<GpuProgram>();
    const GLuint name = gl.CreateProgram();
    program->name = name;
    gl.AttachShader(name, vs->m_name);
    gl.AttachShader(name, ps->m_name);
    for (size_t i = 0; i < vs->m_inputs.size(); ++i)
        gl.BindAttribLocation(name, GLuint(i), vs->m_inputs[i].name.c_str());
    gl.LinkProgram(name);
    gl.DetachShader(name, vs->m_name);
    gl.DetachShader(name, ps->m_name);
    GLint linked = GL_FALSE;
    gl.GetProgramiv(name, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        program->failed = true;
        m_shaderLog = ProgramLog(name);
        std::fprintf(stderr, "GPU: linking a vertex and pixel shader failed; their draws are skipped:\n%s\n",
                     m_shaderLog.c_str());
    } else {
        m_state->UseProgram(name);
        for (const GpuVertexShader::Block& block : vs->m_blocks) {
            const GLuint index = gl.GetUniformBlockIndex(name, block.name.c_str());
            if (index != GL_INVALID_INDEX) gl.UniformBlockBinding(name, index, block.slot);
        }
        for (const GpuPixelShader::Binding& block : ps->m_blocks) {
            const GLuint index = gl.GetUniformBlockIndex(name, (kPixelPrefix + block.name).c_str());
            if (index != GL_INVALID_INDEX)
                gl.UniformBlockBinding(name, index, GPU_CONSTANT_BUFFER_SLOT_COUNT + block.slot);
        }
        for (const GpuPixelShader::Binding& sampler : ps->m_samplers) {
            const GLint location = gl.GetUniformLocation(name, (kPixelPrefix + sampler.name).c_str());
            if (location >= 0) gl.Uniform1i(location, GLint(sampler.slot));
        }
        program->flipLocation = gl.GetUniformLocation(name, kFlipUniform);
        for (const GpuVertexShader::Input& input : vs->m_inputs)
            program->inputs.push_back({input.semantic, input.index, input.integer});
    }
    GpuProgram* result = program.get();
    m_programs[{vs, ps}] = std::move(program);
    return result;
}

template <typename Match>
void GpuDevice::DropPrograms(Match match)
{
    for (auto it = m_programs.begin(); it != m_programs.end();) {
        if (!match(it->first)) {
            ++it;
            continue;
        }
        m_immediate->ForgetProgram(it->second.get());
        m_state->ForgetProgram(it->second->name);
        gl.DeleteProgram(it->second->name);
        it = m_programs.erase(it);
    }
}

void GpuDevice::ForgetVertexShader(GpuVertexShader* shader)
{
    m_immediate->Forget(shader);
    DropPrograms([&](const auto& key) { return key.first == shader; });
    gl.DeleteShader(shader->m_name);
}

void GpuDevice::ForgetPixelShader(GpuPixelShader* shader)
{
    m_immediate->Forget(shader);
    DropPrograms([&](const auto& key) { return key.second == shader; });
    gl.DeleteShader(shader->m_name);
}
