#include "world/tank.h"

void Tank::EnemyFrame() {}
void Tank::MoveTurret(Vector3, float) {}
void Tank::MoveEnemy(Vector3, float) {}
