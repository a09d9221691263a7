// The game's content, built in code: models, grounds, object lists, pictures, sounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datagen/geometry.h"
#include "datagen/image.h"
#include "datagen/strip_model.h"
#include "datagen/text_files.h"

namespace datagen {

// Tank: origin at its foot, front along +z. The turret model sits at the turret mount
// (0, 2000, 0) and its barrel at the pivot (0, 750, 0) above that.
StripModel BuildTankTurret();
std::vector<MeshFace> BuildTankHull();
MeshFace BuildTankProbe();
StripModel BuildTankWheels();
// Gun emplacement: origin 4000 above its foot; barrel pivot (0, 1500, 0).
StripModel BuildEmplacement();

std::vector<MeshFace> BuildPlayGround();
std::vector<MeshFace> BuildTitleGround();
std::vector<ListEntry> BuildPlayList();
// The way along the battlefield's corridor past its groups, start to end; for the
// benchmark's route player, which knows the field (the game does not read it).
std::vector<RoutePoint> BuildPlayRoute();
std::vector<ListEntry> BuildTitleList();

Image PaintTerrain();
// The hull's paint; its flat patches (2 x 2 pixels on rows 127 and 128 from the top, at
// these columns) are where the front's faces take their colours.
constexpr int kPlatePatchX = 8;
constexpr int kLampPatchX = 24;
constexpr int kMarkPatchX = 40;
Image PaintCamouflage();
Image PaintGunMetal();
Image PaintTracks();
Image PaintClouds();
Image PaintMenu();
// The pictures above the menu after a game over and after a victory.
Image PaintGameOverBanner();
Image PaintVictoryBanner();
Image PaintPausedBanner();
Image PaintHudWords();

// 16-bit PCM, mono.
struct Sound {
  int sampleRate;
  std::vector<int16_t> samples;
};
Sound SynthesiseFiring();
Sound SynthesiseExplosion();
std::string EncodeWav(const Sound& sound);

}  // namespace datagen
