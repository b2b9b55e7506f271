// The recording graphics layer, for tests: Direct3DCreate8 gives objects
// that draw nothing and write every call, with its arguments, into one list.
// Needs no display and no GL.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/graphics_layer.h"

// One call. `target` names the object it was made on by its number (see
// recordedObjectId); 0 for the free entry Direct3DCreate8. `numbers` holds
// the arguments in the order of the call, with records spread out field by
// field:
//   Direct3DCreate8           sdkVersion
//   GetAdapterDisplayMode     adapter
//   CreateDevice              adapter, type, focusWindow, behaviour, the 13 present parameters
//   Reset                     the 13 present parameters
//   Clear                     rectCount, rectsGiven, flags, colour, z, stencil
//   BeginScene, EndScene      -
//   Present                   sourceGiven, destinationGiven, left, top, right, bottom, window, dirtyGiven
//   SetRenderState            state, value
//   SetTextureStageState      stage, type, value
//   SetTransform              state, then the 16 cells row by row (_11 .. _44)
//   SetMaterial               Diffuse, Ambient, Specular, Emissive (r, g, b, a each), Power
//   SetLight                  index, Type, Diffuse, Specular, Ambient, Position, Direction,
//                             Range, Falloff, Attenuation0..2, Theta, Phi
//   LightEnable               index, enable
//   SetTexture                stage, texture's object number (0 for none)
//   SetVertexShader           fvf
//   DrawPrimitiveUP           type, primitiveCount, stride, then every vertex field by field in
//                             the layout of the current vertex format (0x142: x y z colour u v;
//                             0x144: x y z rhw colour u v; vertices: count + 2 for a fan,
//                             3 x count for a list; nothing for another format)
//   createTextureFromImage    width, height; the new texture's number last
//   createMesh                vertexCount, indexCount, materialCount; the new mesh's number last
//   createFont                lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight, lfItalic,
//                             lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision,
//                             lfQuality, lfPitchAndFamily; the new font's number last;
//                             `text` holds the 32 bytes of lfFaceName
//   DrawSubset                subset
//   DrawTextA                 count, rectGiven, left, top, right, bottom, format, colour;
//                             `text` holds the text
//   AddRef, Release           the count after the call
struct GraphicsCall {
    std::string name;
    int target = 0;
    std::vector<double> numbers;
    std::string text;
    HRESULT result = D3D_OK;
};

// What the recording layer does, set by a test before the calls it shapes.
struct RecordingControls {
    bool direct3dCreateFails;
    // CreateDevice fails for these attempts.
    bool halHardwareProcessingFails;  // D3DDEVTYPE_HAL with hardware vertex processing
    bool halSoftwareProcessingFails;  // D3DDEVTYPE_HAL with software vertex processing
    bool referenceDeviceFails;        // D3DDEVTYPE_REF, any processing
    D3DFORMAT desktopFormat;          // what GetAdapterDisplayMode reports
    HRESULT presentResult;            // what every Present returns
    HRESULT resetResult;              // what every Reset returns
    bool textureCreationFails;
    bool meshCreationFails;
    bool fontCreationFails;
};

extern RecordingControls recordingControls;

// Forgets every call, frees every object made so far (released or not) and
// puts the controls back: nothing fails, desktop format X8R8G8B8, Present
// and Reset return D3D_OK.
void resetRecording();
// Forgets the calls only; objects and controls stay.
void clearRecordedCalls();
const std::vector<GraphicsCall>& recordedCalls();

// Objects are numbered from 1 in the order they were made; 0 for null or
// an object this layer did not make.
int recordedObjectId(const void* object);
// How many objects made by this layer still hold a reference.
int liveRecordedObjects();
