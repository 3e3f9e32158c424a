// The image of the default engine, made and embedded by the build.
#pragma once

#include <string_view>

namespace zvn_suggest::default_engine {

std::string_view image() noexcept;

}  // namespace zvn_suggest::default_engine
