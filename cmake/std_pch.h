#pragma once
// The standard and JSON headers the Qt-free libraries share. JSON is the
// costliest header in the tree and nearly every application source reads or
// writes a JSON document, so it is parsed once here.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
