// The object list file: one entry per world object of a scene, linked in file order.
#pragma once

class Turret;
typedef Turret WorldObject;

#include <string>

// Builds the objects of a list file and returns the head (the tank of the scene), or null
// when the file is missing, unreadable or holds no tank. A list with a number that is not
// finite (or no number at all where one belongs), or an object placed off the base plane,
// is refused whole: null, and `fault` tells the line and why.
WorldObject* ReadObjectList(const char* path, std::string* fault = nullptr);
// Deletes every object of a list made by ReadObjectList; null is fine.
void FreeObjectList(WorldObject* head);
