#pragma once

#include "core/log/ZvDebugLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace zvtest
{
// Points the debug log of the whole test binary at a throw-away folder, never the user's home, and
// hands that folder back to tests that redirect the log themselves.
class LogIntoTempFolder : public testing::Environment
{
public:
    void SetUp() override
    {
        folder() = std::make_unique<TempFolder>();
        restore();
    }
    void TearDown() override { restore(); }

    static void restore()
    {
        if (folder())
            redirectLogForTesting(folder()->path().c_str());
    }

private:
    static std::unique_ptr<TempFolder>& folder()
    {
        static std::unique_ptr<TempFolder> instance;
        return instance;
    }
};

inline testing::Environment* const logIntoTempFolder = testing::AddGlobalTestEnvironment(new LogIntoTempFolder);
}
