/*
 * Lays out the generated data tree as one list of relative paths, each paired with a function that
 * returns the file's bytes, then walks that list and writes it to disk. Strip models are built
 * while the list is being made, because their vertex, order and element files must all come from
 * the same model. The makers of meshes, pictures, sounds and object lists call their builders only
 * when the writing loop reaches them. Writing stops at the first failure and leaves the earlier
 * files in place.
 */
#include "datagen/data_tree.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "datagen/content.h"

namespace datagen {
namespace {

// A maker runs after Outputs() has returned, so it must hold by value whatever it uses.
struct Output {
  std::string path;  // relative to the tree's root, forward slashes
  std::function<std::string()> make;
};

std::vector<Output> Outputs() {
  std::vector<Output> out;
  auto strips = [&out](const std::string& dir, const StripModel& model, const std::string& name,
                       const std::string& vertexFile, const std::string& orderFile,
                       const std::vector<std::string>& elementFiles) {
    // The model may be a temporary that dies with the call, so its vertices are kept through a
    // copy.
    out.push_back({dir + vertexFile, [model, name] {
                     return FormatVertexFile(name + ": vertices", model.vertices());
                   }});
    int count = static_cast<int>(model.strips().size());
    out.push_back(
        {dir + orderFile, [count, name] { return FormatOrderFile(name + ": strips", count); }});
    // File i receives strip i, so the names must follow the order in which the model began its
    // strips and must not outnumber them.
    for (size_t i = 0; i < elementFiles.size(); ++i) {
      std::vector<int> indices = model.strips()[i];
      out.push_back({dir + elementFiles[i], [indices, name, i] {
                       return FormatElementFile(name + ": strip " + std::to_string(i), indices);
                     }});
    }
  };
  auto mesh = [&out](const std::string& path, const std::string& title, const std::string& group,
                     std::function<std::vector<MeshFace>()> faces) {
    out.push_back({path, [title, group, faces] {
                     return FormatMeshFile(title, {{group, faces()}});
                   }});
  };
  auto picture = [&out](const std::string& path, std::function<Image()> paint) {
    out.push_back({path, [paint] { return paint().EncodeBmp(); }});
  };
  auto sound = [&out](const std::string& path, std::function<Sound()> make) {
    out.push_back({path, [make] { return EncodeWav(make()); }});
  };

  mesh("obj/grd/grd1.txt", "battlefield", "terrain", BuildPlayGround);
  mesh("obj/grd/demo-grd.txt", "title scene", "terrain", BuildTitleGround);
  picture("obj/grd/grd1.bmp", PaintTerrain);

  const std::string tank = "obj/tank/stank/";
  mesh(tank + "tank1.txt", "tank hull", "hull", BuildTankHull);
  mesh(tank + "tank1box.txt", "tank collision box", "box",
       [] { return std::vector<MeshFace>{BuildTankProbe()}; });
  strips(tank, BuildTankTurret(), "tank turret", "turret1_v1.txt", "turret1_o1.txt",
         {"turret1_e1.txt", "barrel1_e1.txt"});
  StripModel wheels = BuildTankWheels();
  std::vector<std::string> wheelFiles;
  // The wheels have a tread and two side strips for each of two tracks, so this gives six names,
  // wheel_e0.txt to wheel_e5.txt.
  for (size_t i = 0; i < wheels.strips().size(); ++i) {
    wheelFiles.push_back("wheel_e" + std::to_string(i) + ".txt");
  }
  strips(tank, wheels, "tank wheels", "wheel_v.txt", "wheel_o.txt", wheelFiles);
  picture(tank + "wheel.bmp", PaintTracks);
  picture(tank + "tank1-tr.bmp", PaintCamouflage);

  strips("obj/turret/", BuildEmplacement(), "gun emplacement", "turret1_v1.txt", "turret1_o1.txt",
         {"turret1_e1.txt", "barrel1_e1.txt"});

  picture("pic/g1.bmp", PaintGunMetal);
  picture("pic/cloud.bmp", PaintClouds);
  picture("menu/ok.bmp", PaintMenu);
  picture("menu/gameover.bmp", PaintGameOverBanner);
  picture("menu/victory.bmp", PaintVictoryBanner);
  picture("menu/paused.bmp", PaintPausedBanner);
  picture("menu/hud.bmp", PaintHudWords);
  sound("wave/turret.wav", SynthesiseFiring);
  sound("wave/explode.wav", SynthesiseExplosion);

  out.push_back({"obj-list/obj-list.txt",
                 [] { return FormatObjectList("battlefield objects", BuildPlayList()); }});
  out.push_back({"obj-list/demolist.txt",
                 [] { return FormatObjectList("title scene objects", BuildTitleList()); }});
  out.push_back({"obj-list/route.txt", [] {
                   return FormatRoute("battlefield route, x z, start to end (not read by the game)",
                                      BuildPlayRoute());
                 }});
  return out;
}

}  // namespace

bool WriteDataTree(const std::string& root, std::string* error) {
  namespace fs = std::filesystem;
  for (const Output& o : Outputs()) {
    fs::path path = fs::path(root) / o.path;
    std::error_code ec;
    // With an error code the call reports failure without throwing. If the directory is missing,
    // the stream below cannot open, stays failed through write() and is caught by the test after
    // it.
    fs::create_directories(path.parent_path(), ec);
    // Binary mode keeps Windows from expanding newline bytes, which would corrupt pictures and
    // sounds.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    std::string bytes = o.make();
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
      if (error) *error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}

}  // namespace datagen
