// The Windows files that are not regular: devices, named in any folder.
#include <string>
#include <vector>

#include "../EngineTestUtil.h"

std::vector<std::string> PlatformSpecialFiles(const TempDir&) { return {"NUL", "nul.dat"}; }
