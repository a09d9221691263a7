// The fault report the checks share, and the mesh reader's blocks given back.
#pragma once

#include <ostream>
#include <string>

#include "assets/mesh_files.h"

namespace datacheck {

// The faults of one file. A badly broken file (one cut short reads as hundreds of zero
// faces) lists its first faults and counts the rest.
class Report {
 public:
  Report(std::ostream& out, std::string name) : out_(out), name_(std::move(name)) {}
  ~Report() {
    if (faults_ > kListed) {
      out_ << name_ << ": " << faults_ - kListed << " more faults not listed\n";
    }
  }
  void Fault(const std::string& where, const std::string& what) {
    if (++faults_ <= kListed) {
      out_ << name_ << ": " << (where.empty() ? "" : where + ": ") << what << "\n";
    }
  }
  int faults() const { return faults_; }

 private:
  static constexpr int kListed = 40;
  std::ostream& out_;
  std::string name_;
  int faults_ = 0;
};

// What the mesh reader returned, given back.
inline void FreeGroups(FaceGroup* groups, int32_t groupCount) {
  if (!groups) return;
  for (int g = 0; g < groupCount; ++g) {
    for (int f = 0; f < groups[g].faceCount; ++f) delete[] groups[g].faces[f].vertices;
    delete[] groups[g].faces;
  }
  delete[] groups;
}

}  // namespace datacheck
