// The object list file: one entry per world object of a scene, linked in file order.
#pragma once

class Turret;
typedef Turret WorldObject;

// Builds the objects of a list file and returns the head (the tank of the scene), or null
// when the file is missing, unreadable or holds no tank.
WorldObject* ReadObjectList(const char* path);
// Deletes every object of a list made by ReadObjectList; null is fine.
void FreeObjectList(WorldObject* head);
