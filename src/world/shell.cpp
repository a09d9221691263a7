#include "world/shell.h"

Shell::Shell() {}
void Shell::SetWorld(Ground* g, WorldObject* o) { ground = g; objects = o; }
void Shell::Launch(Vector3, AngleTriple) {}
int Shell::Step() { return phase; }
void Shell::Fly() {}
void Shell::Spent() {}
void Shell::Explode() {}
void Shell::FlightStep() {}
void Shell::StartExplosion() {}
void ShellList::SetWorld(Ground* g, WorldObject* o) { ground = g; objects = o; }
void ShellList::Fire(Vector3, AngleTriple) {}
void ShellList::Update() {}
void SolidSphere(double) {}
void SolidCylinder(double, double) {}
