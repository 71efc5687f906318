// The toolkit tests' helpers: the shared scoped environment and files, and what a call throws.
#pragma once

#include "scoped_env.h"
#include "thrown.h"

#include <gtest/gtest.h>

#include <string>

namespace tktest {

using vlxtest::thrown;
using vlxtest::Thrown;

// What the toolkit assertion (unit, line) throws, e.g. ("tk_singl", 35).
inline Thrown assertion(const char* unit, int line)
{
    return vlxtest::assertion((std::string("..\\TK/") + unit).c_str(), line);
}

} // namespace tktest

using tktest::assertion;
using tktest::thrown;
using tktest::Thrown;
using vlxtest::EnvVar;
using vlxtest::slurp;
using vlxtest::spit;
using vlxtest::TempDir;
