// The matrix utilities of the graphics layer, defined as the Direct3D utility
// library defines them: left-handed coordinates, row vectors (v x M), single
// precision throughout.
#include <cmath>

#include "render/graphics_layer.h"

namespace {

// Each builder fills the caller's matrix completely, so it may come in uninitialised. Most clear
// it with fill or D3DXMatrixIdentity and then set the cells that differ; the look-at matrix writes
// its sixteen cells directly from axes made by the vector helpers. Nothing is kept between calls,
// and no pointer is checked for null.
D3DXVECTOR3 subtract(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Order matters: swapping a and b flips the sign. (1,0,0) with (0,1,0) gives (0,0,1).
D3DXVECTOR3 cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A zero vector stays zero rather than turning into NaNs.
D3DXVECTOR3 normalised(const D3DXVECTOR3& v)
{
    float length = sqrtf(dot(v, v));
    if (length == 0.0f) return v;
    return {v.x / length, v.y / length, v.z / length};
}

D3DXMATRIX* fill(D3DXMATRIX* out, float value)
{
    for (auto& row : out->m)
        for (float& cell : row) cell = value;
    return out;
}

}  // namespace

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    fill(out, 0.0f);
    out->_11 = out->_22 = out->_33 = out->_44 = 1.0f;
    return out;
}

// fovY is the full vertical angle in radians. zNear and zFar must differ and aspect must not be
// zero, or the divisions break down. With zNear 1 and zFar 101, _33 is 1.01 and _43 is -1.01: z =
// 1 gives depth 0, and z = 101 gives 101, which divided by w = 101 is 1.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar)
{
    float yScale = 1.0f / tanf(fovY / 2.0f);
    fill(out, 0.0f);
    out->_11 = yScale / aspect;
    out->_22 = yScale;
    out->_33 = zFar / (zFar - zNear);
    // Copies the view-space z into w, as _44 stays 0; the later division by w makes distant things
    // smaller.
    out->_34 = 1.0f;
    out->_43 = -zNear * zFar / (zFar - zNear);
    return out;
}

// The axes go into the columns, so v x M takes v's dot product with each. If eye equals at, or up
// is parallel to the view direction, the cross product is zero and the matrix flattens everything.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    D3DXVECTOR3 zAxis = normalised(subtract(*at, *eye));
    D3DXVECTOR3 xAxis = normalised(cross(*up, zAxis));
    // Needs no normalising: zAxis and xAxis are already perpendicular unit vectors.
    D3DXVECTOR3 yAxis = cross(zAxis, xAxis);
    out->_11 = xAxis.x;
    out->_12 = yAxis.x;
    out->_13 = zAxis.x;
    out->_14 = 0.0f;
    out->_21 = xAxis.y;
    out->_22 = yAxis.y;
    out->_23 = zAxis.y;
    out->_24 = 0.0f;
    out->_31 = xAxis.z;
    out->_32 = yAxis.z;
    out->_33 = zAxis.z;
    out->_34 = 0.0f;
    // Moves the eye to the origin. An eye at (0,0,-5) looking along +z gives _43 = 5, so the world
    // origin lies 5 in front.
    out->_41 = -dot(xAxis, *eye);
    out->_42 = -dot(yAxis, *eye);
    out->_43 = -dot(zAxis, *eye);
    out->_44 = 1.0f;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    D3DXMatrixIdentity(out);
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz)
{
    fill(out, 0.0f);
    out->_11 = sx;
    out->_22 = sy;
    out->_33 = sz;
    out->_44 = 1.0f;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle)
{
    float c = cosf(angle), s = sinf(angle);
    D3DXMatrixIdentity(out);
    out->_22 = c;
    out->_23 = s;
    out->_32 = -s;
    out->_33 = c;
    return out;
}

// The minus sign sits in the first row here, unlike the X and Z rotations: a quarter turn takes +z
// to +x.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle)
{
    float c = cosf(angle), s = sinf(angle);
    D3DXMatrixIdentity(out);
    out->_11 = c;
    out->_13 = -s;
    out->_31 = s;
    out->_33 = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle)
{
    float c = cosf(angle), s = sinf(angle);
    D3DXMatrixIdentity(out);
    out->_11 = c;
    out->_12 = s;
    out->_21 = -s;
    out->_22 = c;
    return out;
}

// With row vectors, the product applies a first and then b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    // Built aside first, so that out may be a or b.
    D3DXMATRIX product;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            product.m[row][column] = a->m[row][0] * b->m[0][column] + a->m[row][1] * b->m[1][column] +
                                     a->m[row][2] * b->m[2][column] + a->m[row][3] * b->m[3][column];
    *out = product;
    return out;
}
