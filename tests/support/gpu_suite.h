#pragma once
// A test suite that shares one window and one Vulkan context (validation
// on) among its tests, as the game shares one for its whole run. Derive
// from it; a test's SetUp fails when the context could not be made.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "gpu_window.h"
#include "vk_context/vk_context.h"

namespace ilvo::test {

class GpuSuite : public testing::Test {
protected:
    static void SetUpTestSuite() {
        window_ = new GpuWindow(WindowMode::windowed);
        creation_lines_ = printed_by([] {
            Result<VkContext> created = create_vk_context(window_->get(), true);
            if (!created) {
                ADD_FAILURE() << created.error();
                return;
            }
            context_ = *created;
        });
    }
    static void TearDownTestSuite() {
        if (context_) destroy_vk_context(*context_);
        context_.reset();
        creation_lines_.clear();
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(context_) << "no context"; }

    static const VkContext& context() { return *context_; }
    static GLFWwindow* window() { return window_->get(); }
    // What creating the context printed.
    static const std::vector<ConsoleLine>& creation_lines() { return creation_lines_; }

private:
    static inline GpuWindow* window_ = nullptr;
    static inline std::optional<VkContext> context_;
    static inline std::vector<ConsoleLine> creation_lines_;
};

}  // namespace ilvo::test
