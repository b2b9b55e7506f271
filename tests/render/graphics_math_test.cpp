// The matrix utilities against the numbers the renderer relies on and the
// row-vector, left-handed conventions of the Direct3D utility library.
#include <gtest/gtest.h>

#include <cmath>

#include "render/graphics_layer.h"

namespace {

struct Cell {
    int row, column;
    float value;
};

// A row vector times a matrix, (x, y, z, 1) x M.
void transformPoint(const D3DXMATRIX& m, float x, float y, float z, float out[4])
{
    for (int column = 0; column < 4; ++column)
        out[column] = x * m.m[0][column] + y * m.m[1][column] + z * m.m[2][column] + m.m[3][column];
}

TEST(GraphicsMath, ProjectionOfTheGameCameraHasTheDocumentedCells)
{
    D3DXMATRIX m;
    D3DXMatrixPerspectiveFovLH(&m, 1.0471973f, 1.3333334f, 0.1f, 100.0f);
    const Cell expected[] = {
        {0, 0, 1.2990384f}, {1, 1, 1.7320513f}, {2, 2, 1.001001f}, {2, 3, 1.0f}, {3, 2, -0.1001001f}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float want = 0.0f;
            for (const Cell& cell : expected)
                if (cell.row == row && cell.column == column) want = cell.value;
            EXPECT_NEAR(m.m[row][column], want, 2e-7f) << "cell " << row + 1 << column + 1;
        }
}

TEST(GraphicsMath, RotationsTurnTheAxesTheLeftHandedWay)
{
    // Each turn of a quarter revolution carries one axis to another.
    const float quarter = 1.5707964f;
    struct Case {
        const char* name;
        D3DXMATRIX* (*rotate)(D3DXMATRIX*, float);
        float in[3], out[3];
    } cases[] = {
        {"X: y to z", D3DXMatrixRotationX, {0, 1, 0}, {0, 0, 1}},
        {"X: z to -y", D3DXMatrixRotationX, {0, 0, 1}, {0, -1, 0}},
        {"Y: z to x", D3DXMatrixRotationY, {0, 0, 1}, {1, 0, 0}},
        {"Y: x to -z", D3DXMatrixRotationY, {1, 0, 0}, {0, 0, -1}},
        {"Z: x to y", D3DXMatrixRotationZ, {1, 0, 0}, {0, 1, 0}},
        {"Z: y to -x", D3DXMatrixRotationZ, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        D3DXMATRIX m;
        EXPECT_EQ(c.rotate(&m, quarter), &m);
        float p[4];
        transformPoint(m, c.in[0], c.in[1], c.in[2], p);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.out[i], 1e-6f) << c.name;
        EXPECT_EQ(p[3], 1.0f) << c.name;
    }
}

TEST(GraphicsMath, MultiplyAppliesTheLeftMatrixFirstAndMayOverwriteEitherInput)
{
    D3DXMATRIX scale, turn, move;
    D3DXMatrixScaling(&scale, 2.0f, 3.0f, 4.0f);
    D3DXMatrixRotationZ(&turn, 1.5707964f);
    D3DXMatrixTranslation(&move, 10.0f, 20.0f, 30.0f);

    // (1, 1, 1) scaled to (2, 3, 4), turned about z to (-3, 2, 4), moved.
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, &scale, &turn);
    D3DXMatrixMultiply(&product, &product, &move);
    float p[4];
    transformPoint(product, 1.0f, 1.0f, 1.0f, p);
    EXPECT_NEAR(p[0], 7.0f, 1e-5f);
    EXPECT_NEAR(p[1], 22.0f, 1e-5f);
    EXPECT_NEAR(p[2], 34.0f, 1e-5f);

    // The same product with the output in the right operand.
    D3DXMATRIX right = move;
    D3DXMATRIX left;
    D3DXMatrixMultiply(&left, &scale, &turn);
    D3DXMatrixMultiply(&right, &left, &right);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(right.m[i / 4][i % 4], product.m[i / 4][i % 4]) << i;

    // Taken the other way round the point is moved before it is scaled.
    D3DXMATRIX reversed;
    D3DXMatrixMultiply(&reversed, &move, &scale);
    transformPoint(reversed, 1.0f, 1.0f, 1.0f, p);
    EXPECT_NEAR(p[0], 22.0f, 1e-5f);
    EXPECT_NEAR(p[1], 63.0f, 1e-5f);
    EXPECT_NEAR(p[2], 124.0f, 1e-5f);
}

TEST(GraphicsMath, LookAtPutsTheTargetStraightAheadAndTheEyeAtTheOrigin)
{
    const float pitch = 0.52359867f, distance = 4.6f;
    D3DXVECTOR3 eye{0.0f, sinf(pitch) * distance, cosf(pitch) * distance}, at{0, 0, 0}, up{0, 1, 0};
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    float p[4];
    transformPoint(view, eye.x, eye.y, eye.z, p);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], 0.0f, 1e-6f);
    transformPoint(view, 0, 0, 0, p);
    EXPECT_NEAR(p[0], 0.0f, 1e-6f);
    EXPECT_NEAR(p[1], 0.0f, 1e-6f);
    EXPECT_NEAR(p[2], distance, 1e-5f);
    // Turned round to face -z, the eye sees +x on its left; a point above the
    // centre appears above it.
    transformPoint(view, 1, 0, 0, p);
    EXPECT_NEAR(p[0], -1.0f, 1e-6f);
    transformPoint(view, 0, 1, 0, p);
    EXPECT_NEAR(p[1], cosf(pitch), 1e-6f);
    EXPECT_EQ(view._14, 0.0f);
    EXPECT_EQ(view._44, 1.0f);
}

}  // namespace
