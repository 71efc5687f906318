#pragma once
// Every job test runs with its own settings store folder, so nothing reaches
// the user's real settings.
#include "scoped_env.h"
#include "thrown.h"
#include "vlx_conv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class JobTest : public ::testing::Test {
protected:
    // Members, not SetUp: a derived fixture's job is built after them.
    vlxtest::TempDir config{"vlxjob"};
    vlxtest::EnvVar config_home{"XDG_CONFIG_HOME", config.path.c_str()};

    // Values in the settings store, as the wizard leaves them.
    static void store(const std::vector<std::pair<const char*, unsigned>>& values)
    {
        tk_reg_key key(VLX_SETTINGS_KEY);
        ASSERT_EQ(key.create(plat::hkey_current_user(), VLX_SETTINGS_KEY), 0);
        for (const auto& [name, value] : values)
            ASSERT_EQ(key.set_value(value, name), 0);
    }
};

using vlxtest::thrown;
using vlxtest::Thrown;
