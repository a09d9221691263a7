#include "world/ground.h"
#include "world/tank.h"

bool Tank::WallTest(Vector3) { return false; }
void Tank::TransformFace(Face&, const Face&, const float*) {}
void Tank::PlaceBoxFace(Face&, Vector3) const {}
const Face* Tank::BoxFace() const { return nullptr; }
bool Tank::IsObstructed() { return false; }
