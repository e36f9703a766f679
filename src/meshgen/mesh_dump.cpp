// Wavefront OBJ output of meshes.
#include "meshgen/mesh_dump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/files.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool writeObj(const std::string& path, const Mesh& mesh, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> file(platform::openFile(path, "wb"));
  if (!file) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::FILE* out = file.get();
  // Binary mode: the same bytes on every system (no CR before each newline).
  // %.9g writes every float so that it reads back bit-identical. Normals and
  // texture coordinates are written for every vertex, so vertex k has v, vt
  // and vn number k + 1; missing entries come out as zeros.
  std::fprintf(out, "# %d vertices, %d quads\n", mesh.vertexCount(), mesh.faceCount());
  for (const Vector3& p : mesh.positions) std::fprintf(out, "v %.9g %.9g %.9g\n", p.x, p.y, p.z);
  for (int i = 0; i < mesh.vertexCount(); ++i) {
    const TexCoord t =
        i < static_cast<int>(mesh.texCoords.size()) ? mesh.texCoords[static_cast<std::size_t>(i)] : TexCoord{};
    std::fprintf(out, "vt %.9g %.9g\n", t.u, t.v);
  }
  for (int i = 0; i < mesh.vertexCount(); ++i) {
    const Vector3 n = mesh.normal(i);
    std::fprintf(out, "vn %.9g %.9g %.9g\n", n.x, n.y, n.z);
  }
  for (const Quad& face : mesh.faces) {
    std::fputc('f', out);
    for (std::uint32_t v : face.index) std::fprintf(out, " %u/%u/%u", v + 1, v + 1, v + 1);
    std::fputc('\n', out);
  }
  const bool written = !std::ferror(out);
  if (std::fclose(file.release()) != 0 || !written) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool dumpMeshes(const std::string& directory, const MeshBank& bank, std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(platform::filePath(directory), code);
  if (code) {
    error = "cannot create " + directory + ": " + code.message();
    return false;
  }
  for (int k = 0; k < bank.size(); ++k) {
    const std::string path = platform::fileName(platform::filePath(directory) / ("mesh-" + std::to_string(k) + ".obj"));
    if (!writeObj(path, bank[k], error)) return false;
  }
  return true;
}
