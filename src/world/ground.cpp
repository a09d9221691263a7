#include "world/ground.h"

void Ground::Load(const char*) {}
void Ground::Draw() {}
bool Ground::ShellHitsGround(Vector3, Vector3, Vector3) const { return false; }
const Face* Ground::FindBlockingFace(Vector3, const Face&, const Face&) const { return nullptr; }
float Ground::ApproxDistance(const float[3], Vector3) { return 0.0f; }
float Ground::ApproxDistance(Vector3, Vector3) { return 0.0f; }
