/*
 * Checks writeAssets. Into a fresh per-process temporary folder it must write twelve meshes and
 * nine textures in every case. It writes the module and the logo only when the MODULE resource is
 * found. A folder that cannot be created must fail with a message.
 */
#include "program/asset_dump.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/resources.h"

TEST(AssetDump, WritesEveryMeshAndTexture) {
  // The process id in the name keeps concurrent test runs from sharing or deleting each other's
  // folder.
  auto directory = std::filesystem::temp_directory_path() / ("te-assets-" + std::to_string(::getpid()));
  std::filesystem::remove_all(directory);
  std::string error;
  bool written = writeAssets(directory.string(), error);
  for (int k = 0; k < 12; ++k) {
    EXPECT_TRUE(std::filesystem::exists(directory / ("mesh-" + std::to_string(k) + ".obj"))) << k;
  }
  for (int k = 0; k < 9; ++k) {
    EXPECT_TRUE(std::filesystem::exists(directory / ("texture-" + std::to_string(k) + ".png"))) << k;
  }
  // The mesh and texture checks above run in both branches, so those files must exist even when
  // writing fails for want of the module.
  if (platform::findResource("MODULE").empty()) {
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("MODULE"), std::string::npos);
  } else {
    EXPECT_TRUE(written) << error;
    EXPECT_EQ(std::filesystem::file_size(directory / "module.xm"), platform::findResource("MODULE").size());
    EXPECT_TRUE(std::filesystem::exists(directory / "logo.png"));
  }
  std::filesystem::remove_all(directory);
}

TEST(AssetDump, UnwritableDirectoryIsAClearError) {
  std::string error;
  EXPECT_FALSE(writeAssets("/proc/te-cannot-exist/assets", error));
  EXPECT_NE(error.find("cannot create directory"), std::string::npos);
}
