/*
 * Runs a table of GL renderer strings through app::isSoftwareRasterizer and compares each answer
 * with the expected flag.
 */
#include <gtest/gtest.h>

#include "app/shell/panel_renderer.h"

namespace {

TEST(PanelRendererTest, OnlyRasterizersThatRunOnTheProcessorAreSetAside) {
    // Matching "LLVM" or "Mesa" alone would fail: the AMD row contains "LLVM 15.0.6" and the Intel
    // row starts with "Mesa", yet both expect false.
    const struct {
        // May be null; null and empty both expect false.
        const char* glRenderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1650/PCIe/SSE2", false},
        {"virgl", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::isSoftwareRasterizer(c.glRenderer), c.software)
            << (c.glRenderer != nullptr ? c.glRenderer : "(none)");
    }
}

}  // namespace
