#pragma once

#include <string>

#include <gtest/gtest.h>

#include "director/Director.h"
#include "render/gl/GlRenderer.h"
#include "support/EngineFixture.h"

namespace gltest {
// One GL renderer for the whole test program, made on first use; null (with the reason) when
// this machine cannot make an OpenGL ES 3.0 context. The engine tests define it.
eng::GlRenderer* sharedGlRenderer(std::string& whyNot);
}  // namespace gltest

namespace testing_support {

// The engine fixture once for each way of drawing: "cpu", where render textures composite on
// the CPU under the null renderer, and "gl", with the shared GL renderer as the director's
// (skipped on a machine without a context). Instantiate with kBackends and backendName.
class BackendFixture : public EngineFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        if (GetParam() != "gl") return;
        std::string why;
        eng::GlRenderer* gl = gltest::sharedGlRenderer(why);
        if (!gl) GTEST_SKIP() << "no OpenGL ES 3.0 context on this machine: " << why;
        eng::Director::getInstance()->setRenderer(gl);
    }
};

inline const auto kBackends = ::testing::Values(std::string("cpu"), std::string("gl"));
inline std::string backendName(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

}  // namespace testing_support
