#pragma once
// Test seam: every call of Bundle is also handed to the recorder (the
// directory and the seven settings). An empty function removes it.

#include <functional>
#include <string>
#include <vector>

using BundleRecorder = std::function<void(const std::string& dir, const std::vector<std::string>& settings)>;
void BundleSetRecorder(BundleRecorder recorder);
