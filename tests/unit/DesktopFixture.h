/*
 * Gives each test a fresh FakePlatform and a `desk` alias for its desktop, and resets the
 * program's globals around the test; `Hidden` turns the hidden list into handles so a test can
 * compare it to a vector.
 */
#pragma once
// A simulated desktop installed as the platform, with both catalogues empty before and after.
#include <gtest/gtest.h>

#include <vector>

#include "engine/HidingEngine.h"
#include "engine/WindowCatalogue.h"
#include "engine/WindowMarks.h"
#include "engine/WindowTrayIcons.h"
#include "fakes/FakePlatform.h"
#include "support/ProgramGlobals.h"

namespace oxm::test {

class DesktopTest : public ::testing::Test {
  protected:
    // Reset on both sides, so no test sees globals another left behind, whatever the order the
    // tests run in.
    void SetUp() override { ResetProgramGlobals(); }
    void TearDown() override { ResetProgramGlobals(); }
    // Copies each item's Handle from index 0 upward, so comparisons check order as well as
    // membership.
    static std::vector<WinHandle> Handles(const TWindowsList& list) {
        std::vector<WinHandle> out;
        for (int i = 0; i < list.Count(); ++i) out.push_back(list.Items(i).Handle);
        return out;
    }
    static std::vector<WinHandle> Hidden() { return Handles(HiddenWindows); }

    fake::FakePlatform fp;
    // Refers into `fp`, so it is only valid while the fixture lives.
    fake::FakeDesktop& desk = fp.desktop;
};

}  // namespace oxm::test
