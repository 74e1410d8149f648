// The standard headers most of the layers' sources include, precompiled once per layer when the
// build is configured with QM_PCH=ON. No header of the project belongs here: a source must still
// say what it includes, which a build with QM_PCH=OFF (the default) checks.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
