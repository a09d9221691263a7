// GLU spheres and cylinders replayed from display lists: each distinct set of
// parameters is tessellated once, on its first call, and recorded while drawn.
#pragma once

#include <cstddef>

// Drawn into the current matrix.
void SolidSphere(double radius);
// Hangs down the y axis from 1 unit above the origin.
void SolidCylinder(double radius, double height);

// How many display lists the shape caches hold together.
std::size_t SolidShapeCacheSize();
