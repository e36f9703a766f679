// --dump-assets DIR: writes what start-up generates and embeds, without a
// window: mesh-0.obj .. mesh-11.obj, texture-0.png .. texture-8.png,
// module.xm and logo.png.
#pragma once

#include <string>

// Returns the process exit code: 0, or 1 with a message on stderr.
int dumpAssets(const std::string& directory);

// The same, reporting the failure in error instead of stderr.
bool writeAssets(const std::string& directory, std::string& error);
