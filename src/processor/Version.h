#pragma once

/** The product's version, as CMakeLists.txt gives it. */
inline constexpr auto currentVersion = JucePlugin_VersionString;
