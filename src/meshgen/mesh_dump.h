// Writes generated meshes as Wavefront OBJ files for inspection in 3D tools:
// mesh-0.obj ... mesh-<n-1>.obj with positions, vertex normals, texture
// coordinates and quad faces (v/vt/vn, one index per vertex, 1-based).
#pragma once

#include <string>

#include "meshgen/mesh.h"
#include "meshgen/mesh_bank.h"

// Writes one mesh to path. False with a message in error when the file cannot
// be written.
bool writeObj(const std::string& path, const Mesh& mesh, std::string& error);

// Writes every mesh of bank to directory/mesh-<k>.obj, creating directory if
// needed. Stops at the first failure and returns false with a message.
bool dumpMeshes(const std::string& directory, const MeshBank& bank, std::string& error);
