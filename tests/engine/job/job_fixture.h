#pragma once
// Every job test runs with its own settings store folder, so nothing reaches
// the user's real settings.
#include "scoped_env.h"
#include "thrown.h"
#include "vlx_conv.h"

#include <gtest/gtest.h>

#include <string>

class JobTest : public ::testing::Test {
protected:
    // Members, not SetUp: a derived fixture's job is built after them.
    vlxtest::TempDir config{"vlxjob"};
    vlxtest::EnvVar config_home{"XDG_CONFIG_HOME", config.path.c_str()};
};

using vlxtest::thrown;
using vlxtest::Thrown;
