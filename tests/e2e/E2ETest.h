#pragma once

#include <gtest/gtest.h>

#include "e2e/Harness.h"

namespace e2e {

// Every test starts from a session with no Oxmere running and no settings stored.
class E2E : public ::testing::Test {
  protected:
    void SetUp() override {
        KillStrayOxmere();
        CleanRegistry();
    }
    void TearDown() override {
        app.Kill();
        KillStrayOxmere();
    }

    // Starts Oxmere and fails the test when its main window does not come up.
    void StartOxmere(const std::wstring& args = L"", Oxmere::Until until = Oxmere::Until::Shown) {
        ASSERT_TRUE(app.Start(args, until))
            << "Oxmere did not start with args '" << std::string(args.begin(), args.end()) << "'";
    }

    Oxmere app;
};

}  // namespace e2e
