// The test framework and the standard C++ headers most tests include, precompiled once per test
// program when the build is configured with QM_PCH=ON. No header of the project belongs here: a
// test must still say what it includes, which a build with QM_PCH=OFF (the default) checks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>
