// The twelve generated meshes, in generation order.
#include "meshgen/mesh_recipe.h"

namespace {

// Applies operation to faces 0, then every (rand() % range + skip) faces on,
// reading faceCount again after every step so faces added by earlier
// extrusions are visited too. One draw per visited face.
template <typename FaceOperation>
void everyFewFaces(Mesh& mesh, RandomSource& random, int range, int skip, FaceOperation operation) {
  int i = 0;
  while (i < mesh.faceCount()) {
    operation(i);
    i += random.rand() % range + skip;
  }
}

}  // namespace

void buildMesh(int index, Mesh& mesh, RandomSource& random) {
  switch (index) {
    case 0: {
      // 0: sphere of radius about 8.66 with faces pulled out by 4, then extruded by 4.
      mesh.buildBox(5, 5, 5, 8);
      mesh.setAxis(6);
      mesh.spherify(2, 2, 2);
      mesh.computeNormals();
      everyFewFaces(mesh, random, 4, 5, [&](int f) { mesh.pushFace(f, 4); });
      everyFewFaces(mesh, random, 4, 5, [&](int f) { mesh.extrudeFace(f, 4); });
      mesh.computeNormals();
      mesh.mapTexCoords(3, 3);
      return;
    }
    case 1: {
      // 1: box bumped by the tangent of a sine of the angle to (1, 1, 1), re-centred.
      mesh.buildBox(5, 5, 5, 10);
      mesh.setAxis(6);
      mesh.angularTanPush(2, 3);
      mesh.center();
      mesh.computeNormals();
      mesh.mapTexCoords(3, 3);
      return;
    }
    case 2: {
      // 2: the plain box (no loading step).
      mesh.buildBox(5, 5, 5, 8);
      mesh.computeNormals();
      mesh.mapTexCoords(3, 3);
      return;
    }
    case 3: {
      // 3: box bumped by a sine of the angle to (1, 1, 1).
      mesh.buildBox(5, 5, 5, 8);
      mesh.setAxis(6);
      mesh.angularSinePush(3, 15);
      mesh.computeNormals();
      mesh.mapTexCoords(3, 3);
      return;
    }
    case 4: {
      // 4: box bumped by the tangent of a sine of the angle to (1, 1, 1).
      mesh.buildBox(5, 5, 5, 8);
      mesh.setAxis(6);
      mesh.angularTanPush(2, 3);
      mesh.computeNormals();
      mesh.mapTexCoords(3, 3);
      return;
    }
    case 5: {
      // 5: ellipsoid, half as deep along z.
      mesh.buildBox(5, 5, 5, 8);
      mesh.setAxis(6);
      mesh.spherify(1, 1, 0.5f);
      mesh.computeNormals();
      mesh.mapTexCoords(3, 3);
      return;
    }
    case 6: {
      // 6: coarse sphere of radius about 4.33 with jittered normals.
      mesh.buildBox(5, 5, 5, 5);
      mesh.setAxis(6);
      mesh.spherify(1, 1, 1);
      mesh.computeNormals();
      mesh.jitterNormals(0.25f, random);
      mesh.mapTexCoords(3, 3);
      return;
    }
    case 7: {
      // 7: sphere of radius about 8.66.
      mesh.buildBox(5, 5, 5, 8);
      mesh.setAxis(6);
      mesh.spherify(2, 2, 2);
      mesh.computeNormals();
      mesh.mapTexCoords(3, 3);
      return;
    }
    case 8: {
      // 8: a 2 x 2 x 10 bar.
      mesh.buildBox(2, 2, 10, 2);
      mesh.setAxis(6);
      mesh.computeNormals();
      mesh.mapTexCoords(3, 3);
      return;
    }
    case 9: {
      // 9: bumped box with every few faces extruded by 10.
      mesh.buildBox(5, 5, 5, 10);
      mesh.setAxis(6);
      mesh.angularTanPush(1, 5);
      mesh.computeNormals();
      everyFewFaces(mesh, random, 10, 10, [&](int f) { mesh.extrudeFace(f, 10); });
      mesh.computeNormals();
      mesh.mapTexCoords(2, 2);
      return;
    }
    case 10: {
      // 10: flat slab rounded in x/z, then in y, rippled in y by the angle to the
      // y axis, then bumped along (1, 1, 1) and re-centred.
      mesh.buildBox(5, 1, 5, 10);
      mesh.setAxis(4);
      mesh.spherify(1, 1, 1);
      mesh.setAxis(1);
      mesh.spherify(1, 1, 1);
      mesh.angularSineOffset(5, 3);
      mesh.setAxis(6);
      mesh.angularTanPush(2, 5);
      mesh.center();
      mesh.computeNormals();
      mesh.mapTexCoords(2, 2);
      return;
    }
    case 11: {
      // 11: wide slab rippled in y, then rounded in x/z.
      mesh.buildBox(10, 3, 10, 8);
      mesh.setAxis(1);
      mesh.angularSineOffset(0.5f, 60);
      mesh.setAxis(4);
      mesh.spherify(1, 1, 1);
      mesh.computeNormals();
      mesh.mapTexCoords(2, 2);
      return;
    }
    default:
      return;
  }
}

void buildMeshes(MeshBank& bank, RandomSource& random, const std::function<void()>& afterLoadingStep) {
  Mesh mesh;  // one for all twelve, each built over the one before
  for (int index = 0; index < GENERATED_MESH_COUNT; ++index) {
    buildMesh(index, mesh, random);
    bank.append(mesh);
    if (meshEndsLoadingStep(index) && afterLoadingStep) afterLoadingStep();
  }
}
