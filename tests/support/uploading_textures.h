// The texture lists as they were before texture objects: each call of a list set the wrap and
// filter settings and defined its whole picture again in the default texture. Tests compare the
// game's pictures against this way, and the benchmarks its cost; the game never uses it.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "assets/textures.h"

namespace uploading_textures {

// A list that defines, at each call, the picture that `list` makes current.
inline GLuint UploadingCopy(GLuint list) {
  glCallList(list);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  std::vector<unsigned char> picture(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, picture.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  const GLuint copy = glGenLists(1);
  glNewList(copy, GL_COMPILE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, picture.data());
  glEndList();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  return copy;
}

// Swaps g_textureTable between the game's lists and uploading copies of them, made once.
class Switch {
 public:
  void Uploading() {
    if (!g_textureTable) return;
    if (!made_) {
      game_ = *g_textureTable;
      uploading_ = game_;
      for (unsigned int& list : uploading_.list) {
        if (list != 0) list = UploadingCopy(list);
      }
      made_ = true;
    }
    *g_textureTable = uploading_;
    // The copies load into the default texture.
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  void Game() {
    if (made_ && g_textureTable) *g_textureTable = game_;
  }

 private:
  bool made_ = false;
  TextureTable game_, uploading_;
};

}  // namespace uploading_textures
