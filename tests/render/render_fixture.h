// Shared set-up of the renderer tests: the recording backend and the
// scripted platform put back to their first state, every record of the game
// zeroed, and the working directory a fresh empty folder, so that "./data/"
// holds only what a test writes there.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "platform/scripted_platform.h"
#include "render/graphics_resources.h"
#include "render/loaders/image_data.h"
#include "render/loaders/mesh_data.h"
#include "render/recording/graphics_recording.h"

// An expected call: name, object number and numbers, compared exactly.
struct ExpectedCall {
    std::string name;
    int target;
    std::vector<double> numbers;
    std::string text = {};
};

class RenderTest : public ::testing::Test {
public:
    static constexpr WindowHandle TestWindow = 7;

protected:
    void SetUp() override
    {
        resetGame();
        previousFolder = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "vantar-render-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        std::filesystem::current_path(folder);
    }

    // Everything but the working folder back to its first state, for tests
    // that run a table of cases.
    static void resetGame()
    {
        resetRecording();
        resetScriptedPlatform();
        graphics = GraphicsResources{};
        gameState = GameState{};
    }

    void TearDown() override
    {
        std::filesystem::current_path(previousFolder);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // A device from initGraphics (no data files: textures stay empty), then
    // the given textures, meshes with their material counts and both fonts
    // made straight on the device, and the calls so far forgotten.
    void startGraphics(bool withTextures, const std::uint32_t materialCounts[3])
    {
        ASSERT_EQ(initGraphics(TestWindow, 0), 1);
        if (withTextures)
            for (int slot = 0; slot < 4; ++slot) {
                ImageData image;
                image.width = image.height = 1;
                image.pixels = {0xffffffff};
                ASSERT_EQ(graphics.device->createTextureFromImage(image, &graphics.textures[slot]), D3D_OK);
            }
        for (int slot = 0; slot < 3; ++slot) {
            MeshData mesh;
            mesh.materialCount = materialCounts[slot];
            ASSERT_EQ(graphics.device->createMesh(mesh, &graphics.meshes[slot]), D3D_OK);
            graphics.materialCounts[slot] = materialCounts[slot];
        }
        createGameFont(FontSmall, 20);
        createGameFont(FontLarge, 60);
        clearRecordedCalls();
    }

    static int id(const void* object) { return recordedObjectId(object); }

    static std::vector<GraphicsCall> callsNamed(const std::string& name)
    {
        std::vector<GraphicsCall> found;
        for (const GraphicsCall& call : recordedCalls())
            if (call.name == name) found.push_back(call);
        return found;
    }

    static std::vector<std::string> messageBoxes()
    {
        std::vector<std::string> boxes;
        for (int i = 0; i < scriptedMessageBoxCount(); ++i) boxes.push_back(scriptedMessageBox(i));
        return boxes;
    }

    // Checks the recorded calls from `at` against `expected`, in order, and
    // returns the index after them.
    static std::size_t expectCalls(std::size_t at, const std::vector<ExpectedCall>& expected)
    {
        const std::vector<GraphicsCall>& calls = recordedCalls();
        for (const ExpectedCall& want : expected) {
            if (at >= calls.size()) {
                ADD_FAILURE() << "missing call " << want.name << " at " << at;
                return at;
            }
            const GraphicsCall& got = calls[at];
            EXPECT_EQ(got.name, want.name) << "call " << at;
            EXPECT_EQ(got.target, want.target) << "call " << at << " " << want.name;
            EXPECT_EQ(got.numbers, want.numbers) << "call " << at << " " << want.name;
            EXPECT_EQ(got.text, want.text) << "call " << at << " " << want.name;
            ++at;
        }
        return at;
    }

    std::filesystem::path previousFolder, folder;
};
