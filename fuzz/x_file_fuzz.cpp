// libFuzzer target: the X file parser on any bytes. Beyond the sanitizers'
// findings, a parse that succeeds must give a mesh the backends can draw
// without checking it again.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "render/loaders/mesh_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MeshData mesh;
    if (!parseXFile(reinterpret_cast<const char*>(data), size, &mesh)) {
        if (!mesh.vertices.empty() || !mesh.indices.empty() || !mesh.subsets.empty() || mesh.materialCount != 0)
            __builtin_trap();
        return 0;
    }
    if (mesh.vertices.empty() || mesh.indices.empty() || mesh.indices.size() % 3 != 0) __builtin_trap();
    if (mesh.materialCount != mesh.subsets.size() || mesh.subsets.empty()) __builtin_trap();
    std::size_t next = 0;
    for (const MeshSubset& s : mesh.subsets) {
        if (s.firstIndex != next || s.indexCount % 3 != 0) __builtin_trap();
        next += s.indexCount;
    }
    if (next != mesh.indices.size()) __builtin_trap();
    for (std::uint32_t index : mesh.indices)
        if (index >= mesh.vertices.size()) __builtin_trap();
    for (const MeshVertex& v : mesh.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.nx) ||
            !std::isfinite(v.u) || !std::isfinite(v.v))
            __builtin_trap();
    return 0;
}
