// The recording graphics layer: every call, its arguments and its result go
// into one list that tests read back. Objects are kept until resetRecording,
// so that a call on a released object is still recorded (its count goes
// below zero) instead of touching freed memory.
#include "render/recording/graphics_recording.h"

#include <cstring>
#include <deque>
#include <memory>

#include "render/loaders/image_data.h"
#include "render/loaders/mesh_data.h"

// Static storage starts as zeros, so nothing fails before the first reset, but desktopFormat names
// X8R8G8B8 only after resetRecording.
RecordingControls recordingControls;

namespace {

std::vector<GraphicsCall> calls;

// Appends a call with the result preset to D3D_OK. The returned reference points into the vector,
// and the next record may move the elements, so a caller must finish with it before anything else
// is recorded.
GraphicsCall& record(const char* name, int target, std::vector<double> numbers = {})
{
    calls.push_back(GraphicsCall{name, target, std::move(numbers), {}, D3D_OK});
    return calls.back();
}

// Stores the result and returns the same value, so that the list and the caller cannot disagree.
HRESULT answer(GraphicsCall& call, HRESULT result)
{
    call.result = result;
    return result;
}

// Appends 13 numbers in a fixed order that tests index by position. Windowed is the eighth:
// numbers[7] for Reset, but numbers[11] for CreateDevice, which puts four arguments before them.
void addPresentParameters(std::vector<double>& numbers, const D3DPRESENT_PARAMETERS& p)
{
    numbers.insert(numbers.end(),
                   {double(p.BackBufferWidth), double(p.BackBufferHeight), double(p.BackBufferFormat),
                    double(p.BackBufferCount), double(p.MultiSampleType), double(p.SwapEffect), double(p.hDeviceWindow),
                    double(p.Windowed), double(p.EnableAutoDepthStencil), double(p.AutoDepthStencilFormat),
                    double(p.Flags), double(p.FullScreen_RefreshRateInHz), double(p.FullScreen_PresentationInterval)});
}

void addColour(std::vector<double>& numbers, const D3DCOLORVALUE& c)
{
    numbers.insert(numbers.end(), {c.r, c.g, c.b, c.a});
}

void addVector(std::vector<double>& numbers, const D3DVECTOR& v) { numbers.insert(numbers.end(), {v.x, v.y, v.z}); }

// The shared part of every recorded object: its number and its count.
template <typename Interface>
struct Recorded : Interface {
    // Set by make right after construction; it equals what recordedObjectId finds for the object.
    int id = 0;
    // Starts at 1 because the creator holds the first reference, as in COM.
    long count = 1;
    const char* kind = "";

    unsigned long AddRef() override
    {
        ++count;
        record("AddRef", id, {double(count)});
        return static_cast<unsigned long>(count);
    }
    unsigned long Release() override
    {
        // Reaching zero deletes nothing. A second Release on a fresh object records -1 but returns
        // 0, since the return type is unsigned and cannot carry a negative count.
        --count;
        record("Release", id, {double(count)});
        return count > 0 ? static_cast<unsigned long>(count) : 0;
    }
    virtual ~Recorded() = default;
};

// Hides the object's type, so that one list can own textures, meshes, fonts and devices alike. The
// virtual destructor lets the list delete them through this base.
struct Holder {
    virtual ~Holder() = default;
    virtual const void* address() const = 0;
    virtual long references() const = 0;
};

template <typename Object>
struct HolderOf : Holder {
    std::unique_ptr<Object> object;
    explicit HolderOf(Object* made) : object(made) {}
    // recordedObjectId compares this address with an interface pointer, so the interface has to
    // lie at the very start of the object. A second base class placed before it would break the
    // lookup.
    const void* address() const override { return static_cast<const void*>(object.get()); }
    long references() const override { return object->count; }
};

// Owns the objects. An object's number is its position plus one, so entries may only be appended
// or cleared all together; removing one would renumber those behind it.
std::deque<std::unique_ptr<Holder>> objects;

// Makes an object, hands it to the list and returns a plain pointer that the caller must not
// delete. It records no call itself, which the create methods below rely on.
template <typename Object>
Object* make()
{
    auto* object = new Object();
    objects.push_back(std::make_unique<HolderOf<Object>>(object));
    // Taken after the append, so the first object gets 1 and 0 stays free for none.
    object->id = static_cast<int>(objects.size());
    return object;
}

struct RecordedTexture : Recorded<IDirect3DTexture8> {};

struct RecordedMesh : Recorded<ID3DXMesh> {
    HRESULT DrawSubset(std::uint32_t subset) override
    {
        return answer(record("DrawSubset", id, {double(subset)}), D3D_OK);
    }
};

struct RecordedFont : Recorded<ID3DXFont> {
    // The lfHeight given to createFont, kept as the answer of DrawTextA.
    std::int32_t height = 0;
    std::int32_t DrawTextA(const char* text, std::int32_t count, const RECT* rect, std::uint32_t format,
                           D3DCOLOR colour) override
    {
        // A null rectangle still writes four zeros, so format and colour stay at numbers[6] and
        // numbers[7] either way; numbers[1] tells the two cases apart.
        std::vector<double> numbers{double(count), rect ? 1.0 : 0.0};
        if (rect)
            numbers.insert(numbers.end(),
                           {double(rect->left), double(rect->top), double(rect->right), double(rect->bottom)});
        else numbers.insert(numbers.end(), {0, 0, 0, 0});
        numbers.insert(numbers.end(), {double(format), double(colour)});
        GraphicsCall& call = record("DrawTextA", id, std::move(numbers));
        if (text) {
            // The text must end in a zero even when a count is given. A negative count takes all
            // of it; for "START" a count of 3 keeps "STA" and a count of 9 keeps the whole word.
            std::size_t length = std::strlen(text);
            if (count >= 0 && std::size_t(count) < length) length = std::size_t(count);
            call.text.assign(text, length);
        }
        // Stands for the height of the drawn text, so an empty or null text gives 0.
        return answer(call, call.text.empty() ? 0 : height);
    }
};

struct RecordedDevice : Recorded<IDirect3DDevice8> {
    // The last format set by SetVertexShader, which DrawPrimitiveUP needs to read its untyped
    // vertices. While it is 0, no vertex fields are recorded.
    std::uint32_t vertexFormat = 0;

    HRESULT Clear(std::uint32_t rectCount, const RECT* rects, std::uint32_t flags, D3DCOLOR colour, float z,
                  std::uint32_t stencil) override
    {
        return answer(record("Clear", id,
                             {double(rectCount), rects ? 1.0 : 0.0, double(flags), double(colour), z, double(stencil)}),
                      D3D_OK);
    }
    HRESULT BeginScene() override { return answer(record("BeginScene", id), D3D_OK); }
    HRESULT EndScene() override { return answer(record("EndScene", id), D3D_OK); }
    HRESULT Present(const RECT* source, const RECT* destination, WindowHandle window, const void* dirtyRegion) override
    {
        // Absent rectangles are filled with zeros as in DrawTextA, so the window stays at
        // numbers[6].
        std::vector<double> numbers{source ? 1.0 : 0.0, destination ? 1.0 : 0.0};
        if (destination)
            numbers.insert(numbers.end(), {double(destination->left), double(destination->top),
                                           double(destination->right), double(destination->bottom)});
        else numbers.insert(numbers.end(), {0, 0, 0, 0});
        numbers.insert(numbers.end(), {double(window), dirtyRegion ? 1.0 : 0.0});
        // The test chooses the result, so it can play a lost device to the code that presents.
        return answer(record("Present", id, std::move(numbers)), recordingControls.presentResult);
    }
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override
    {
        std::vector<double> numbers;
        if (parameters) addPresentParameters(numbers, *parameters);
        // Without parameters the call fails whatever the controls say, and its number list stays
        // empty.
        return answer(record("Reset", id, std::move(numbers)),
                      parameters ? recordingControls.resetResult : D3DERR_INVALIDCALL);
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) override
    {
        return answer(record("SetRenderState", id, {double(state), double(value)}), D3D_OK);
    }
    HRESULT SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) override
    {
        return answer(record("SetTextureStageState", id, {double(stage), double(type), double(value)}), D3D_OK);
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override
    {
        std::vector<double> numbers{double(state)};
        // A null matrix leaves just the state in the list, and the call is answered as invalid.
        if (matrix)
            for (const auto& row : matrix->m)
                for (float cell : row) numbers.push_back(cell);
        return answer(record("SetTransform", id, std::move(numbers)), matrix ? D3D_OK : D3DERR_INVALIDCALL);
    }
    HRESULT SetMaterial(const D3DMATERIAL8* material) override
    {
        std::vector<double> numbers;
        if (material) {
            // Each colour takes four numbers: Diffuse starts at 0, Ambient at 4, Specular at 8,
            // Emissive at 12, and Power is numbers[16].
            addColour(numbers, material->Diffuse);
            addColour(numbers, material->Ambient);
            addColour(numbers, material->Specular);
            addColour(numbers, material->Emissive);
            numbers.push_back(material->Power);
        }
        return answer(record("SetMaterial", id, std::move(numbers)), material ? D3D_OK : D3DERR_INVALIDCALL);
    }
    HRESULT SetLight(std::uint32_t index, const D3DLIGHT8* light) override
    {
        std::vector<double> numbers{double(index)};
        if (light) {
            numbers.push_back(light->Type);
            // Specular comes before Ambient here, unlike in SetMaterial. A full light makes 27
            // numbers: index, type, three colours of four, two vectors of three and seven single
            // values.
            addColour(numbers, light->Diffuse);
            addColour(numbers, light->Specular);
            addColour(numbers, light->Ambient);
            addVector(numbers, light->Position);
            addVector(numbers, light->Direction);
            numbers.insert(numbers.end(), {light->Range, light->Falloff, light->Attenuation0, light->Attenuation1,
                                           light->Attenuation2, light->Theta, light->Phi});
        }
        return answer(record("SetLight", id, std::move(numbers)), light ? D3D_OK : D3DERR_INVALIDCALL);
    }
    HRESULT LightEnable(std::uint32_t index, std::int32_t enable) override
    {
        return answer(record("LightEnable", id, {double(index), double(enable)}), D3D_OK);
    }
    HRESULT SetTexture(std::uint32_t stage, IDirect3DTexture8* texture) override
    {
        // Stored as an object number, since addresses differ from run to run. Null and a texture
        // from elsewhere both give 0.
        return answer(record("SetTexture", id, {double(stage), double(recordedObjectId(texture))}), D3D_OK);
    }
    HRESULT SetVertexShader(std::uint32_t fvf) override
    {
        vertexFormat = fvf;
        return answer(record("SetVertexShader", id, {double(fvf)}), D3D_OK);
    }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                            std::uint32_t stride) override
    {
        std::vector<double> numbers{double(type), double(primitiveCount), double(stride)};
        // A fan shares its vertices, so 2 triangles need 4, while a list of 2 needs 6. Other types
        // count as 0, so their vertices are left out.
        std::uint32_t vertexCount = type == D3DPT_TRIANGLEFAN    ? primitiveCount + 2
                                    : type == D3DPT_TRIANGLELIST ? primitiveCount * 3
                                                                 : 0;
        // Which fields of a vertex are floats, in the current format's layout.
        const char* layout = vertexFormat == (D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1)      ? "fffuff"
                             : vertexFormat == (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1) ? "ffffuff"
                                                                                              : "";
        // Each letter stands for a field of 4 bytes: "fffuff" makes 24 and "ffffuff" makes 28. An
        // unknown format has an empty layout and size 0.
        std::size_t size = std::strlen(layout) * 4;
        // With a stride shorter than the layout, the last vertex would be read past its end, so
        // nothing is read. A longer stride is fine; the extra bytes are skipped.
        if (vertices && size > 0 && stride >= size) {
            const auto* bytes = static_cast<const unsigned char*>(vertices);
            for (std::uint32_t v = 0; v < vertexCount; ++v)
                for (std::size_t f = 0; layout[f]; ++f) {
                    // In the 28-byte format the colour of vertex 1 is at 1 * 28 + 4 * 4 = 44.
                    const unsigned char* field = bytes + std::size_t(v) * stride + f * 4;
                    if (layout[f] == 'f') {
                        float value;
                        // Copied rather than read through a float pointer, because the caller's
                        // bytes need not be aligned or hold a float object.
                        std::memcpy(&value, field, 4);
                        numbers.push_back(value);
                    } else {
                        // Colours stay integers; read as floats their bits would give meaningless
                        // values. A double holds 32 bits exactly.
                        std::uint32_t value;
                        std::memcpy(&value, field, 4);
                        numbers.push_back(value);
                    }
                }
        }
        return answer(record("DrawPrimitiveUP", id, std::move(numbers)), vertices ? D3D_OK : D3DERR_INVALIDCALL);
    }

    HRESULT createTextureFromImage(const ImageData& image, IDirect3DTexture8** texture) override
    {
        // This reference is still good after make, because making an object records nothing. An
        // added record call in between could leave it dangling.
        GraphicsCall& call = record("createTextureFromImage", id, {double(image.width), double(image.height)});
        if (recordingControls.textureCreationFails) {
            *texture = nullptr;
            // A failure appends 0 in place of the object's number, so numbers[2] is present in
            // both cases.
            call.numbers.push_back(0);
            return answer(call, E_FAIL);
        }
        RecordedTexture* made = make<RecordedTexture>();
        *texture = made;
        call.numbers.push_back(made->id);
        return answer(call, D3D_OK);
    }
    HRESULT createMesh(const MeshData& mesh, ID3DXMesh** result) override
    {
        // Works like createTextureFromImage, with the object's number at numbers[3]. The vertices
        // and indices themselves are not kept, only their counts.
        GraphicsCall& call = record(
            "createMesh", id, {double(mesh.vertices.size()), double(mesh.indices.size()), double(mesh.materialCount)});
        if (recordingControls.meshCreationFails) {
            *result = nullptr;
            call.numbers.push_back(0);
            return answer(call, E_FAIL);
        }
        RecordedMesh* made = make<RecordedMesh>();
        *result = made;
        call.numbers.push_back(made->id);
        return answer(call, D3D_OK);
    }
    HRESULT createFont(const LOGFONT& d, ID3DXFont** font) override
    {
        GraphicsCall& call = record(
            "createFont", id,
            {double(d.lfHeight), double(d.lfWidth), double(d.lfEscapement), double(d.lfOrientation), double(d.lfWeight),
             double(d.lfItalic), double(d.lfUnderline), double(d.lfStrikeOut), double(d.lfCharSet),
             double(d.lfOutPrecision), double(d.lfClipPrecision), double(d.lfQuality), double(d.lfPitchAndFamily)});
        // Takes the whole array, with the zeros after the name, so the text is longer than the
        // name itself. Compare it through c_str() or with the same padding.
        call.text.assign(d.lfFaceName, sizeof d.lfFaceName);
        if (recordingControls.fontCreationFails) {
            *font = nullptr;
            call.numbers.push_back(0);
            return answer(call, E_FAIL);
        }
        RecordedFont* made = make<RecordedFont>();
        made->height = d.lfHeight;
        *font = made;
        // After the 13 font fields, so the number is at numbers[13].
        call.numbers.push_back(made->id);
        return answer(call, D3D_OK);
    }
};

struct RecordedDirect3D : Recorded<IDirect3D8> {
    HRESULT GetAdapterDisplayMode(unsigned adapter, D3DDISPLAYMODE* mode) override
    {
        // Recorded before the check, so a refused query shows in the list too. On refusal `mode`
        // is left as it was.
        GraphicsCall& call = record("GetAdapterDisplayMode", id, {double(adapter)});
        if (!mode || adapter != D3DADAPTER_DEFAULT) return answer(call, D3DERR_INVALIDCALL);
        *mode = D3DDISPLAYMODE{800, 600, 60, recordingControls.desktopFormat};
        return answer(call, D3D_OK);
    }
    HRESULT CreateDevice(unsigned adapter, D3DDEVTYPE type, WindowHandle focusWindow, std::uint32_t behaviour,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override
    {
        std::vector<double> numbers{double(adapter), double(type), double(focusWindow), double(behaviour)};
        if (parameters) addPresentParameters(numbers, *parameters);
        // The returned reference is dropped; calls.back() is still this call below, since make
        // adds none.
        record("CreateDevice", id, std::move(numbers));
        // Each switch blocks one kind of attempt, so a test can drive a caller through its
        // fallbacks. With only halHardwareProcessingFails set, HAL with hardware processing fails
        // and HAL with software processing succeeds. HAL with neither bit is not blocked.
        bool fails = !parameters || !device ||
                     (type == D3DDEVTYPE_HAL && (behaviour & D3DCREATE_HARDWARE_VERTEXPROCESSING) &&
                      recordingControls.halHardwareProcessingFails) ||
                     (type == D3DDEVTYPE_HAL && (behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) &&
                      recordingControls.halSoftwareProcessingFails) ||
                     (type == D3DDEVTYPE_REF && recordingControls.referenceDeviceFails);
        if (fails) {
            // The missing pointer is itself one of the failures, so it has to be checked before
            // the write.
            if (device) *device = nullptr;
            return answer(calls.back(), D3DERR_NOTAVAILABLE);
        }
        *device = make<RecordedDevice>();
        return answer(calls.back(), D3D_OK);
    }
};

}  // namespace

IDirect3D8* Direct3DCreate8(unsigned sdkVersion)
{
    // The target is 0 because no object exists yet at this point.
    GraphicsCall& call = record("Direct3DCreate8", 0, {double(sdkVersion)});
    // A version other than D3D_SDK_VERSION gives null too, whatever the controls say. On success
    // the result stays at the D3D_OK preset by record.
    if (recordingControls.direct3dCreateFails || sdkVersion != D3D_SDK_VERSION) {
        call.result = E_FAIL;
        return nullptr;
    }
    return make<RecordedDirect3D>();
}

void resetRecording()
{
    calls.clear();
    // Frees objects that callers may still point to, so those pointers must be dropped before a
    // reset. Numbering starts again at 1.
    objects.clear();
    // Sets all fields to zero, which turns the failure switches off; the lines below then name the
    // values for success.
    recordingControls = RecordingControls{};
    recordingControls.desktopFormat = D3DFMT_X8R8G8B8;
    recordingControls.presentResult = D3D_OK;
    recordingControls.resetResult = D3D_OK;
}

// Numbering goes on: with three objects made, the next one is still 4.
void clearRecordedCalls() { calls.clear(); }

// The live list, not a copy: later calls show up in it, and they may invalidate references to its
// elements.
const std::vector<GraphicsCall>& recordedCalls() { return calls; }

int recordedObjectId(const void* object)
{
    if (!object) return 0;
    // A search by address over the objects. A released one is still found, as it stays in the list
    // until the reset.
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i]->address() == object) return static_cast<int>(i + 1);
    return 0;
}

int liveRecordedObjects()
{
    int live = 0;
    // Each object is judged alone: one released too often, at -1, counts as not live and does not
    // make up for another that is still held.
    for (const auto& holder : objects)
        if (holder->references() > 0) ++live;
    return live;
}
