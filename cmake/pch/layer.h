// The standard C++ headers most of the layers' sources include, precompiled once per layer when
// the build is configured with QM_PCH=ON. Only the C++ library's own headers belong here, no C
// header, whose names would land in the global namespace of every source, and no header of the
// project: a source must still say what it includes, which a build with QM_PCH=OFF (the default,
// and CI's optimised build) checks.
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>
