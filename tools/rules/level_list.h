// The shipped levels, for the tools and the tests that go through all of them: the levels of
// the content index (assets/index.json, member "levels") when it exists, else every level
// file under assets/Levels. Paths are relative to the asset folder ("Levels/story/debut.json").
#pragma once

#include <string>
#include <vector>

namespace zelvane::rules {

// In index order, or sorted when there is no index. Solution files are never levels.
// Throws std::runtime_error when the index exists but cannot be read.
std::vector<std::string> shippedLevels(const std::string& assetRoot);

}  // namespace zelvane::rules
