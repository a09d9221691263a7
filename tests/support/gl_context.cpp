/*
 * Reads the current context's back buffer, whose contents a swap leaves undefined.
 */
#include "support/gl_context.h"

#include <GL/gl.h>

void testing_gl::ReadPixel(int x, int y, unsigned char rgb[3]) {
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}
