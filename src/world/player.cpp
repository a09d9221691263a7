#include "world/tank.h"

void Tank::PlayerFrame() {}
void Tank::Drive() {}
void Tank::HandleCommand(int) {}
void Tank::SteerBody() {}
void Tank::MoveStep(Vector3&) {}
void Tank::SteerTurret() {}
