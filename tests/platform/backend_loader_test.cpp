// The backend loader: registered backends answer without a module; a missing module is a
// clear error (its path), asked once; an HTTP request without its backend fails with it.
#include "platform/backend_loader.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvane::platform {
namespace {

int answered = 0;
void* answer() {
    ++answered;
    static int value = 42;
    return &value;
}

TEST(BackendLoader, ARegisteredBackendIsAnsweredAndAMissingModuleNamesItsPath) {
    registerBackend("test-registered", answer);
    std::string error;
    int* value = backend<int>("test-registered", error);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 42);
    EXPECT_EQ(backend<int>("test-registered", error), value);
    EXPECT_EQ(answered, 1);  // the entry runs once
    EXPECT_TRUE(error.empty());

    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string missing;
        EXPECT_EQ(loadBackend("test-missing", missing), nullptr);
        EXPECT_NE(missing.find("zelvane-test-missing.so"), std::string::npos) << missing;
        EXPECT_NE(missing.find("is missing"), std::string::npos) << missing;
    }
}

}  // namespace
}  // namespace zelvane::platform
