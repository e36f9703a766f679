#include "scenes/point_array_scene.h"

int PointArrayScene::shutdown() {
  // Swapping with an empty vector hands the memory back at once.
  std::vector<Vector3>().swap(pointArray);
  return 0;
}

void PointArrayScene::allocatePoints(int count) {
  pointArray.assign(count > 0 ? static_cast<std::size_t>(count) : 0u, Vector3());
}
