// The test framework and the standard headers most tests include, precompiled once per test
// program when the build is configured with QM_PCH=ON. No header of the project belongs here: a
// test must still say what it includes, which a build with QM_PCH=OFF (the default) checks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
