/*
 * Draws each sphere or cylinder through GLU once and replays it afterwards. A shape function
 * searches its own cache: a match calls the stored list and ends there, while a miss opens a new
 * list that the function must fill and close itself. The stored list numbers are good only in the
 * GL context that made them.
 */
#include "world/solid_shapes.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

struct ShapeCacheEntry {
  GLuint list;
  ShapeCacheEntry* next;
  int count;
  double* params;
};

ShapeCacheEntry* g_sphereCache = nullptr;
ShapeCacheEntry* g_cylinderCache = nullptr;

std::size_t Length(const ShapeCacheEntry* e) {
  std::size_t n = 0;
  for (; e; e = e->next) ++n;
  return n;
}

// Calls the list recorded for exactly these parameters; true when there was one.
bool CallCached(const ShapeCacheEntry* head, const double* params, int count) {
  for (const ShapeCacheEntry* e = head; e; e = e->next) {
    if (e->count != count) continue;
    bool same = true;
    // Compared exactly, without tolerance: 0.1 and 0.1f widened to double count as two shapes.
    for (int i = 0; i < count && same; ++i) same = e->params[i] == params[i];
    if (same) {
      glCallList(e->list);
      return true;
    }
  }
  return false;
}

// Opens a new list for these parameters in compile-and-execute mode, so the
// first call records and draws at once. The caller ends it with glEndList.
void BeginCached(ShapeCacheEntry*& head, const double* params, int count) {
  double* copy = new double[count];
  for (int i = 0; i < count; ++i) copy[i] = params[i];
  const GLuint list = glGenLists(1);
  // The entry links to the old head before head is replaced, and keeps the parameter copy.
  head = new ShapeCacheEntry{list, head, count, copy};
  glNewList(list, GL_COMPILE_AND_EXECUTE);
}

GLUquadric* NewSolidQuadric() {
  GLUquadric* q = gluNewQuadric();
  gluQuadricDrawStyle(q, GLU_FILL);
  gluQuadricNormals(q, GLU_SMOOTH);
  return q;
}

}  // namespace

void SolidSphere(double radius) {
  const double params[1] = {radius};
  if (CallCached(g_sphereCache, params, 1)) return;
  BeginCached(g_sphereCache, params, 1);
  GLUquadric* q = NewSolidQuadric();
  gluSphere(q, radius, 16, 16);
  gluDeleteQuadric(q);
  glEndList();
}

void SolidCylinder(double radius, double height) {
  const double params[2] = {radius, height};
  if (CallCached(g_cylinderCache, params, 2)) return;
  BeginCached(g_cylinderCache, params, 2);
  glPushMatrix();
  // GLU builds the cylinder from z = 0 along +z; this turn points +z down the y axis, and the
  // shift then lifts the start to y = 1. Height 3 thus spans y from 1 to -2.
  glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
  glTranslatef(0.0f, 0.0f, -1.0f);
  GLUquadric* q = NewSolidQuadric();
  gluCylinder(q, radius, radius, height, 12, 2);
  gluDeleteQuadric(q);
  glPopMatrix();
  glEndList();
}

std::size_t SolidShapeCacheSize() { return Length(g_sphereCache) + Length(g_cylinderCache); }
